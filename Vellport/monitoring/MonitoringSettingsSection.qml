import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Monitoring

// The settings window's "Privacy and diagnostics" section: both consents, their captions, and the notice when
// reporting is unavailable or waits for a restart.
ColumnLayout {
    id: root

    required property MonitoringSettingsViewModel model
    // The section's own consent sheet, opened from "What is shared".
    property bool showingConsentSheet: false

    spacing: 6

    Label {
        text: qsTr("Privacy and diagnostics")
        font.bold: true
    }
    Switch {
        objectName: "shareUsageSwitch"
        text: qsTr("Share usage analytics")
        enabled: root.model.isReportingConfigured
        checked: root.model.shareUsage
        onToggled: root.model.shareUsage = checked
    }
    Label {
        Layout.fillWidth: true
        Layout.preferredWidth: 360
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        opacity: 0.7
        text: qsTr("Which steps and features are used and how releases end. No project names, paths or notes.")
    }
    Switch {
        objectName: "shareCrashesSwitch"
        text: qsTr("Share crash reports")
        enabled: root.model.isReportingConfigured
        checked: root.model.shareCrashes
        onToggled: root.model.shareCrashes = checked
    }
    Label {
        Layout.fillWidth: true
        Layout.preferredWidth: 360
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        opacity: 0.7
        text: qsTr("Where Vellport stopped when it crashed, sent at its next start.")
    }
    Label {
        objectName: "monitoringNotice"
        Layout.fillWidth: true
        Layout.preferredWidth: 360
        visible: root.model.notice.length > 0
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        text: root.model.notice
    }
    Button {
        text: qsTr("What Is Shared…")
        flat: true
        enabled: root.model.isReportingConfigured
        onClicked: root.showingConsentSheet = true
    }

    Popup {
        id: consentSheet
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        visible: root.showingConsentSheet
        onClosed: root.showingConsentSheet = false

        MonitoringConsentView {
            model: root.model
            onDismissed: consentSheet.close()
        }
    }
}
