import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A menu in the design's hand (menu bar menus, context menus, pop-up pickers): a rounded surface as wide as its
// widest item, whose items are StudioMenuItems (with their shortcuts) and StudioMenuSeparators.
Menu {
    id: menu

    // Every item counts, also one hidden until a release runs, so the menu keeps its width.
    readonly property real widestItem: {
        let widest = 0
        for (let index = 0; index < count; ++index) {
            const entry = itemAt(index)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    implicitWidth: Math.max(140, widestItem + leftPadding + rightPadding)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    padding: 5
    margins: 6
    overlap: 2
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: StudioDesignTokens.bodySize

    delegate: StudioMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: menu.Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.Window.window.height : false
        clip: true
        currentIndex: menu.currentIndex
        boundsBehavior: Flickable.StopAtBounds
    }

    background: StudioSheetSurface {
        implicitWidth: 140
        radius: StudioDesignTokens.radiusMenu
        color: StudioDesignTokens.surfaceMenu
        shadowBlur: 14
        shadowOffset: 4
    }

    Overlay.modal: Item {}
    Overlay.modeless: Item {}
}
