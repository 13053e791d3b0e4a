import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Shell

// The one control that starts a check for a newer Vellport: a spinner and "Checking…" while the check runs
// (and disabled meanwhile), "Check for Updates…" otherwise. Without an explicit model it works on the
// application's own updater.
Button {
    id: button

    property SparkleUpdaterViewModel explicitVM: null
    readonly property SparkleUpdaterViewModel model: explicitVM ? explicitVM : VellportApp.updaterVM

    enabled: button.model !== null && !button.model.isCheckingForUpdates
    onClicked: button.model.checkForUpdates()

    contentItem: RowLayout {
        spacing: 6

        BusyIndicator {
            visible: button.model !== null && button.model.isCheckingForUpdates
            running: visible
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
        }
        Label {
            text: button.model ? button.model.checkForUpdatesTitle : ""
            color: button.palette.buttonText
            opacity: button.enabled ? 1 : 0.5
        }
    }
}
