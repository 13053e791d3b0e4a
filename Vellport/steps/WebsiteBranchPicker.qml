import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// The publishing branch menu (WebsiteBranchPickerModel): the branches on the website repository's origin, and the
// app's branch marked " (not confirmed on origin)" when origin does not list it; disabled while origin lists
// none. A choice is stored as the app's publishing branch, which drops the app's held website status.
ComboBox {
    id: picker

    property ProfileStore profileStore
    property StudioViewModel viewModel
    property string profileID

    WebsiteBranchPickerModel {
        id: branches
        profileStore: picker.profileStore
        profileID: picker.profileID
        viewModel: picker.viewModel
    }

    model: branches.choices
    textRole: "title"
    valueRole: "name"
    currentIndex: branches.selectedIndex
    enabled: branches.isEnabled
    font.family: StudioDesignTokens.fontFamily
    font.pixelSize: StudioDesignTokens.subheadlineSize
    Accessible.name: qsTranslate("Vellport", "Publishing branch")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTranslate("Vellport", "Choose a branch on origin to publish to the live site")

    onActivated: index => branches.choose(index)
}
