pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Monitoring
import Vellport.Shell

// The settings window's content: General (the program's own updates, release notifications, privacy and
// diagnostics), Signing (the Developer ID certificate and saved notary credentials of the app selected in the
// main window) and Advanced (checks of the installed developer tools).
Item {
    id: view

    property alias profileStore: settingsModel.profileStore
    property alias notifications: settingsModel.notifications
    property alias monitoring: settingsModel.monitoring
    readonly property SettingsViewModel model: settingsModel

    implicitWidth: 640
    implicitHeight: 600

    SettingsViewModel {
        id: settingsModel
    }

    Component.onCompleted: settingsModel.appear()
    Component.onDestruction: settingsModel.disappear()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        TabBar {
            id: tabs
            objectName: "settingsTabs"
            Layout.alignment: Qt.AlignHCenter
            currentIndex: settingsModel.selectedTab
            onCurrentIndexChanged: settingsModel.selectedTab = currentIndex

            Repeater {
                model: [
                    { "label": qsTranslate("Vellport", "General"), "symbol": "gearshape" },
                    { "label": qsTranslate("Vellport", "Signing"), "symbol": "lock.shield.fill" },
                    { "label": qsTranslate("Vellport", "Advanced"), "symbol": "wrench.and.screwdriver" }
                ]
                delegate: TabButton {
                    id: tab
                    required property var modelData
                    width: implicitWidth + 24
                    text: modelData.label
                    contentItem: Row {
                        spacing: 6
                        StudioSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tab.modelData.symbol
                            size: 13
                            color: tab.checked ? StudioDesignTokens.accent : StudioDesignTokens.secondary
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.text
                        }
                    }
                }
            }
        }

        StackLayout {
            currentIndex: settingsModel.selectedTab
            Layout.fillWidth: true
            Layout.fillHeight: true

            // General
            ScrollView {
                contentWidth: availableWidth

                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    SettingsSection {
                        title: qsTranslate("Vellport", "Software updates")

                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                text: qsTranslate("Vellport", "Check for newer versions of Vellport.")
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                            }
                            CheckForUpdatesButton {
                                objectName: "settingsCheckForUpdates"
                            }
                        }
                    }

                    SettingsSection {
                        title: qsTranslate("Vellport", "Release notifications")

                        Switch {
                            objectName: "releaseNotificationsSwitch"
                            text: qsTranslate("Vellport", "Notify me when releases need attention or the website is live")
                            Layout.fillWidth: true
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
                        Label {
                            text: qsTranslate("Vellport", "Shown while Vellport is in the background.")
                            font.pixelSize: 11
                            opacity: 0.6
                        }
                        Label {
                            objectName: "permissionMessage"
                            visible: settingsModel.notifications !== null && settingsModel.notifications.hasPermissionMessage
                            text: settingsModel.notifications ? settingsModel.notifications.permissionMessage : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            opacity: 0.6
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        Button {
                            visible: settingsModel.notifications !== null && settingsModel.notifications.hasPermissionMessage
                            text: qsTranslate("Vellport", "Open Notification Settings")
                            onClicked: settingsModel.notifications.openNotificationSettings()
                        }
                    }

                    SettingsSection {
                        MonitoringSettingsSection {
                            model: settingsModel.monitoring
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            // Signing
            ScrollView {
                contentWidth: availableWidth

                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    SettingsSection {
                        visible: !settingsModel.hasSelectedProfile
                        title: qsTranslate("Vellport", "Signing")

                        Label {
                            text: qsTranslate("Vellport", "Select an app in the main window to configure signing and notarization.")
                            opacity: 0.6
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }

                    SettingsSection {
                        visible: settingsModel.hasSelectedProfile
                        title: settingsModel.signingSectionTitle

                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                text: qsTranslate("Vellport", "Certificate")
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            Label {
                                objectName: "certificateValue"
                                text: settingsModel.certificateText
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                horizontalAlignment: Text.AlignRight
                                Layout.maximumWidth: 360
                                opacity: 0.7
                            }
                        }

                        // The "Available certificates" disclosure group.
                        ToolButton {
                            objectName: "availableCertificates"
                            text: (settingsModel.showsCertificateDetails ? "▾  " : "▸  ") + qsTranslate("Vellport", "Available certificates")
                            onClicked: settingsModel.showsCertificateDetails = !settingsModel.showsCertificateDetails
                        }
                        ColumnLayout {
                            visible: settingsModel.showsCertificateDetails
                            Layout.fillWidth: true
                            Layout.leftMargin: 18
                            spacing: 8

                            BusyIndicator {
                                visible: settingsModel.signing.isScanningCerts
                                running: visible
                                Layout.preferredWidth: 18
                                Layout.preferredHeight: 18
                            }
                            Label {
                                visible: settingsModel.showsNoCertificateMessage
                                text: qsTranslate("Vellport", "No Developer ID Application certificate found.")
                                opacity: 0.6
                            }
                            Button {
                                visible: settingsModel.showsNoCertificateMessage
                                text: qsTranslate("Vellport", "Open Developer ID Guide")
                                onClicked: settingsModel.signing.openDeveloperIDGuide()
                            }
                            Repeater {
                                model: settingsModel.certificateRows
                                delegate: RowLayout {
                                    id: row
                                    required property var modelData
                                    Layout.fillWidth: true

                                    ColumnLayout {
                                        spacing: 4
                                        Layout.fillWidth: true
                                        Label {
                                            text: row.modelData.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            Layout.fillWidth: true
                                        }
                                        Label {
                                            text: row.modelData.hash
                                            font.family: "monospace"
                                            font.pixelSize: 10
                                            opacity: 0.6
                                        }
                                    }
                                    Button {
                                        text: row.modelData.buttonTitle
                                        enabled: !row.modelData.isSelected
                                        onClicked: settingsModel.useCertificate(row.modelData.name)
                                    }
                                }
                            }
                            Button {
                                objectName: "refreshCertificates"
                                text: qsTranslate("Vellport", "Refresh Certificates")
                                onClicked: settingsModel.refreshCertificates()
                            }
                        }
                    }

                    SettingsSection {
                        visible: settingsModel.hasSelectedProfile

                        StudioViewLoader {
                            objectName: "notaryVerificationSection"
                            Layout.fillWidth: true
                            implicitHeight: 60
                            viewName: "NotaryVerificationSection"
                            inputs: ({
                                    "profileStore": settingsModel.profileStore,
                                    "profileID": settingsModel.shownProfileID,
                                    "signing": settingsModel.signing,
                                    "compact": true
                                })
                        }
                    }
                }
            }

            // Advanced
            ScrollView {
                contentWidth: availableWidth

                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    SettingsSection {
                        title: qsTranslate("Vellport", "Installed tools")

                        Label {
                            text: qsTranslate("Vellport", "Use these checks when troubleshooting a release.")
                            font.pixelSize: 11
                            opacity: 0.6
                        }
                        Repeater {
                            model: settingsModel.toolRows
                            delegate: StudioViewLoader {
                                id: toolRow
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: 28
                                viewName: "ToolStatusRow"
                                inputs: ({
                                        "displayName": toolRow.modelData.name,
                                        "command": toolRow.modelData.command,
                                        "arguments": toolRow.modelData.arguments
                                    })

                                // Until the tool checks exist, the row names the tool.
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: toolRow.modelData.name
                                }
                            }
                        }
                        Label {
                            text: qsTranslate("Vellport", "Sparkle updates are signed with native macOS CryptoKit. No separate signing tool is required.")
                            font.pixelSize: 11
                            opacity: 0.6
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
