import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding

// A discovery tip shown inline below the control it is about: place it right after the control in the same
// column. It takes room only while the tip is shown; whether it is wanted is the screen's `eligible` and the
// enclosing views' suppression, whether it shows is the tip centre's.
Item {
    id: tipView

    // "GuidedStepsTip", "ImportReleaseNotesTip" or "IncludeLocalChangesTip".
    property alias tip: tipState.tip
    property bool eligible: false
    readonly property bool shown: tipState.shown

    visible: tipState.shown
    implicitWidth: tipState.shown ? body.implicitWidth + 24 : 0
    implicitHeight: tipState.shown ? body.implicitHeight + 20 : 0
    Layout.fillWidth: true
    Layout.preferredHeight: implicitHeight

    DiscoveryTip {
        id: tipState
        // A tip below a control that cannot be seen (a collapsed card, a hidden column) is no display.
        eligible: tipView.eligible && tipView.parent !== null && tipView.parent.visible
        suppressed: tipView.OnboardingEnvironment.discoveryTipsSuppressed
        center: tipView.OnboardingEnvironment.tips
    }

    Rectangle {
        anchors.fill: parent
        radius: StudioDesignTokens.radiusMedium
        color: StudioDesignTokens.surfaceCard
        border.width: StudioDesignTokens.borderWidth
        border.color: StudioDesignTokens.borderRegular
    }

    RowLayout {
        id: body
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        StudioSymbol {
            Layout.alignment: Qt.AlignTop
            name: tipState.symbol
            size: 18
            color: StudioDesignTokens.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            StudioText {
                Layout.fillWidth: true
                text: tipState.title
                textStyle: "headline"
                wrapMode: Text.WordWrap
            }
            StudioText {
                Layout.fillWidth: true
                text: tipState.message
                textStyle: "callout"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: tipState.title
    Accessible.description: tipState.message
}
