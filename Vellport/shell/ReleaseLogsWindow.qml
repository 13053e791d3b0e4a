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

    // The menu bar and the console are made when the window first shows: most starts never open it.
    property bool everShown: false

    signal openSettings

    // Opens the window, or brings it forward when it is open.
    function present() {
        everShown = true
        if (!visible)
            show()
        raise()
        requestActivate()
    }

    onVisibleChanged: {
        if (visible)
            everShown = true
    }

    // A Loader cannot create a bound component in Qt 6.4, so these reach the window's id unbound.
    // qmllint disable unqualified
    menuBar: Loader {
        active: window.everShown
        sourceComponent: AppMenuBar {
            actions: window.actions
        }
    }

    Loader {
        anchors.fill: parent
        active: window.everShown
        sourceComponent: StudioConsoleView {
            objectName: "detachedConsole"
            pipelineManager: VellportApp.pipelineManager
            isDetached: true
        }
    }
    // qmllint enable unqualified
}
