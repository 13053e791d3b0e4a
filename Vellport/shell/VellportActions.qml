import QtQuick
import QtQuick.Controls
import Vellport.Shell

// The menu commands of one window as actions: each keyboard shortcut is registered once, here, and shared by
// the menu item and any button that performs the same command. Command becomes Control and Option becomes Alt.
QtObject {
    id: actions

    required property VellportCommands commands
    signal openSettingsRequested
    signal aboutRequested

    readonly property Action about: Action {
        objectName: "aboutAction"
        text: qsTranslate("Vellport", "About Vellport")
        onTriggered: actions.aboutRequested()
    }
    readonly property Action checkForUpdates: Action {
        objectName: "checkForUpdatesAction"
        text: actions.commands.checkForUpdatesTitle
        enabled: !actions.commands.isCheckingForUpdates
        onTriggered: actions.commands.checkForUpdates()
    }
    readonly property Action settings: Action {
        objectName: "settingsAction"
        text: qsTranslate("Vellport", "Settings…")
        shortcut: "Ctrl+,"
        onTriggered: actions.openSettingsRequested()
    }
    readonly property Action quit: Action {
        objectName: "quitAction"
        text: qsTranslate("Vellport", "Quit Vellport")
        shortcut: "Ctrl+Q"
        onTriggered: Qt.quit()
    }
    readonly property Action newMacApp: Action {
        objectName: "newMacAppAction"
        text: qsTranslate("Vellport", "New Mac App...")
        shortcut: "Ctrl+N"
        onTriggered: actions.commands.newMacApp()
    }
    readonly property Action toggleAppsSidebar: Action {
        objectName: "toggleAppsSidebarAction"
        text: qsTranslate("Vellport", "Toggle Apps Sidebar")
        shortcut: "Ctrl+Alt+S"
        onTriggered: actions.commands.toggleAppsSidebar()
    }
    readonly property Action toggleReleaseLogs: Action {
        objectName: "toggleReleaseLogsAction"
        text: qsTranslate("Vellport", "Toggle Release Logs")
        shortcut: "Ctrl+T"
        onTriggered: actions.commands.toggleReleaseLogs()
    }
    readonly property Action toggleReleaseInspector: Action {
        objectName: "toggleReleaseInspectorAction"
        text: qsTranslate("Vellport", "Toggle Release Inspector")
        shortcut: "Ctrl+0"
        onTriggered: actions.commands.toggleReleaseInspector()
    }
    readonly property Action shipActiveRelease: Action {
        objectName: "shipActiveReleaseAction"
        text: qsTranslate("Vellport", "Ship Active Release")
        shortcut: "Ctrl+R"
        enabled: actions.commands.canShipActiveRelease
        onTriggered: actions.commands.shipActiveRelease()
    }
    // Bound only while a release runs, so the key does nothing otherwise.
    readonly property Action stopActiveBuild: Action {
        objectName: "stopActiveBuildAction"
        text: qsTranslate("Vellport", "Stop Active Build")
        shortcut: "Ctrl+."
        enabled: actions.commands.showsStopActiveBuild
        onTriggered: actions.commands.stopActiveBuild()
    }
    readonly property Action setUpDeveloperID: Action {
        objectName: "setUpDeveloperIDAction"
        text: qsTranslate("Vellport", "Set Up Developer ID in Xcode…")
        onTriggered: actions.commands.setUpDeveloperID()
    }
}
