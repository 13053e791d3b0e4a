#pragma once

// The order in which a file browser lists names: letter case ignored, runs of digits compared by value,
// in the user's language (English when the process runs in the "C" locale, which collates by code point).

#include <QCollator>
#include <QStringList>

QCollator naturalOrderCollator();

// Sorts the names in place, keeping equal names in their order.
void sortNaturally(QStringList &names);
