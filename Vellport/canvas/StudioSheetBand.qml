import QtQuick
import Vellport.Canvas

// A band that runs across a sheet from edge to edge at its top or its bottom, such as a header or a footer: filled,
// with the sheet's rounded corners on the edge it lies on and square corners where it meets the rest of the sheet.
// A plain rectangle there would fill the sheet's corners past its rounded outline.
Rectangle {
    id: band

    // Qt.TopEdge or Qt.BottomEdge: the sheet's edge the band lies on.
    property int edge: Qt.TopEdge

    radius: StudioDesignTokens.radiusSheet
    color: StudioDesignTokens.surfaceCard

    // Squares the corners away from the sheet's edge.
    Rectangle {
        objectName: "sheetBandSquareCorners"
        width: parent.width
        height: Math.min(band.radius, parent.height)
        y: band.edge === Qt.TopEdge ? parent.height - height : 0
        color: band.color
    }
}
