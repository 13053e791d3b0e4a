import QtQuick
import QtQuick.Controls
import Vellport.Shell

// The settings window. Its view is made each time the window opens, so it starts on the General tab with the
// certificate list collapsed and a signing model of its own.
ShellWindow {
    id: window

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

    Loader {
        id: content
        objectName: "settingsContent"
        anchors.fill: parent
        active: window.isOpen
        sourceComponent: SettingsView {
            profileStore: VellportApp.profileStore
            notifications: VellportApp.releaseNotifications
            monitoring: VellportApp.monitoring
        }
    }
}
