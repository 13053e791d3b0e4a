import QtQuick
import QtQuick.Shapes
import Vellport.Canvas
import Vellport.Onboarding

// The layer over the main window's content while the onboarding guide shows: the window dimmed except for a
// rounded spotlight around the control the current action is about, an accent ring on the spotlight's edge, and
// the coach-mark card beside it, which the user may drag within the window. The dim and the ring take no input,
// so every click outside the card reaches the window's own controls. The placement is the model's.
Item {
    id: overlay

    property bool shown: false
    // 0 to 6 while shown.
    property int stage: -1
    property int actionIndex: 0
    property string prerequisiteHint
    property bool showsPrevious: false
    property bool hasExistingApps: false
    property bool canUseSelectedApp: false
    property bool skipsAddApp: false

    readonly property OnboardingCoachmarkOverlayModel model: placement
    readonly property Item card: card

    signal previous
    signal skip
    signal useSelectedApp
    signal nextAction

    visible: shown

    OnboardingCoachmarkOverlayModel {
        id: placement
        space: overlay
        shown: overlay.shown
        stage: overlay.stage
        actionIndex: overlay.actionIndex
        hasNextAction: true
        hasUseSelectedApp: overlay.canUseSelectedApp
        measuredCardSize: Qt.size(card.width, card.height)
    }

    // The dim: the whole area and the spotlight in one path filled even-odd, so the spotlight stays clear.
    Shape {
        anchors.fill: parent
        opacity: placement.hasSpotlight ? 1 : 0
        Accessible.ignored: true

        ShapePath {
            fillRule: ShapePath.OddEvenFill
            fillColor: Qt.rgba(0, 0, 0, StudioDesignTokens.isDark ? 0.28 : 0.14)
            strokeColor: "transparent"
            strokeWidth: 0

            PathSvg {
                path: placement.dimPath
            }
        }
    }

    Rectangle {
        objectName: "onboardingSpotlightRing"
        visible: placement.hasSpotlight
        x: placement.spotlight.x
        y: placement.spotlight.y
        width: placement.spotlight.width
        height: placement.spotlight.height
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.9)
        Accessible.ignored: true
    }

    OnboardingCoachmarkView {
        id: card
        objectName: "onboardingCoachmark"
        width: placement.cardWidth
        x: placement.cardCenter.x - width / 2
        y: placement.cardCenter.y - height / 2
        progressText: placement.progressText
        title: placement.title
        instruction: placement.instruction
        accessibilityLabel: placement.accessibilityLabel
        prerequisiteHint: overlay.prerequisiteHint
        showsPrevious: overlay.showsPrevious
        showsUseSelectedApp: placement.showsUseSelectedApp
        showsNext: placement.showsNext
        onPrevious: overlay.previous()
        onSkip: overlay.skip()
        onUseSelectedApp: overlay.useSelectedApp()
        onNext: overlay.nextAction()

        // The card's own buttons keep their clicks; a drag past 4 points moves the card.
        DragHandler {
            id: drag
            target: null
            dragThreshold: 4
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onTranslationChanged: {
                if (active)
                    placement.dragChanged(Qt.point(translation.x, translation.y))
            }
            onActiveChanged: {
                if (!active)
                    placement.dragEnded(Qt.point(translation.x, translation.y))
            }
        }
    }
}
