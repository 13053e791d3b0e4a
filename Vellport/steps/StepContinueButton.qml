import QtQuick
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Steps

// A step screen's continue button in the large size: the "arrow.right" symbol before its text, in the button's own
// font; with `headlineRow` its text before the symbol instead, in the headline font (the screens whose button is
// drawn as a row of the two). It is the screen's next-action target of the onboarding guide (scroll identity
// "guide-next-action"). While `followsGuide` (the default) it is the prominent button in the accent colour, except
// while the guide is on an earlier action of the screen (the guide's GuideContinuationButtonModifier), when it is
// bordered in the primary colour; otherwise it is always the bordered one.
StudioButton {
    id: button

    // The guide's current action, -1 for none, and whether the guide points at this button.
    property int guideAction: -1
    property bool isGuideContinuationActive: false
    property bool followsGuide: true
    property bool headlineRow: false

    readonly property bool isProminent: followsGuide && StepContinueButtonStyle.isProminent(
                                            guideAction, isGuideContinuationActive)

    objectName: "guide-next-action"
    OnboardingTarget.nextAction: true
    buttonStyle: isProminent ? "prominent" : "bordered"
    tint: isProminent ? StudioDesignTokens.accent : StudioDesignTokens.primary
    symbol: "arrow.right"
    symbolAfterText: headlineRow
    controlSize: "large"
    textStyle: headlineRow ? "headline" : "body"
    fontWeight: headlineRow ? Font.DemiBold : Font.Medium
}
