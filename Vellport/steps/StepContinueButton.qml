import QtQuick
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Steps

// A step screen's continue button: its text before the "arrow.right" symbol, in the headline font and the large
// size, and the screen's next-action target of the onboarding guide (scroll identity "guide-next-action"). While
// `followsGuide` (the default) it is the prominent button in the accent colour, except while the guide is on an
// earlier action of the screen (the guide's GuideContinuationButtonModifier), when it is bordered in the primary colour;
// otherwise it is always the bordered one.
StudioButton {
    id: button

    // The guide's current action, -1 for none, and whether the guide points at this button.
    property int guideAction: -1
    property bool isGuideContinuationActive: false
    property bool followsGuide: true

    readonly property bool isProminent: followsGuide && StepContinueButtonStyle.isProminent(
                                            guideAction, isGuideContinuationActive)

    objectName: "guide-next-action"
    OnboardingTarget.nextAction: true
    buttonStyle: isProminent ? "prominent" : "bordered"
    tint: isProminent ? StudioDesignTokens.accent : StudioDesignTokens.primary
    symbol: "arrow.right"
    symbolAfterText: true
    controlSize: "large"
    textStyle: "headline"
    fontWeight: Font.DemiBold
}
