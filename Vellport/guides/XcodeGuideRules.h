#pragma once

// The texts of the Developer ID guide's five steps and of its step indicator: each step's instruction (inline
// Markdown), each node's name, state and accessibility label. QML reaches them through the singleton.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class XcodeGuideRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit XcodeGuideRules(QObject *parent = nullptr);

    // The step's instruction as inline Markdown (bold between "**", code between backticks), its shortcuts named
    // with this desktop's keys ("Ctrl+,"); step 5 for any other value.
    Q_INVOKABLE static QString instruction(int step);
    // "Settings", "Accounts", "Team", "Manage", and "Add Cert" for 5 and any other value.
    Q_INVOKABLE static QString nodeName(int step);
    // "completed", "current" or "upcoming".
    Q_INVOKABLE static QString nodeState(int step, int currentStep);
    // "Step 3 of 5: Team".
    Q_INVOKABLE static QString nodeAccessibilityLabel(int step);
    // "Current step", "Completed" or "Upcoming".
    Q_INVOKABLE static QString nodeAccessibilityValue(int step, int currentStep);
};
