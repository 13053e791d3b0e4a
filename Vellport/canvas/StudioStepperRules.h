#pragma once

// The rules of the stepper header: its six step nodes (Build to Distribute) with their labels, the tooltip of a
// node by its status, the status mark drawn for it, and the node an onboarding stage rings.

#include "WizardStepStatus.h"
#include "profiles/StudioStep.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct StepperMark
{
    // A colour role of the design tokens and its opacity.
    QString fillColor;
    double fillOpacity = 1;
    QString symbol;
    double symbolSize = 9;
    bool boldSymbol = false;
    QString symbolColor;
};

class StudioStepperRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StudioStepperRules(QObject *parent = nullptr);

    // The steps that have a node, in order; the release-complete and overview steps have none.
    static QList<StudioStep> steps();
    // The header's own label, shown as it stands.
    static QString label(StudioStep step);
    // The step's title with " (Ready)", " (Incomplete)" or " (Notice: <message>)".
    static QString tooltip(StudioStep step, const WizardStepStatus &status);
    // The current step's mark wins over every status.
    static StepperMark mark(StudioStep step, bool isCurrent, const WizardStepStatus &status);
    // The node of an onboarding stage (raw value 0 to 6); none for adding an app.
    static std::optional<StudioStep> highlightedStep(std::optional<int> stage);

    // QML: the nodes ({step, label, symbol, title}), a node's tooltip and mark ({fillColor, fillOpacity, symbol,
    // symbolSize, boldSymbol, symbolColor}) by the step's raw value, and the ringed step (0 for none).
    Q_INVOKABLE static QVariantList nodes();
    Q_INVOKABLE static QString stepTooltip(int step, const WizardStepStatus &status);
    Q_INVOKABLE static QVariantMap stepMark(int step, bool isCurrent, const WizardStepStatus &status);
    Q_INVOKABLE static int ringedStep(int stage);
};
