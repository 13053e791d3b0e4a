#pragma once

// How a step screen's continue button looks while the onboarding guide runs: the prominent button, except while
// the guide is on an earlier action of the screen (an action index is set and the guide's continuation is not
// active), when it steps back to a bordered button in the primary colour so the control the guide points at
// stands out.

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class GuideContinuationButtonModifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GuideContinuationButtonModifier(QObject *parent = nullptr);

    static bool prominent(std::optional<int> guideAction, bool isContinuationActive);
    // QML: a negative action index stands for none.
    Q_INVOKABLE static bool isProminent(int guideAction, bool isContinuationActive);
};
