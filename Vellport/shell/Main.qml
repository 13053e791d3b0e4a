import QtQuick
import Vellport.Canvas
import Vellport.Shell

// The program's windows: the main window, the single "Release Logs" window and the settings window, and the
// host of the shell's alerts. The windows share the application's objects through VellportApp.
QtObject {
    id: app

    readonly property MainWindow mainWindow: MainWindow {
        onOpenReleaseLogs: app.releaseLogs.present()
        onOpenSettings: app.settings.present()
    }
    readonly property ReleaseLogsWindow releaseLogs: ReleaseLogsWindow {
        onOpenSettings: app.settings.present()
    }
    readonly property SettingsWindow settings: SettingsWindow {}
    readonly property AlertHost alerts: AlertHost {
        presenter: VellportApp.alerts
    }

    // The pickers start in the same home folder as the profiles' "~".
    Component.onCompleted: StudioOpenPanels.homeDirectory = VellportApp.homeDirectory
}
