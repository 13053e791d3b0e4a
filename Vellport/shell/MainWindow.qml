import QtQuick
import QtQuick.Controls
import Vellport.Shell

// The main window: the menu bar, the toolbar and the root view of the studio.
ShellWindow {
    id: window

    objectName: "mainWindow"
    title: "Vellport"
    width: 1280
    height: 800
    minimumWidth: 1040
    minimumHeight: 660
    visible: true
    showsSheet: studio.controller.showsSheet
    isMainWindow: true

    readonly property StudioInspectorView studio: studio
    readonly property VellportActions actions: VellportActions {
        commands: VellportApp.commands
        onOpenSettingsRequested: window.openSettings()
        onAboutRequested: VellportApp.showAbout()
    }

    signal openReleaseLogs
    signal openSettings

    menuBar: AppMenuBar {
        actions: window.actions
    }

    header: StudioToolbar {
        controller: studio.controller
        onOpenSettings: window.openSettings()
    }

    StudioInspectorView {
        id: studio
        objectName: "studioInspectorView"
        anchors.fill: parent
        onOpenReleaseLogs: window.openReleaseLogs()
    }
}
