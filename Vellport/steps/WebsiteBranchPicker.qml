pragma ComponentBehavior: Bound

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

    leftPadding: 8
    rightPadding: 24
    topPadding: 4
    bottomPadding: 4

    contentItem: StudioText {
        text: picker.displayText
        textStyle: "subheadline"
        color: picker.enabled ? StudioDesignTokens.primary : StudioDesignTokens.secondary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: StudioSymbol {
        x: picker.width - width - 8
        y: (picker.height - height) / 2
        name: "chevron.up.chevron.down"
        size: StudioDesignTokens.captionSize
        color: picker.enabled ? StudioDesignTokens.secondary : StudioDesignTokens.secondaryAt(0.5)
    }
    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 24
        radius: 5
        color: picker.pressed ? StudioDesignTokens.secondaryAt(0.12) : StudioDesignTokens.surfaceCard
        border.width: 1
        border.color: StudioDesignTokens.borderRegular
        opacity: picker.enabled ? 1 : 0.6
    }
    StudioFocusRing {
        shown: picker.visualFocus
        radius: 5
    }
    delegate: ItemDelegate {
        id: choice
        required property var modelData
        required property int index
        width: picker.width
        highlighted: picker.highlightedIndex === choice.index
        contentItem: StudioText {
            text: choice.modelData.title
            textStyle: "subheadline"
            color: choice.highlighted ? "white" : StudioDesignTokens.primary
        }
        background: Rectangle {
            radius: 4
            color: choice.highlighted ? StudioDesignTokens.accent : "transparent"
        }
    }
    popup.background: Rectangle {
        radius: 6
        color: StudioDesignTokens.surfaceCard
        border.width: 1
        border.color: StudioDesignTokens.borderRegular
    }
}
