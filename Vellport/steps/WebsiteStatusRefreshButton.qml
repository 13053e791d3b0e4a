import QtQuick
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// "Refresh status" for the app's website repository; "Refreshing…", disabled, with its symbol turning once a
// second (unless motion is reduced) while a refresh of the app runs.
StudioButton {
    id: button

    property StudioViewModel viewModel
    property string profileID

    readonly property var state: {
        if (!viewModel)
            return ({ isRefreshing: false, title: "", symbol: "arrow.clockwise", accessibilityLabel: "" })
        viewModel.refreshingWebsiteProfileIDs
        return viewModel.websiteStatusRefreshButton(profileID)
    }

    buttonStyle: "bordered"
    text: state.title
    enabled: !state.isRefreshing
    Accessible.name: state.accessibilityLabel
    onClicked: {
        if (viewModel)
            viewModel.requestWebsiteStatusRefresh(profileID)
    }

    // The symbol (the content's first item) turns while a refresh runs; the content holds no ids, as a control's
    // content item is created late.
    RotationAnimator {
        target: button.contentItem ? button.contentItem.children[0] : null
        running: button.state.isRefreshing && !StudioDesignTokens.reduceMotion
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        onStopped: {
            if (button.contentItem)
                button.contentItem.children[0].rotation = 0
        }
    }

    contentItem: Row {
        spacing: 6
        StudioSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: button.state.symbol
            size: StudioDesignTokens.sizeOf(button.textStyle)
            color: button.labelColor
        }
        StudioText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textStyle: button.textStyle
            font.weight: button.fontWeight
            color: button.labelColor
        }
    }
}
