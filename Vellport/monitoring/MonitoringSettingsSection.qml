import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Monitoring

// The settings window's "Privacy and diagnostics" section: both consents with their captions, the notice when
// reporting is unavailable or waits for a restart, and "What Is Shared…", which opens the consent sheet.
StudioFormSection {
    id: root

    required property MonitoringSettingsViewModel model
    // The section's own consent sheet, opened from "What is shared".
    property bool showingConsentSheet: false

    title: qsTr("Privacy and diagnostics")

    StudioToggle {
        objectName: "shareUsageSwitch"
        Layout.fillWidth: true
        text: qsTr("Share usage analytics")
        caption: qsTr("Which steps and features are used and how releases end. No project names, paths or notes.")
        enabled: root.model.isReportingConfigured
        checked: root.model.shareUsage
        onToggled: root.model.shareUsage = checked
    }
    StudioFormDivider {}
    StudioToggle {
        objectName: "shareCrashesSwitch"
        Layout.fillWidth: true
        text: qsTr("Share crash reports")
        caption: qsTr("Where Vellport stopped when it crashed, sent at its next start.")
        enabled: root.model.isReportingConfigured
        checked: root.model.shareCrashes
        onToggled: root.model.shareCrashes = checked
    }
    StudioText {
        objectName: "monitoringNotice"
        Layout.fillWidth: true
        visible: root.model.notice.length > 0
        wrapMode: Text.WordWrap
        textStyle: "caption"
        color: StudioDesignTokens.orange
        text: root.model.notice
    }
    StudioButton {
        controlSize: "small"
        text: qsTr("What Is Shared…")
        enabled: root.model.isReportingConfigured
        onClicked: root.showingConsentSheet = true
    }

    StudioSheet {
        id: consentSheet
        visible: root.showingConsentSheet
        onClosed: root.showingConsentSheet = false

        MonitoringConsentView {
            model: root.model
            onDismissed: consentSheet.close()
        }
    }
}
