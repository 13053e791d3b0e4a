import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// Step 3 of the Developer ID guide: the enrolled team, with a hint on which team that is.
GuideStepFrame {
    property XcodeGuideViewModel viewModel

    step: 3

    XcodeTeamSelectionSchematic {
        width: parent.width
    }

    Rectangle {
        width: parent.width
        implicitHeight: hint.implicitHeight + 20
        radius: 8
        color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.1)
        border.width: 1
        border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.25)

        ColumnLayout {
            id: hint
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4

            Row {
                spacing: 6
                StudioSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "info.circle.fill"
                    size: StudioDesignTokens.captionSize
                    color: StudioDesignTokens.accent
                }
                StudioText {
                    text: qsTranslate("Vellport", "Select the Enrolled Team")
                    textStyle: "caption"
                    font.weight: Font.Bold
                }
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "Select the team holding your paid Apple Developer Program enrollment (labeled **Admin** or **Account Holder**). This unlocks your Developer ID certificates in the next step.")
                textFormat: Text.MarkdownText
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                wrapMode: Text.Wrap
            }
        }
    }
}
