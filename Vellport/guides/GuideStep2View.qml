import QtQuick
import Vellport.Guides

// Step 2 of the Developer ID guide: Apple Accounts and the account's row.
GuideStepFrame {
    property XcodeGuideViewModel viewModel

    step: 2

    XcodeAccountsSidebarSchematic {
        width: parent.width
    }
}
