import QtQuick
import QtQuick.Templates as T
import Vellport.Canvas

// The program's look on an open panel that Qt Quick draws itself, where the desktop offers no file chooser of its
// own; StudioOpenPanels puts it on each such panel once. The panel stands on the sheet surface (rounded, lifted
// by its shadow) over the window dimmed and closed to clicks as under the program's sheets, above any sheet the
// window shows. Its path bar is a field whose symbols, the up arrow and the triangles between the folders, are
// drawn in label colours, so that they read in either appearance.
QtObject {
    id: look

    required property T.Popup panel
    // The panel's path bar (the folders of its path between triangles) and the up button at its start.
    required property T.Control pathBar
    required property T.AbstractButton upButton

    readonly property color pathBarFill: StudioDesignTokens.surfaceField
    readonly property color pathBarBorder: StudioDesignTokens.borderStrong
    readonly property color separatorColour: StudioDesignTokens.secondary
    readonly property color upArrowColour: StudioDesignTokens.primary

    readonly property Item surface: StudioSheetSurface {}
    // Laid in the window's overlay, beside the panel.
    readonly property Item dimmer: Rectangle {
        objectName: "openPanelDimmer"
        parent: look.surface.parent ? look.surface.parent.parent : null
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: look.panel.z - 0.5
        visible: look.panel.visible
        color: StudioDesignTokens.sheetDim
    }

    function dressPathBar() {
        pathBar.palette.light = pathBarFill
        pathBar.palette.mid = pathBarBorder
        pathBar.palette.dark = separatorColour
        upButton.icon.color = upArrowColour
    }

    onPathBarFillChanged: dressPathBar()
    onPathBarBorderChanged: dressPathBar()
    onSeparatorColourChanged: dressPathBar()
    onUpArrowColourChanged: dressPathBar()

    Component.onCompleted: {
        // Above the sheets of the window, so that they are dimmed with it; like a sheet, it takes every click of
        // the window while it shows, and only Escape or its buttons close it. The dim is this one only.
        panel.z = 1
        panel.dim = false
        panel.modal = true
        panel.closePolicy = T.Popup.CloseOnEscape
        // The panel keeps the size its own background gave it.
        if (panel.background) {
            surface.implicitWidth = panel.background.implicitWidth
            surface.implicitHeight = panel.background.implicitHeight
        }
        panel.background = surface
        dressPathBar()
    }
}
