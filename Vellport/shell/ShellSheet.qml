import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A sheet of the main window: modal, centred over the window, shown while `shown` holds; Escape closes it (unless
// the content answers it) and `closed` lets the holder clear its flag.
Popup {
    id: sheet

    property bool shown: false
    // False where the content answers Escape with its own cancel action.
    property bool closesOnEscape: true

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    closePolicy: closesOnEscape ? Popup.CloseOnEscape : Popup.NoAutoClose

    onShownChanged: shown ? open() : close()
    Component.onCompleted: {
        if (shown)
            open()
    }

    background: Rectangle {
        color: StudioDesignTokens.surfaceCanvasBackground
        radius: 10
        border.width: StudioDesignTokens.borderWidth
        border.color: StudioDesignTokens.borderRegular
    }
}
