import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A modal sheet of a window, on the studio's sheet surface over the dimmed window. It hangs from a fixed place
// just below the window's toolbar (the top of its content; a window without one, its top edge) and grows downward,
// as a Mac sheet does: a sheet whose content changes height keeps its top edge instead of moving as a centred one
// would. Across, it stands in the middle. Only a sheet too tall for the room below its place moves up, as far as it
// must to stay inside the window. Both places fall on whole points, so its edges and text stay sharp.
Popup {
    id: sheet

    // The top of the window's content: an application window lays its menu bar and toolbar out above it.
    readonly property real hangingTop: (ApplicationWindow.contentItem ? ApplicationWindow.contentItem.y : 0)
                                       + StudioDesignTokens.sheetTopGap

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: Math.round(hangingTop)
    modal: true
    focus: true
    padding: 0
    margins: StudioDesignTokens.sheetTopGap

    background: StudioSheetSurface {}

    Overlay.modal: Rectangle {
        color: StudioDesignTokens.sheetDim
    }
}
