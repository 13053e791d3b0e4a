#pragma once

// The onboarding stages as the views name them (OnboardingStage.Build, ...), with the stages' raw values.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace OnboardingStageQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(OnboardingStage)

enum Value {
    AddApp = 0,
    Build,
    Signing,
    Dmg,
    Notes,
    Updates,
    Distribute,
};
Q_ENUM_NS(Value)
} // namespace OnboardingStageQml
