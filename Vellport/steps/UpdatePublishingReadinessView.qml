import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// Whether the app's updates can reach its users: "Update feed checked at release review" in the secondary colour
// when it publishes to a website folder with a feed, else in orange what refuses its address or what to set up, each
// with its explanation. It changes nothing.
ColumnLayout {
    id: readinessView

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel

    spacing: 6

    UpdatePublishingReadinessModel {
        id: readinessModel
        profileStore: readinessView.profileStore
        profileID: readinessView.profileID
        viewModel: readinessView.viewModel
    }

    readonly property color tone: StudioDesignTokens.colorForRole(readinessModel.readiness.color)

    RowLayout {
        spacing: 6
        StudioSymbol {
            name: readinessModel.readiness.symbol
            size: StudioDesignTokens.subheadlineSize
            color: readinessView.tone
        }
        StudioText {
            objectName: "readinessLabel"
            text: readinessModel.readiness.label
            textStyle: "subheadline"
            font.weight: Font.DemiBold
            color: readinessView.tone
        }
    }
    StudioText {
        Layout.fillWidth: true
        text: readinessModel.readiness.text
        textStyle: "caption"
        color: readinessView.tone
        wrapMode: Text.WordWrap
    }
}
