#pragma once

// The onboarding guide's rule for a step screen's continue button (GuideContinuationButtonModifier) where the step
// screens' QML reads it: prominent, except while the guide is on an earlier action of the screen.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class StepContinueButtonStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StepContinueButtonStyle(QObject *parent = nullptr);

    // A negative action index stands for none.
    Q_INVOKABLE static bool isProminent(int guideAction, bool isContinuationActive);
};
