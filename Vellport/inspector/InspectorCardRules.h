#pragma once

// What an inspector card's header asks while it draws, reachable from QML as one singleton.

#include "InspectorRules.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class InspectorCardRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Expanded" or "Collapsed".
    Q_INVOKABLE static QString expansionAccessibilityValue(bool expanded)
    {
        return InspectorRules::expansionAccessibilityValue(expanded);
    }
};
