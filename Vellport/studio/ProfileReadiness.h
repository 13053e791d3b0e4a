#pragma once

// One app's readiness line: the sidebar's dot and tooltip, the command bar's colour, phrase and tooltip.

#include "StudioColors.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct ProfileReadiness
{
    Q_GADGET
    QML_VALUE_TYPE(profileReadiness)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString help MEMBER help)

public:
    // A colour role of StudioColor.
    QString color = StudioColor::gray;
    QString text;
    QString help;

    friend bool operator==(const ProfileReadiness &, const ProfileReadiness &) = default;
};
