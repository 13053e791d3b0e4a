import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A monospaced text field of an inspector card that saves on every keystroke: it reports each edit and shows what
// the app stores, except when that is its own edit coming back (the same text, or the same text trimmed for a
// field that stores it trimmed), so the caret stays where the user is typing.
TextField {
    id: field

    // What the app stores for this field.
    property string storedText
    // The field stores its text without surrounding white space.
    property bool trims: false

    signal edited(string text)

    color: StudioDesignTokens.primary
    placeholderTextColor: StudioDesignTokens.secondaryAt(0.85)
    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
    selectedTextColor: StudioDesignTokens.primary
    selectByMouse: true
    leftPadding: 7
    rightPadding: 7
    topPadding: 4
    bottomPadding: 4
    font.family: StudioDesignTokens.monospaceFamily
    font.pixelSize: StudioDesignTokens.captionSize

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 24
        radius: 5
        color: StudioDesignTokens.surfaceCard
        border.width: 1
        border.color: StudioDesignTokens.borderRegular
    }
    StudioFocusRing {
        shown: field.activeFocus
        radius: 5
    }

    function showStored() {
        if (storedText !== (trims ? text.trim() : text))
            text = storedText
    }

    onStoredTextChanged: showStored()
    Component.onCompleted: showStored()
    onTextEdited: field.edited(text)
}
