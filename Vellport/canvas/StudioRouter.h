#pragma once

// The one owner of the step the studio window shows. Every write of the step, whatever the path, tells the
// observers and then reports the step entered to usage analytics when that step counts as a feature. The views
// animate the change; the router only stores it. Main thread.

#include "profiles/StudioStep.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class StudioRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The raw value (1 to 8) of the step shown.
    Q_PROPERTY(int currentStep READ currentStepValue WRITE setCurrentStepValue NOTIFY currentStepChanged)
    // A control of the step shown that the move to it asked to bring into view and give the keyboard focus, by the
    // scroll identity the coach marks know it by; empty for none. The canvas clears it once the control has it.
    Q_PROPERTY(QString focusedControl READ focusedControl NOTIFY focusedControlChanged)

public:
    // Receives the feature word of a step that was entered.
    using FeatureReporter = std::function<void(const QString &feature)>;

    // Reports to the recorder of the application's shared consent model.
    explicit StudioRouter(QObject *parent = nullptr);
    explicit StudioRouter(FeatureReporter reporter, QObject *parent = nullptr);

    StudioStep currentStep() const { return m_currentStep; }
    // Stores the step (observers are told, also when it is the step already shown), then reports the change.
    void setCurrentStep(StudioStep step);

    void go(StudioStep step) { setCurrentStep(step); }
    // Shows the step and asks for its control `control` (empty: none) in view and focused.
    void go(StudioStep step, const QString &control);
    const QString &focusedControl() const { return m_focusedControl; }
    Q_INVOKABLE void clearFocusedControl() { setFocusedControl({}); }
    // A raw value outside 1 to 8 is ignored.
    Q_INVOKABLE void go(int step);
    // The neighbouring step; at either end nothing happens at all.
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();

    // The analytics word of the step entered; none for the steps that are not features.
    static std::optional<QString> featureWord(StudioStep step);

Q_SIGNALS:
    void currentStepChanged();
    void focusedControlChanged();

private:
    int currentStepValue() const { return rawValue(m_currentStep); }
    void setCurrentStepValue(int step) { go(step); }
    void moveBy(int offset);
    void reportStepChange(StudioStep previous);
    void setFocusedControl(const QString &control);

    StudioStep m_currentStep = StudioStep::xcodeScheme;
    QString m_focusedControl;
    FeatureReporter m_reporter;
};
