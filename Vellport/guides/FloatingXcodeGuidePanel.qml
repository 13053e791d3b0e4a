import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The Developer ID guide floating above every other window. Its keys go to the controller: Escape finishes the
// guide, Return or Enter takes the primary action, Ctrl+comma opens Xcode's Settings.
Window {
    id: panel

    required property XcodeGuideViewModel viewModel

    signal escapePressed
    signal returnPressed
    signal commandCommaPressed

    objectName: "floatingXcodeGuidePanel"
    title: "Vellport \u2022 Developer ID Setup"
    flags: Qt.Window | Qt.WindowStaysOnTopHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: 500
    height: 560
    minimumWidth: 500
    maximumWidth: 500
    minimumHeight: 560
    maximumHeight: 560
    color: StudioDesignTokens.palette.window

    XcodeGuideContent {
        viewModel: panel.viewModel
        registersReturnKey: false
    }

    Shortcut {
        sequence: "Escape"
        onActivated: panel.escapePressed()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: panel.returnPressed()
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: panel.commandCommaPressed()
    }
}
