import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Shell

// The one control that starts a check for a newer Vellport: a spinner and "Checking…" while the check runs
// (and disabled meanwhile), "Check for Updates…" otherwise. Without an explicit model it works on the
// application's own updater. Bordered and tinted with the text colour, as the studio draws a plain command.
StudioButton {
    id: button

    property SparkleUpdaterViewModel explicitVM: null
    readonly property SparkleUpdaterViewModel model: explicitVM ? explicitVM : VellportApp.updaterVM

    tint: StudioDesignTokens.primary
    busy: button.model !== null && button.model.isCheckingForUpdates
    text: button.model ? button.model.checkForUpdatesTitle : ""
    enabled: button.model !== null && !button.model.isCheckingForUpdates
    onClicked: button.model.checkForUpdates()
}
