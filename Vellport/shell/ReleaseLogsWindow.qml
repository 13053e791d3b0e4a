import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Shell

// The single "Release Logs" window: the release log on its own, beside the main window. Its menu bar carries
// the same commands, so a release can be stopped from here.
ShellWindow {
    id: window

    objectName: "releaseLogsWindow"
    title: qsTranslate("Vellport", "Release Logs")
    width: 960
    height: 600
    minimumWidth: 600
    minimumHeight: 300
    visible: false

    readonly property VellportActions actions: VellportActions {
        commands: VellportApp.commands
        onOpenSettingsRequested: window.openSettings()
        onAboutRequested: VellportApp.showAbout()
    }

    signal openSettings

    // Opens the window, or brings it forward when it is open.
    function present() {
        if (!visible)
            show()
        raise()
        requestActivate()
    }

    menuBar: AppMenuBar {
        actions: window.actions
    }

    StudioConsoleView {
        objectName: "detachedConsole"
        anchors.fill: parent
        pipelineManager: VellportApp.pipelineManager
        isDetached: true
    }
}
