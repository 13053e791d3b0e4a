import QtQuick
import QtQuick.Controls
import Vellport.Shell

// The menu bar: the application menu (About, the update check right below it, Settings, Quit), File with
// "New Mac App...", View with the three panel toggles and the "Release" menu.
MenuBar {
    id: bar

    required property VellportActions actions

    Menu {
        objectName: "applicationMenu"
        title: qsTranslate("Vellport", "Vellport")
        MenuItem {
            action: bar.actions.about
        }
        MenuItem {
            action: bar.actions.checkForUpdates
        }
        MenuSeparator {}
        MenuItem {
            action: bar.actions.settings
        }
        MenuSeparator {}
        MenuItem {
            action: bar.actions.quit
        }
    }
    Menu {
        objectName: "fileMenu"
        title: qsTranslate("Vellport", "File")
        MenuItem {
            action: bar.actions.newMacApp
        }
    }
    Menu {
        objectName: "viewMenu"
        title: qsTranslate("Vellport", "View")
        MenuItem {
            action: bar.actions.toggleAppsSidebar
        }
        MenuItem {
            action: bar.actions.toggleReleaseLogs
        }
        MenuItem {
            action: bar.actions.toggleReleaseInspector
        }
    }
    Menu {
        objectName: "releaseMenu"
        title: qsTranslate("Vellport", "Release")
        MenuItem {
            action: bar.actions.shipActiveRelease
        }
        MenuItem {
            action: bar.actions.stopActiveBuild
            visible: bar.actions.stopActiveBuild.enabled
            height: visible ? implicitHeight : 0
        }
        MenuSeparator {}
        MenuItem {
            action: bar.actions.setUpDeveloperID
        }
    }
}
