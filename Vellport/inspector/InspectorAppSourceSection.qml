import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Inspector

// "App Build Source": what a release of the app builds, a committed branch at its commit or the current files
// with their uncommitted changes, chosen with the shared source picker; the app's own icon in the header. The
// app's git state is read when the card is first shown and again when its project path changes; after a read git
// gave no answer to, the card says why and offers to read again.
InspectorSectionCard {
    id: section

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel

    header: sourceModel.header

    InspectorAppSourceModel {
        id: sourceModel
        profileStore: section.profileStore
        profileID: section.profileID
        viewModel: section.viewModel
    }

    // The body exists only while the card is open. A Loader cannot create a bound component in Qt 6.4, so the
    // body reaches the card's ids unbound.
    // qmllint disable unqualified
    Loader {
        Layout.fillWidth: true
        active: section.isExpanded
        visible: active
        sourceComponent: Component {
            ColumnLayout {
                spacing: 10

                // The shared source picker of the build step.
                StudioViewLoader {
                    id: picker
                    objectName: "appSourcePicker"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    visible: sourceModel.hasStatus && loadsView
                    viewName: "AppSourceSelectionPicker"
                    inputs: ({
                            "source": sourceModel.source,
                            "branches": sourceModel.branches,
                            "selection": sourceModel.selection,
                            "compact": true,
                            "guidesBuildSource": false,
                            "refresh": () => sourceModel.refreshSource()
                        })

                    Item {}
                }
                Connections {
                    target: picker.loadedView
                    ignoreUnknownSignals: true
                    function onSelectionChange(chosen) {
                        sourceModel.applySourceSelection(chosen)
                    }
                }
                StudioText {
                    objectName: "appSourceSentence"
                    Layout.fillWidth: true
                    text: sourceModel.sentence
                    textStyle: sourceModel.hasStatus ? "caption2" : "caption"
                    color: StudioDesignTokens.colorForRole(sourceModel.sentenceColor)
                    wrapMode: Text.WordWrap
                }
                // A read git gave no answer to: the picker and its refresh are gone with the status, this reads again.
                StudioButton {
                    objectName: "appSourceReadAgain"
                    visible: sourceModel.offersReadAgain
                    enabled: !sourceModel.isReading
                    controlSize: "small"
                    symbol: "arrow.clockwise"
                    busy: sourceModel.isReading
                    text: qsTranslate("Vellport", "Read Again")
                    onClicked: sourceModel.refreshSource()
                }
            }
        }
    }
}
