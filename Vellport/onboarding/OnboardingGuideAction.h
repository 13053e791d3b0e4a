#pragma once

// One thing the user does on a stage's screen, told by a title and an instruction and pointed at by the coach
// mark, and the fixed table of them: 22 actions over the seven stages. The last action of every stage after
// adding an app is the screen's continuation (the spotlight goes to its continue button).

#include "onboarding/OnboardingProgress.h"

#include <QList>
#include <QString>
#include <QVariantList>

struct OnboardingGuideAction
{
    QString title;
    QString instruction;
    // Which group of the stage's registered controls to spotlight; several actions may share one.
    int targetIndex = 0;
    // The action is to leave the screen; targetIndex is then not used.
    bool isScreenContinuation = false;

    // The stage's list, never empty.
    static const QList<OnboardingGuideAction> &actions(OnboardingStage stage);
    // The action at the index, an index past the end standing for the last one (a negative one for the first).
    static const OnboardingGuideAction &clampedAction(OnboardingStage stage, int index);
    // The action at the index, or nothing outside the list.
    static const OnboardingGuideAction *actionAt(OnboardingStage stage, int index);

    // "guide-next-action" for a continuation, else "guide-action-<stage>-<targetIndex>".
    QString scrollIdentity(OnboardingStage stage) const;
    // "guide-action-<stage>-<target>", the identity a numbered target bears.
    static QString numberedIdentity(OnboardingStage stage, int targetIndex);
    static const QString &nextActionIdentity(); // "guide-next-action"

    // The stage's list for the views: {title, instruction, targetIndex, isScreenContinuation} each.
    static QVariantList variantList(OnboardingStage stage);
};
