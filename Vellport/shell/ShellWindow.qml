import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Shell

// A window of the program whose controls follow the system palette, light or dark, as the desktop sets it, with
// the studio's tool tips, and where a click outside the text field being edited ends the editing.
ApplicationWindow {
    id: shellWindow

    // Read by the alert presenter: an alert over an open sheet runs as a dialog of its own.
    property bool showsSheet: false
    // Read where the program brings its main window forward (a notification's click, the guides' closing).
    property bool isMainWindow: false

    readonly property SystemPalette activeColors: SystemPalette {
        colorGroup: SystemPalette.Active
    }
    readonly property SystemPalette disabledColors: SystemPalette {
        colorGroup: SystemPalette.Disabled
    }

    palette.window: activeColors.window
    palette.windowText: activeColors.windowText
    palette.base: activeColors.base
    palette.alternateBase: activeColors.alternateBase
    palette.text: activeColors.text
    palette.button: activeColors.button
    palette.buttonText: activeColors.buttonText
    palette.highlight: activeColors.highlight
    palette.highlightedText: activeColors.highlightedText
    palette.light: activeColors.light
    palette.midlight: activeColors.midlight
    palette.mid: activeColors.mid
    palette.dark: activeColors.dark
    palette.shadow: activeColors.shadow
    palette.placeholderText: activeColors.placeholderText
    palette.disabled.windowText: disabledColors.windowText
    palette.disabled.text: disabledColors.text
    palette.disabled.buttonText: disabledColors.buttonText

    TextEditingFocus {
        window: shellWindow
    }
    StudioToolTipStyle {}
}
