pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Monitoring
import Vellport.Shell

// The settings window's content: General (the program's own updates, release notifications, privacy and
// diagnostics), Signing (the Developer ID certificate and saved notary credentials of the app selected in the
// main window) and Advanced (checks of the installed developer tools), drawn as the studio draws its forms.
Rectangle {
    id: view

    property alias profileStore: settingsModel.profileStore
    property alias notifications: settingsModel.notifications
    property alias monitoring: settingsModel.monitoring
    // The main window's signing model; the view makes one of its own without it.
    property alias signing: settingsModel.signing
    readonly property SettingsViewModel model: settingsModel

    implicitWidth: 640
    implicitHeight: 600
    color: StudioDesignTokens.surfaceWindow

    SettingsViewModel {
        id: settingsModel
    }

    Component.onCompleted: settingsModel.appear()
    Component.onDestruction: settingsModel.disappear()

    // A tab of the bar: its symbol over its label, on the selection fill while it is shown.
    component SettingsTab: AbstractButton {
        id: tab

        property string symbol
        property bool selected: false

        implicitWidth: Math.max(72, contentItem.implicitWidth + 20)
        implicitHeight: 50
        hoverEnabled: true
        Accessible.role: Accessible.PageTab
        Accessible.name: text

        background: Rectangle {
            radius: StudioDesignTokens.radiusMedium
            color: tab.selected ? StudioDesignTokens.selectionFill
                                : tab.hovered ? StudioDesignTokens.secondaryAt(0.08) : "transparent"
        }
        StudioFocusRing {
            shown: tab.visualFocus
            radius: StudioDesignTokens.radiusMedium
        }
        contentItem: Column {
            spacing: 3
            topPadding: 6

            StudioSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 20
                name: tab.symbol
                size: 20
                color: tab.selected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
            }
            StudioText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.text
                textStyle: "callout"
                font.weight: tab.selected ? Font.DemiBold : Font.Medium
                color: tab.selected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
            }
        }
    }

    // A row of a form: a label at the leading edge and its control at the trailing one.
    component LabelledRow: RowLayout {
        id: labelled

        default property alias control: trailing.data
        property string label

        Layout.fillWidth: true
        spacing: 12

        StudioText {
            text: labelled.label
            Layout.alignment: Qt.AlignVCenter
        }
        RowLayout {
            id: trailing
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "settingsTabs"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 4

            SettingsTab {
                objectName: "generalTab"
                selected: settingsModel.selectedTab === 0
                onClicked: settingsModel.selectedTab = 0
                text: qsTranslate("Vellport", "General")
                symbol: "gearshape"
            }
            SettingsTab {
                objectName: "signingTab"
                selected: settingsModel.selectedTab === 1
                onClicked: settingsModel.selectedTab = 1
                text: qsTranslate("Vellport", "Signing")
                symbol: "lock.shield"
            }
            SettingsTab {
                objectName: "advancedTab"
                selected: settingsModel.selectedTab === 2
                onClicked: settingsModel.selectedTab = 2
                text: qsTranslate("Vellport", "Advanced")
                symbol: "wrench.and.screwdriver"
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        StackLayout {
            currentIndex: settingsModel.selectedTab
            Layout.fillWidth: true
            Layout.fillHeight: true

            // General
            ScrollView {
                contentWidth: availableWidth

                ColumnLayout {
                    x: 16
                    width: parent.width - 32
                    spacing: 20

                    Item {
                        implicitHeight: 4
                    }
                    StudioFormSection {
                        title: qsTranslate("Vellport", "Software updates")

                        LabelledRow {
                            label: qsTranslate("Vellport", "Check for newer versions of Vellport.")

                            Item {
                                Layout.fillWidth: true
                            }
                            CheckForUpdatesButton {
                                objectName: "settingsCheckForUpdates"
                            }
                        }
                    }

                    StudioFormSection {
                        title: qsTranslate("Vellport", "Release notifications")

                        StudioToggle {
                            objectName: "releaseNotificationsSwitch"
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Notify me when releases need attention or the website is live")
                            caption: qsTranslate("Vellport", "Shown while Vellport is in the background.")
                            enabled: settingsModel.notifications !== null
                                     && !settingsModel.notifications.isRequestingPermission
                            checked: settingsModel.notifications !== null && settingsModel.notifications.isEnabled
                            // The switch shows what the model publishes: switching on waits for the system's answer.
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => settingsModel.notifications !== null
                                                     && settingsModel.notifications.isEnabled)
                                settingsModel.notifications.setEnabled(wanted)
                            }
                        }
                        StudioText {
                            objectName: "permissionMessage"
                            visible: settingsModel.notifications !== null && settingsModel.notifications.hasPermissionMessage
                            text: settingsModel.notifications ? settingsModel.notifications.permissionMessage : ""
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        StudioButton {
                            visible: settingsModel.notifications !== null && settingsModel.notifications.hasPermissionMessage
                            text: qsTranslate("Vellport", "Open Notification Settings")
                            onClicked: settingsModel.notifications.openNotificationSettings()
                        }
                    }

                    MonitoringSettingsSection {
                        model: settingsModel.monitoring
                    }
                    Item {
                        implicitHeight: 4
                    }
                }
            }

            // Signing
            ScrollView {
                contentWidth: availableWidth

                ColumnLayout {
                    x: 16
                    width: parent.width - 32
                    spacing: 20

                    Item {
                        implicitHeight: 4
                    }
                    StudioFormSection {
                        visible: !settingsModel.hasSelectedProfile
                        title: qsTranslate("Vellport", "Signing")

                        StudioText {
                            text: qsTranslate("Vellport", "Select an app in the main window to configure signing and notarization.")
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }

                    StudioFormSection {
                        visible: settingsModel.hasSelectedProfile
                        title: settingsModel.signingSectionTitle

                        LabelledRow {
                            label: qsTranslate("Vellport", "Certificate")

                            // The name takes what the label leaves and is shortened only when that is too little.
                            StudioText {
                                objectName: "certificateValue"
                                Layout.fillWidth: true
                                text: settingsModel.certificateText
                                color: StudioDesignTokens.secondary
                                elide: Text.ElideMiddle
                                horizontalAlignment: Text.AlignRight
                            }
                        }
                        StudioFormDivider {}

                        // The "Available certificates" disclosure group.
                        AbstractButton {
                            id: disclosure
                            objectName: "availableCertificates"
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Available certificates")
                            onClicked: settingsModel.showsCertificateDetails = !settingsModel.showsCertificateDetails

                            contentItem: RowLayout {
                                spacing: 6
                                StudioDisclosureChevron {
                                    size: 10
                                    expanded: settingsModel.showsCertificateDetails
                                }
                                StudioText {
                                    Layout.fillWidth: true
                                    text: disclosure.text
                                }
                            }
                            background: Item {}
                            StudioFocusRing {
                                shown: disclosure.visualFocus
                            }
                        }
                        ColumnLayout {
                            visible: settingsModel.showsCertificateDetails
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            spacing: 10

                            StudioSpinner {
                                visible: settingsModel.signing.isScanningCerts
                                running: visible
                            }
                            StudioText {
                                visible: settingsModel.showsNoCertificateMessage
                                text: qsTranslate("Vellport", "No Developer ID Application certificate found.")
                                color: StudioDesignTokens.secondary
                            }
                            StudioButton {
                                visible: settingsModel.showsNoCertificateMessage
                                text: qsTranslate("Vellport", "Open Developer ID Guide")
                                onClicked: settingsModel.openDeveloperIDGuide()
                            }
                            // A positioner, not a layout: a scan makes the rows anew while the window shows them, and a
                            // layout resized before it has placed them again reads the rows already gone.
                            Column {
                                id: certificateRows
                                Layout.fillWidth: true
                                visible: settingsModel.certificateRows.length > 0
                                spacing: 10

                                Repeater {
                                    model: settingsModel.certificateRows
                                    delegate: RowLayout {
                                        id: row
                                        required property var modelData
                                        width: certificateRows.width
                                        spacing: 12

                                        ColumnLayout {
                                            spacing: 4
                                            Layout.fillWidth: true
                                            StudioText {
                                                text: row.modelData.name
                                                elide: Text.ElideRight
                                                Layout.fillWidth: true
                                            }
                                            StudioText {
                                                text: row.modelData.hash
                                                textStyle: "caption"
                                                font.family: StudioDesignTokens.monospaceFamily
                                                color: StudioDesignTokens.secondary
                                                elide: Text.ElideRight
                                                Layout.fillWidth: true
                                            }
                                        }
                                        StudioButton {
                                            objectName: "useCertificateButton"
                                            text: row.modelData.buttonTitle
                                            enabled: !row.modelData.isSelected
                                            onClicked: settingsModel.useCertificate(row.modelData.name)
                                        }
                                    }
                                }
                            }
                            StudioButton {
                                objectName: "refreshCertificates"
                                text: qsTranslate("Vellport", "Refresh Certificates")
                                onClicked: settingsModel.refreshCertificates()
                            }
                        }
                    }

                    StudioFormSection {
                        visible: settingsModel.hasSelectedProfile

                        StudioViewLoader {
                            objectName: "notaryVerificationSection"
                            Layout.fillWidth: true
                            viewName: "NotaryVerificationSection"
                            inputs: ({
                                    "profileStore": settingsModel.profileStore,
                                    "profileID": settingsModel.shownProfileID,
                                    "signing": settingsModel.signing,
                                    "compact": true
                                })
                        }
                    }
                    Item {
                        implicitHeight: 4
                    }
                }
            }

            // Advanced
            ScrollView {
                contentWidth: availableWidth

                ColumnLayout {
                    x: 16
                    width: parent.width - 32
                    spacing: 20

                    Item {
                        implicitHeight: 4
                    }
                    StudioFormSection {
                        title: qsTranslate("Vellport", "Installed tools")

                        StudioText {
                            text: qsTranslate("Vellport", "Use these checks when troubleshooting a release.")
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        Repeater {
                            model: settingsModel.toolRows
                            delegate: StudioViewLoader {
                                id: toolRow
                                required property var modelData
                                Layout.fillWidth: true
                                viewName: "ToolStatusRow"
                                inputs: ({
                                        "displayName": toolRow.modelData.name,
                                        "command": toolRow.modelData.command,
                                        "arguments": toolRow.modelData.arguments
                                    })
                            }
                        }
                        StudioText {
                            text: qsTranslate("Vellport", "Sparkle updates are signed with native macOS CryptoKit. No separate signing tool is required.")
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                    Item {
                        implicitHeight: 4
                    }
                }
            }
        }
    }
}
