#pragma once

// The order of records in a folder-settings file: file names with case and diacritics folded away, then by
// UTF-16 code unit (this matches the Finder's own files for ASCII names, punctuation included), then type codes.
// Callers that order many records take each name's order key once and compare keys.

#include <QString>
#include <compare>
#include <cstdint>

// The name with diacritics and case folded away, except that ASCII upper case is left for the comparison to
// fold: an ASCII name is its own key, so most keys cost nothing.
QString recordOrderKey(const QString &filename);

std::weak_ordering compareRecordOrder(
    const QString &keyA, std::uint32_t codeA, const QString &keyB, std::uint32_t codeB);
