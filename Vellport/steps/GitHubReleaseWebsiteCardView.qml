pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The website download page card of the hosting step (GitHubReleaseWebsiteCardModel): without a usable folder the
// ways to get one; with one the publishing branch, the version about to ship, the last publication, the notices
// and the publishing details with the advanced website settings. It never saves the profile itself.
Item {
    id: card

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel
    property bool isWebDeployConfigured: false
    property var selectWebsiteFolder: function () {}
    // The onboarding guide's current action; -1 for none.
    property int guideAction: -1
    // The control a move to the step asked for (the router's focusedControl); empty for none.
    property string focusedControl

    // "Create Website…": asks for the create-website-repository sheet.
    signal createRepository

    readonly property GitHubReleaseWebsiteCardModel model: cardModel

    implicitHeight: guideAction1.implicitHeight
    implicitWidth: guideAction1.implicitWidth

    GitHubReleaseWebsiteCardModel {
        id: cardModel
        profileStore: card.profileStore
        profileID: card.profileID
        viewModel: card.viewModel
        isWebDeployConfigured: card.isWebDeployConfigured
        guideAction: card.guideAction
        focusedControl: card.focusedControl
    }

    Component.onCompleted: cardModel.appear()
    Component.onDestruction: cardModel.disappear()

    // The guide's actions 1 and 2 point at the whole card until a folder is linked, then into the details.
    Item {
        id: guideAction1
        objectName: card.isWebDeployConfigured ? "" : "guide-action-6-1"
        OnboardingTarget.stage: OnboardingStage.Distribute
        OnboardingTarget.targetIndexes: [1]
        OnboardingTarget.enabled: !card.isWebDeployConfigured
        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: surface.implicitHeight
        implicitWidth: surface.implicitWidth

        StudioCard {
            id: surface
            objectName: card.isWebDeployConfigured ? "" : "guide-action-6-2"
            OnboardingTarget.stage: OnboardingStage.Distribute
            OnboardingTarget.targetIndexes: [2]
            OnboardingTarget.enabled: !card.isWebDeployConfigured
            anchors.left: parent.left
            anchors.right: parent.right
            variant: "primary"
            paddingPreset: "spacious"

            ColumnLayout {
                width: parent.width
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    StudioSymbol {
                        name: "globe"
                        size: StudioDesignTokens.headlineSize
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        Layout.fillWidth: true
                        text: qsTranslate("Vellport", "Website download page")
                        textStyle: "headline"
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }

                // Not linked.
                ColumnLayout {
                    objectName: "websiteNotLinked"
                    Layout.fillWidth: true
                    visible: !card.isWebDeployConfigured
                    spacing: 12

                    StudioText {
                        Layout.fillWidth: true
                        text: cardModel.notLinkedMessage
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                    RowLayout {
                        spacing: 8
                        StudioButton {
                            objectName: "chooseWebsiteFolderButton"
                            buttonStyle: "bordered"
                            symbol: "folder"
                            text: cardModel.chooseFolderTitle
                            onClicked: card.selectWebsiteFolder.call(card)
                        }
                        StudioButton {
                            objectName: "createWebsiteButton"
                            buttonStyle: "prominent"
                            tint: StudioDesignTokens.accent
                            symbol: "plus"
                            text: qsTranslate("Vellport", "Create Website…")
                            onClicked: card.createRepository()
                        }
                    }
                }

                // Linked.
                ColumnLayout {
                    objectName: "websiteLinked"
                    Layout.fillWidth: true
                    visible: card.isWebDeployConfigured
                    spacing: 14

                    StudioText {
                        objectName: "foundFolderLine"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: cardModel.foundFolderLine
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                    StudioText {
                        objectName: "branchLine"
                        Layout.fillWidth: true
                        text: cardModel.branchLine
                        textStyle: "subheadline"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                    StudioText {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: cardModel.pushedContentLine
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                    }
                    RowLayout {
                        spacing: 6
                        StudioText {
                            text: qsTranslate("Vellport", "Target version")
                            textStyle: "subheadline"
                            color: StudioDesignTokens.secondary
                        }
                        StudioText {
                            objectName: "targetVersionText"
                            text: "v" + cardModel.targetVersion
                            textStyle: "subheadline"
                            font.weight: Font.DemiBold
                        }
                    }
                    RowLayout {
                        objectName: "publicationLine"
                        visible: cardModel.publicationLine.isShown
                        spacing: 5
                        readonly property color tone: StudioDesignTokens.colorForRole(cardModel.publicationLine.color)
                        StudioSymbol {
                            name: cardModel.publicationLine.symbol
                            size: StudioDesignTokens.captionSize
                            color: parent.tone
                        }
                        StudioText {
                            objectName: "publicationText"
                            text: cardModel.publicationLine.text
                            textStyle: "caption"
                            color: parent.tone
                        }
                    }
                    RowLayout {
                        spacing: 8
                        StudioButton {
                            objectName: "changeWebsiteFolderButton"
                            buttonStyle: "bordered"
                            text: qsTranslate("Vellport", "Change…")
                            onClicked: card.selectWebsiteFolder.call(card)
                        }
                        StudioButton {
                            id: openSite
                            objectName: "openSiteButton"
                            visible: cardModel.showsOpenSite
                            buttonStyle: "bordered"
                            text: qsTranslate("Vellport", "Open Site")
                            onClicked: cardModel.openSite()
                            contentItem: OpenSiteLinkLabel {
                                color: openSite.labelColor
                            }
                        }
                    }

                    // Local website changes a release would leave out.
                    NoticeBox {
                        objectName: "localChangesNotice"
                        visible: cardModel.showsLocalChanges
                        title: qsTranslate("Vellport", "Local website changes won’t be included")

                        StudioText {
                            Layout.fillWidth: true
                            text: cardModel.localChangesMessage
                            textStyle: "subheadline"
                            wrapMode: Text.WordWrap
                        }
                        // A positioner, not a layout: the layout engine of this Qt can still hold a line the
                        // repeater has just destroyed when the status changes, and crash on its next pass.
                        Column {
                            id: localChangesColumn
                            Layout.fillWidth: true
                            spacing: 5
                            Repeater {
                                model: cardModel.localChangesLines
                                delegate: TextEdit {
                                    required property string modelData
                                    width: localChangesColumn.width
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.Wrap
                                    textFormat: TextEdit.PlainText
                                    text: modelData
                                    color: StudioDesignTokens.primary
                                    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                                    font.family: StudioDesignTokens.fontFamily
                                    font.pixelSize: StudioDesignTokens.captionSize
                                }
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: cardModel.localChangesAdvice
                            textStyle: "subheadline"
                            wrapMode: Text.WordWrap
                        }
                        RowLayout {
                            spacing: 12
                            StudioButton {
                                buttonStyle: "bordered"
                                symbol: "folder"
                                text: qsTranslate("Vellport", "Show in Finder")
                                onClicked: cardModel.showInFinder()
                            }
                            WebsiteStatusRefreshButton {
                                viewModel: card.viewModel
                                profileID: card.profileID
                            }
                        }
                    }

                    // What blocks publishing.
                    NoticeBox {
                        objectName: "attentionNotice"
                        visible: cardModel.showsAttention
                        title: qsTranslate("Vellport", "Website needs attention before publishing")

                        StudioText {
                            objectName: "blockerText"
                            Layout.fillWidth: true
                            text: cardModel.blocker
                            textStyle: "subheadline"
                            wrapMode: Text.WordWrap
                        }
                        RowLayout {
                            StudioButton {
                                buttonStyle: "bordered"
                                symbol: "folder"
                                text: qsTranslate("Vellport", "Show in Finder")
                                onClicked: cardModel.showInFinder()
                            }
                            WebsiteStatusRefreshButton {
                                viewModel: card.viewModel
                                profileID: card.profileID
                            }
                        }
                    }

                    StudioDisclosureGroup {
                        objectName: "publishingDetails"
                        Layout.fillWidth: true
                        title: qsTranslate("Vellport", "Publishing details")
                        expanded: cardModel.showingPublishingDetails
                        onExpandedChanged: cardModel.showingPublishingDetails = expanded
                        contentTopPadding: 10
                        contentSpacing: 12

                        TextEdit {
                            objectName: "websiteFolderPath"
                            Layout.fillWidth: true
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            textFormat: TextEdit.PlainText
                            text: cardModel.folderPath
                            color: StudioDesignTokens.secondary
                            selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                            font.family: StudioDesignTokens.monospaceFamily
                            font.pixelSize: StudioDesignTokens.captionSize
                        }
                        StudioText {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: cardModel.localCheckoutLine
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                        }
                        RowLayout {
                            spacing: 12
                            StudioButton {
                                objectName: "showWebsiteInFinder"
                                buttonStyle: "bordered"
                                textStyle: "caption"
                                symbol: "folder"
                                text: qsTranslate("Vellport", "Show in Finder")
                                onClicked: cardModel.showInFinder()
                            }
                            WebsiteStatusRefreshButton {
                                objectName: "detailsRefreshButton"
                                textStyle: "caption"
                                viewModel: card.viewModel
                                profileID: card.profileID
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: StudioDesignTokens.borderRegular
                        }
                        InspectorWebsiteAdvancedSettingsView {
                            Layout.fillWidth: true
                            profileStore: card.profileStore
                            profileID: card.profileID
                            viewModel: card.viewModel
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Changing the publishing branch deploys its latest pushed website content with your next release.")
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }

    // The container of both notices: an orange-tinted box under a warning title.
    component NoticeBox: Rectangle {
        id: notice
        property string title
        default property alias content: noticeColumn.data

        Layout.fillWidth: true
        implicitHeight: noticeColumn.implicitHeight + 28
        radius: 12
        color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.08)

        ColumnLayout {
            id: noticeColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            spacing: 10

            RowLayout {
                spacing: 6
                StudioSymbol {
                    name: "exclamationmark.triangle.fill"
                    size: StudioDesignTokens.subheadlineSize
                    color: StudioDesignTokens.orange
                }
                StudioText {
                    text: notice.title
                    textStyle: "subheadline"
                    font.weight: Font.DemiBold
                    color: StudioDesignTokens.orange
                }
            }
        }
    }
}
