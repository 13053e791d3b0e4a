import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Monitoring

// The first-run invitation to share usage analytics and crash reports. The host closes it on `dismissed`.
Pane {
    id: root

    required property MonitoringSettingsViewModel model
    signal dismissed()

    padding: 24

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            text: qsTr("Help improve Vellport")
            font.pixelSize: 20
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: 420
            wrapMode: Text.WordWrap
            text: qsTr("Vellport can send anonymous usage analytics (which steps and features you use and how releases end) and crash reports. Project names, paths, release notes and credentials are never sent. You can change this at any time in Settings.")
        }
        Switch {
            objectName: "consentShareUsage"
            text: qsTr("Share usage analytics")
            checked: root.model.shareUsage
            onToggled: root.model.shareUsage = checked
        }
        Switch {
            objectName: "consentShareCrashes"
            text: qsTr("Share crash reports")
            checked: root.model.shareCrashes
            onToggled: root.model.shareCrashes = checked
        }
        Button {
            objectName: "consentDone"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Done")
            highlighted: true
            onClicked: root.dismissed()
        }
    }
}
