import QtQuick
import QtQuick.Controls
import Vellport.Shell

// The settings window. Its view is made each time the window opens, so it starts on the General tab with the
// certificate list collapsed; it shows the main window's signing model, so both windows say the same of the app's
// certificate and notary credentials.
ShellWindow {
    id: settingsWindow

    objectName: "settingsWindow"
    title: qsTranslate("Vellport", "Vellport Settings")
    width: 640
    height: 620
    minimumWidth: 600
    minimumHeight: 560
    visible: false

    // The view exists while the window is open.
    property bool isOpen: false
    readonly property Item view: content.item as Item

    function present() {
        isOpen = true
        if (!visible)
            show()
        raise()
        requestActivate()
    }

    onVisibleChanged: {
        if (!visible)
            isOpen = false
    }

    // The window has no close control of its own: Ctrl+W closes it, and so does Escape unless something inside
    // (a sheet, a menu) takes the key first.
    Shortcut {
        sequences: ["Ctrl+W"]
        onActivated: settingsWindow.close()
    }
    WindowEscapeCloser {
        window: settingsWindow
    }

    Loader {
        id: content
        objectName: "settingsContent"
        anchors.fill: parent
        active: settingsWindow.isOpen
        sourceComponent: SettingsView {
            profileStore: VellportApp.profileStore
            notifications: VellportApp.releaseNotifications
            monitoring: VellportApp.monitoring
            signing: VellportApp.studioSigning
        }
    }
}
