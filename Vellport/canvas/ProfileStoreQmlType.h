#pragma once

// The profile store as QML knows it: the studio's views are handed the application's one store.

#include "profiles/ProfileStore.h"

#include <QObject>
#include <QtQml/qqml.h>

struct ProfileStoreQmlType
{
    Q_GADGET
    QML_FOREIGN(ProfileStore)
    QML_NAMED_ELEMENT(ProfileStore)
    QML_UNCREATABLE("The application owns the one profile store.")
};
