import QtQuick
import Vellport.Canvas

// The surface of every sheet, alert and popover of the program: the window background on a rounded rectangle with
// a hairline border, lifted from the dimmed window behind it by a soft shadow. Fill a popup's background with it.
Item {
    id: surface

    property real radius: StudioDesignTokens.radiusSheet
    property color color: StudioDesignTokens.surfaceSheet
    // Menus and tool tips sit closer to the window: a smaller, tighter shadow.
    property real shadowBlur: 24
    property real shadowOffset: 10
    // Off where the holder draws a border of its own.
    property bool drawsBorder: true

    implicitWidth: 40
    implicitHeight: 40

    StudioShadow {
        radius: surface.radius
        blur: surface.shadowBlur
        offsetY: surface.shadowOffset
        color: StudioDesignTokens.shadow
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: surface.color
    }
    // Over the holder's content (a popup stacks its background under it), so a band of the content that runs to
    // the edge, like a sheet's header or footer, does not hide the border.
    Rectangle {
        objectName: "sheetSurfaceBorder"
        parent: surface.parent
        z: 1
        x: surface.x
        y: surface.y
        width: surface.width
        height: surface.height
        visible: surface.drawsBorder && surface.visible
        radius: surface.radius
        color: "transparent"
        border.width: StudioDesignTokens.borderWidth
        border.color: StudioDesignTokens.borderStrong
    }
}
