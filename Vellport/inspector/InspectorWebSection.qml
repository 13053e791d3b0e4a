import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps
import Vellport.Inspector

// "Website Download Page": without a website repository a release publishes to (linked, or found in the app's
// output folder), an orange callout to choose a folder or create a repository; with one, its folder and where it
// comes from, its publishing branch, how far the newest published release has got (with a
// check), changing the folder, opening the live site, the details of the local checkout and the advanced website
// settings in place.
InspectorSectionCard {
    id: section

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel

    property bool showingAdvancedSettings: false
    property bool showingDetails: false

    signal selectWebsiteFolder
    signal createRepository

    header: webModel.header

    InspectorWebModel {
        id: webModel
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

                // MARK: Not linked
                StudioCard {
                    objectName: "websiteCallout"
                    Layout.fillWidth: true
                    visible: !webModel.isLinked
                    variant: "callout"
                    calloutColor: StudioDesignTokens.orange
                    paddingPreset: "compact"

                    ColumnLayout {
                        width: parent.width
                        spacing: 8

                        StudioText {
                            objectName: "websiteCalloutTitle"
                            Layout.fillWidth: true
                            text: webModel.notLinkedTitle
                            textStyle: "caption"
                            font.weight: Font.Bold
                            wrapMode: Text.WordWrap
                        }
                        // What to do next, in the primary colour: secondary caption text is too faint on the
                        // orange callout.
                        StudioText {
                            objectName: "websiteCalloutMessage"
                            Layout.fillWidth: true
                            text: webModel.notLinkedMessage
                            textStyle: "caption"
                            color: StudioDesignTokens.primary
                            wrapMode: Text.WordWrap
                        }
                        StudioButton {
                            objectName: "chooseWebsiteFolderButton"
                            controlSize: "small"
                            text: qsTranslate("Vellport", "Choose Existing Folder...")
                            onClicked: section.selectWebsiteFolder()
                        }
                        StudioButton {
                            objectName: "createWebsiteRepoButton"
                            controlSize: "small"
                            buttonStyle: "prominent"
                            tint: StudioDesignTokens.accent
                            text: qsTranslate("Vellport", "Create New Repo...")
                            onClicked: section.createRepository()
                        }
                    }
                }

                // MARK: Linked
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: webModel.isLinked
                    spacing: 12

                    StudioText {
                        objectName: "websiteFolderName"
                        Layout.fillWidth: true
                        text: webModel.folderName
                        font.family: StudioDesignTokens.monospaceFamily
                        font.pixelSize: StudioDesignTokens.subheadlineSize
                        font.weight: Font.DemiBold
                        elide: Text.ElideMiddle
                    }
                    RowLayout {
                        readonly property bool refused: webModel.linkProblem.length > 0
                        Layout.fillWidth: true
                        spacing: 4
                        StudioSymbol {
                            // Beside the first line of a sentence that wraps.
                            Layout.alignment: parent.refused ? Qt.AlignTop : Qt.AlignVCenter
                            implicitWidth: StudioDesignTokens.captionSize
                            implicitHeight: StudioDesignTokens.captionSize
                            name: webModel.linkSymbol
                            size: StudioDesignTokens.captionSize
                            color: parent.refused ? StudioDesignTokens.orange : StudioDesignTokens.secondary
                        }
                        StudioText {
                            objectName: "websiteLinkLine"
                            Layout.fillWidth: true
                            text: webModel.linkLine
                            textStyle: "caption"
                            color: parent.refused ? StudioDesignTokens.orange : StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                    StudioText {
                        objectName: "publishingBranchLine"
                        Layout.fillWidth: true
                        visible: webModel.commitsAndPushes
                        text: qsTranslate("Vellport", "Publishes from %1").arg(webModel.publishingBranch)
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        elide: Text.ElideRight
                    }

                    RowLayout {
                        id: publication
                        objectName: "publicationRow"
                        readonly property var row: webModel.publicationRow
                        readonly property color tone: StudioDesignTokens.colorForRole(row.tone ? row.tone.role : "")
                        Layout.fillWidth: true
                        visible: webModel.hasPublicationRow
                        spacing: 6

                        StudioSymbol {
                            implicitWidth: StudioDesignTokens.captionSize
                            implicitHeight: StudioDesignTokens.captionSize
                            name: publication.row.symbol ?? ""
                            size: StudioDesignTokens.captionSize
                            color: publication.tone
                        }
                        StudioText {
                            objectName: "publicationText"
                            Layout.fillWidth: true
                            text: publication.row.text ?? ""
                            textStyle: "caption"
                            color: publication.tone
                            wrapMode: Text.WordWrap
                        }
                        StudioSpinner {
                            objectName: "publicationSpinner"
                            visible: publication.row.offersCheck === true && webModel.isCheckingPublication
                            implicitWidth: 12
                            implicitHeight: 12
                        }
                        StudioButton {
                            objectName: "checkNowButton"
                            visible: publication.row.offersCheck === true && !webModel.isCheckingPublication
                            controlSize: "small"
                            text: qsTranslate("Vellport", "Check now")
                            onClicked: webModel.checkNow()
                        }
                    }
                    // The push addresses that don't hold the release, or what GitHub holds of one that did not
                    // reach the website: what to do next, in the primary colour as the history says it (secondary
                    // caption text is too faint on the card in light mode).
                    StudioText {
                        objectName: "publicationDetail"
                        Layout.fillWidth: true
                        visible: webModel.hasPublicationRow && text !== ""
                        text: publication.row.detail ?? ""
                        textStyle: "caption"
                        color: StudioDesignTokens.primary
                        wrapMode: Text.WordWrap
                    }

                    RowLayout {
                        spacing: 6
                        StudioButton {
                            objectName: "changeWebsiteFolderButton"
                            controlSize: "small"
                            text: qsTranslate("Vellport", "Change...")
                            onClicked: section.selectWebsiteFolder()
                        }
                        StudioButton {
                            id: openSite
                            objectName: "openSiteButton"
                            visible: webModel.canOpenSite
                            controlSize: "small"
                            text: qsTranslate("Vellport", "Open Site")
                            onClicked: webModel.openSite()
                            contentItem: OpenSiteLinkLabel {
                                textStyle: openSite.textStyle
                                color: openSite.labelColor
                            }
                        }
                    }

                    StudioDisclosureGroup {
                        objectName: "websiteDetails"
                        Layout.fillWidth: true
                        title: qsTranslate("Vellport", "Details")
                        textStyle: "caption"
                        contentTopPadding: 8
                        contentSpacing: 8
                        expanded: section.showingDetails
                        onExpandedChanged: section.showingDetails = expanded

                        TextEdit {
                            Layout.fillWidth: true
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.WrapAnywhere
                            text: webModel.detailsPath
                            font.family: StudioDesignTokens.fontFamily
                            font.pixelSize: StudioDesignTokens.captionSize
                            color: StudioDesignTokens.secondary
                            selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                        }
                        StudioText {
                            Layout.fillWidth: true
                            visible: webModel.commitsAndPushes
                            text: qsTranslate("Vellport", "Only release files are published; other local website edits stay out.")
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                        StudioText {
                            objectName: "localCheckoutLine"
                            Layout.fillWidth: true
                            visible: webModel.localCheckoutLine.length > 0
                            text: webModel.localCheckoutLine
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                        RowLayout {
                            spacing: 12
                            StudioButton {
                                objectName: "showWebsiteInFinderButton"
                                textStyle: "caption2"
                                controlSize: "small"
                                symbol: "folder"
                                text: qsTranslate("Vellport", "Show in Finder")
                                onClicked: webModel.showInFinder()
                            }
                            StudioButton {
                                objectName: "refreshWebsiteStatusButton"
                                visible: webModel.commitsAndPushes
                                textStyle: "caption2"
                                controlSize: "small"
                                symbol: "arrow.clockwise"
                                text: qsTranslate("Vellport", "Refresh status")
                                onClicked: webModel.refreshStatus()
                            }
                        }
                    }

                    StudioDisclosureGroup {
                        objectName: "websiteAdvancedSettings"
                        Layout.fillWidth: true
                        title: qsTranslate("Vellport", "Advanced settings")
                        textStyle: "caption"
                        contentTopPadding: 8
                        expanded: section.showingAdvancedSettings
                        onExpandedChanged: section.showingAdvancedSettings = expanded

                        StudioViewLoader {
                            objectName: "websiteAdvancedSettingsView"
                            Layout.fillWidth: true
                            Layout.preferredHeight: implicitHeight
                            viewName: "InspectorWebsiteAdvancedSettingsView"
                            inputs: ({
                                    "profileStore": section.profileStore,
                                    "profileID": section.profileID,
                                    "viewModel": section.viewModel
                                })
                        }
                    }
                }
            }
        }
    }
}
