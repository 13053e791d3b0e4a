import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Monitoring

// The first-run invitation to share usage analytics and crash reports. The host closes it on `dismissed`.
Item {
    id: root

    required property MonitoringSettingsViewModel model
    signal dismissed()

    // A layout works its own implicit width out from its texts; the sheet keeps its fixed width.
    implicitWidth: 460
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 16
            spacing: 14

            StudioIconBadge {
                Layout.alignment: Qt.AlignTop
                size: "large"
                shape: "circle"
                tint: "accent"
                symbol: "checkmark.seal.fill"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                StudioText {
                    text: qsTr("Help improve Vellport")
                    textStyle: "title2"
                    font.weight: Font.Bold
                }
                StudioText {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    textStyle: "callout"
                    color: StudioDesignTokens.secondary
                    text: qsTr("Vellport can send anonymous usage analytics (which steps and features you use and how releases end) and crash reports. Project names, paths, release notes and credentials are never sent. You can change this at any time in Settings.")
                }
            }
        }
        StudioCard {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            paddingPreset: "compact"

            ColumnLayout {
                width: parent.width
                spacing: 10

                StudioToggle {
                    objectName: "consentShareUsage"
                    Layout.fillWidth: true
                    text: qsTr("Share usage analytics")
                    checked: root.model.shareUsage
                    onToggled: root.model.shareUsage = checked
                }
                StudioFormDivider {}
                StudioToggle {
                    objectName: "consentShareCrashes"
                    Layout.fillWidth: true
                    text: qsTr("Share crash reports")
                    checked: root.model.shareCrashes
                    onToggled: root.model.shareCrashes = checked
                }
            }
        }
        StudioButton {
            objectName: "consentDone"
            Layout.alignment: Qt.AlignRight
            Layout.margins: 24
            Layout.topMargin: 18
            buttonStyle: "prominent"
            tint: StudioDesignTokens.accent
            text: qsTr("Done")
            onClicked: root.dismissed()
        }
    }
}
