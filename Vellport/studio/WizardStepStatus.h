#pragma once

// The status mark of one studio step in the stepper header: a warning with its message, complete or incomplete.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct WizardStepStatus
{
    Q_GADGET
    QML_VALUE_TYPE(wizardStepStatus)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool isWarning READ isWarning)
    Q_PROPERTY(bool isComplete READ isComplete)

public:
    enum class Kind { warning, complete, incomplete };
    Q_ENUM(Kind)

    static WizardStepStatus warning(QString message) { return {Kind::warning, std::move(message)}; }
    static WizardStepStatus complete() { return {Kind::complete, {}}; }
    static WizardStepStatus incomplete() { return {Kind::incomplete, {}}; }

    Kind kind = Kind::incomplete;
    // Only for a warning.
    QString message;

    bool isWarning() const { return kind == Kind::warning; }
    bool isComplete() const { return kind == Kind::complete; }

    friend bool operator==(const WizardStepStatus &a, const WizardStepStatus &b)
    {
        return a.kind == b.kind && (a.kind != Kind::warning || a.message == b.message);
    }
};
