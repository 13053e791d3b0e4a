import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// Step 5 of the Developer ID guide: add a Developer ID Application certificate; below, what to do when the
// option is missing (a paid membership), with the way out into local development signing.
GuideStepFrame {
    id: stepView

    property XcodeGuideViewModel viewModel

    step: 5

    XcodeAddCertSheetSchematic {
        width: parent.width
    }

    Rectangle {
        objectName: "troubleshootingGroup"
        width: parent.width
        implicitHeight: group.implicitHeight + 16
        radius: 8
        color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.4)
        border.width: 1
        border.color: StudioDesignTokens.secondaryAt(0.15)

        ColumnLayout {
            id: group
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0

            AbstractButton {
                id: disclosure
                objectName: "troubleshootingDisclosure"
                Layout.fillWidth: true
                focusPolicy: Qt.TabFocus
                readonly property bool expanded: stepView.viewModel !== null && stepView.viewModel.showTroubleshooting
                onClicked: stepView.viewModel.showTroubleshooting = !expanded
                Accessible.role: Accessible.Button
                Accessible.name: qsTranslate("Vellport", "Developer ID option missing or greyed out?")
                Accessible.description: expanded ? qsTranslate("Vellport", "Expanded") : qsTranslate("Vellport", "Collapsed")

                contentItem: RowLayout {
                    spacing: 6
                    StudioSymbol {
                        name: "questionmark.circle"
                        size: StudioDesignTokens.captionSize
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        Layout.fillWidth: true
                        text: qsTranslate("Vellport", "Developer ID option missing or greyed out?")
                        textStyle: "caption"
                        font.weight: Font.DemiBold
                        color: StudioDesignTokens.secondary
                    }
                    StudioSymbol {
                        name: "chevron.right"
                        size: 8
                        color: StudioDesignTokens.secondary
                        rotation: disclosure.expanded ? 90 : 0
                        Behavior on rotation {
                            NumberAnimation {
                                duration: StudioDesignTokens.duration(150)
                            }
                        }
                    }
                }
                background: Item {}
                StudioFocusRing {
                    shown: disclosure.visualFocus
                }
            }

            Rectangle {
                objectName: "troubleshootingContent"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: disclosure.expanded
                implicitHeight: details.implicitHeight + 20
                radius: 8
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.8)

                ColumnLayout {
                    id: details
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 4

                    StudioText {
                        text: qsTranslate("Vellport", "Developer ID missing or greyed out?")
                        textStyle: "caption"
                        font.weight: Font.Bold
                        color: StudioDesignTokens.teal
                    }
                    StudioText {
                        Layout.fillWidth: true
                        text: qsTranslate("Vellport", "Requires an active paid Apple Developer Program membership ($99/yr). Free accounts cannot notarize apps.")
                        textStyle: "caption2"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.Wrap
                    }
                    StudioButton {
                        objectName: "localDevelopmentButton"
                        Layout.topMargin: 2
                        text: qsTranslate("Vellport", "Continue in Local Development Mode")
                        controlSize: "small"
                        tint: StudioDesignTokens.primary
                        onClicked: stepView.viewModel.useDevSigned()
                    }
                }
            }
        }
    }
}
