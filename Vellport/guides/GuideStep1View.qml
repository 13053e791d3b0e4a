import QtQuick
import Vellport.Guides

// Step 1 of the Developer ID guide: open Xcode's own Settings.
GuideStepFrame {
    property XcodeGuideViewModel viewModel

    step: 1

    XcodeMenuBarSchematic {
        width: parent.width
    }
}
