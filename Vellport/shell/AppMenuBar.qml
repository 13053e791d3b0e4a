pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Shell

// The menu bar: the application menu (About, the update check right below it, Settings, Quit), File with
// "New Mac App...", View with the three panel toggles and the "Release" menu. Every item shows its shortcut, and
// each menu is as wide as its widest item.
MenuBar {
    id: bar

    required property VellportActions actions

    spacing: 2
    leftPadding: 6
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: StudioDesignTokens.bodySize

    delegate: MenuBarItem {
        id: title

        // Marked while its menu is open: the bar keeps an item highlighted after Escape closed its menu.
        readonly property bool marked: title.down || (title.menu !== null && title.menu.visible)

        hoverEnabled: true
        padding: 0
        leftPadding: 8
        rightPadding: 8
        topPadding: 3
        bottomPadding: 3

        contentItem: StudioText {
            text: title.text
            color: title.marked ? "white" : StudioDesignTokens.primary
        }
        background: Rectangle {
            implicitHeight: 22
            radius: StudioDesignTokens.radiusXSmall
            color: title.marked ? StudioDesignTokens.accent : title.hovered ? StudioDesignTokens.secondaryAt(0.12) : "transparent"
        }
    }

    background: Rectangle {
        implicitHeight: 28
        color: StudioDesignTokens.surfaceWindow

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: StudioDesignTokens.borderSubtle
        }
    }

    StudioMenu {
        objectName: "applicationMenu"
        title: qsTranslate("Vellport", "Vellport")
        StudioMenuItem {
            action: bar.actions.about
        }
        StudioMenuItem {
            action: bar.actions.checkForUpdates
        }
        StudioMenuSeparator {}
        StudioMenuItem {
            action: bar.actions.settings
        }
        StudioMenuSeparator {}
        StudioMenuItem {
            action: bar.actions.quit
        }
    }
    StudioMenu {
        objectName: "fileMenu"
        title: qsTranslate("Vellport", "File")
        StudioMenuItem {
            action: bar.actions.newMacApp
        }
    }
    StudioMenu {
        objectName: "viewMenu"
        title: qsTranslate("Vellport", "View")
        StudioMenuItem {
            action: bar.actions.toggleAppsSidebar
        }
        StudioMenuItem {
            action: bar.actions.toggleReleaseLogs
        }
        StudioMenuItem {
            action: bar.actions.toggleReleaseInspector
        }
    }
    StudioMenu {
        objectName: "releaseMenu"
        title: qsTranslate("Vellport", "Release")
        StudioMenuItem {
            action: bar.actions.shipActiveRelease
        }
        StudioMenuItem {
            action: bar.actions.stopActiveBuild
            shown: bar.actions.stopActiveBuild.enabled
        }
        StudioMenuSeparator {}
        StudioMenuItem {
            action: bar.actions.setUpDeveloperID
        }
    }
}
