pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The signing certificate card of the Signing & Notarization screen: its header with the Developer ID guide and
// the keychain scan, then one body (SigningStepModel.certificateBody): the local test card, the identity menu with
// the chosen identity's status, the scanning row, or the set-up assistant when the keychain holds no identity.
StudioCard {
    id: section

    // The screen's model (SigningStepModel), shared by the section and the assistant.
    property SigningStepModel rules

    variant: "primary"
    paddingPreset: "spacious"

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                StudioIconBadge {
                    Layout.alignment: Qt.AlignTop
                    size: "small"
                    tint: "accent"
                    symbol: "lock.shield.fill"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    // Fills the row even when the subtitle is hidden, so the buttons stay at the trailing edge.
                    StudioText {
                        Layout.fillWidth: true
                        text: qsTranslate("Vellport", "Signing Certificate")
                        textStyle: "headline"
                    }
                    StudioText {
                        Layout.fillWidth: true
                        visible: section.rules.showsSubtitle
                        text: qsTranslate("Vellport", "Developer ID signs your app for distribution outside the App Store.")
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                }
            }
            StudioButton {
                objectName: "setUpDeveloperID"
                visible: section.rules.showsSetUpDeveloperID
                text: qsTranslate("Vellport", "Set Up Developer ID...")
                symbol: "hammer.fill"
                symbolSpacing: 5
                onClicked: section.rules.openDeveloperIDGuide()
            }
            StudioButton {
                id: scanButton
                objectName: "scanKeychain"
                enabled: !section.rules.isScanning
                text: section.rules.isScanning ? qsTranslate("Vellport", "Scanning...") : qsTranslate("Vellport", "Scan Keychain")
                symbol: section.rules.isScanning ? "" : "arrow.clockwise"
                symbolSpacing: 5
                leftPadding: section.rules.isScanning ? 11 + 15 : 11
                onClicked: section.rules.scanKeychain()

                StudioSpinner {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    visible: section.rules.isScanning
                    running: visible
                }
            }
        }

        // Local test mode.
        StudioCard {
            Layout.fillWidth: true
            visible: section.rules.certificateBody === "localTest"
            variant: "callout"
            calloutColor: StudioDesignTokens.teal
            paddingPreset: "compact"

            RowLayout {
                width: parent.width
                spacing: 12

                StudioIconBadge {
                    size: "regular"
                    tint: "custom"
                    customTint: StudioDesignTokens.teal
                    symbol: "checkmark.circle.fill"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        StudioText {
                            text: qsTranslate("Vellport", "Local Testing Mode Active (Ad-Hoc Signing)")
                            textStyle: "headline"
                        }
                        StudioBadge {
                            style: "tag"
                            text: "Free"
                            tint: StudioDesignTokens.teal
                        }
                    }
                    StudioText {
                        Layout.fillWidth: true
                        text: qsTranslate("Vellport", "The DMG will be signed ad-hoc. Gatekeeper notarization is bypassed so you can test on this Mac without a paid Apple account.")
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                }
                StudioButton {
                    objectName: "switchToDeveloperID"
                    text: qsTranslate("Vellport", "Switch to Developer ID")
                    onClicked: section.rules.switchToDeveloperID()
                }
            }
        }

        // The identity menu and the chosen identity's status.
        StepMenuPicker {
            objectName: "signingIdentityMenu"
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            visible: section.rules.certificateBody === "picker"
            Accessible.name: qsTranslate("Vellport", "Signing certificate")
            rows: section.rules.identityRows
            selectedRow: section.rules.selectedIdentityRow
            placeholder: section.rules.identityPlaceholder
            popupMinimumWidth: 420
            onChosen: tag => section.rules.chooseIdentity(tag)
        }
        RowLayout {
            Layout.topMargin: 2
            visible: section.rules.certificateBody === "picker" && section.rules.selectionStatus === "developerID"
            spacing: 8
            StudioSymbol {
                name: "checkmark.seal.fill"
                size: StudioDesignTokens.subheadlineSize + 2
                color: StudioDesignTokens.green
            }
            StudioText {
                text: qsTranslate("Vellport", "Developer ID certificate selected.")
                textStyle: "subheadline"
            }
        }
        SigningDevelopmentNotice {
            Layout.fillWidth: true
            visible: section.rules.certificateBody === "picker" && section.rules.selectionStatus === "development"
            rules: section.rules
        }

        // A scan with nothing listed yet.
        Rectangle {
            objectName: "scanningRow"
            Layout.fillWidth: true
            visible: section.rules.certificateBody === "scanning"
            implicitHeight: scanningRow.implicitHeight + 28
            radius: 8
            color: StudioDesignTokens.surfaceCard

            RowLayout {
                id: scanningRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 14
                spacing: 10
                StudioSpinner {
                    implicitWidth: 11
                    implicitHeight: 11
                    running: parent.visible
                }
                StudioText {
                    Layout.fillWidth: true
                    text: qsTranslate("Vellport", "Scanning macOS Keychain for code signing certificates...")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.WordWrap
                }
            }
        }

        SigningSetupAssistantView {
            Layout.fillWidth: true
            visible: section.rules.certificateBody === "assistant"
            rules: section.rules
        }
    }
}
