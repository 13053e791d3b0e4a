import QtQuick
import Vellport.Canvas
import Vellport.Guides

// The Developer ID guide as a sheet of the main window: its content over the sheet's own model, which the
// window makes for each presentation. It never scans the keychain; "Float Over Xcode" swaps it for the panel.
Item {
    id: sheet

    property XcodeGuideViewModel viewModel: null

    implicitWidth: 500
    implicitHeight: 560

    // A Loader cannot create a bound component in Qt 6.4, so this one reaches the sheet's id unbound.
    // qmllint disable unqualified
    Loader {
        active: sheet.viewModel !== null
        sourceComponent: XcodeGuideContent {
            viewModel: sheet.viewModel
            registersReturnKey: sheet.visible
            cornerRadius: StudioDesignTokens.radiusSheet
        }
    }
    // qmllint enable unqualified
}
