import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Setup
import Vellport.Studio
import Vellport.Steps

// The studio step "Hosting & Distribution": the website card, the optional GitHub Releases mirror, the hint when
// nothing would publish, and the way back to the updates or on to the release review. Every edit is saved at once
// (GitHubReleaseStepModel).
Item {
    id: screen

    property ProfileStore profileStore
    property StudioRouter router
    property string profileID
    property StudioViewModel viewModel
    // Asks the window for the create-website-repository sheet.
    property var showCreateRepoSheet: function () {}
    property bool isWebDeployConfigured: false
    property bool isPipelineRunning: false
    // (profileID) -> "owner/name" of the app's own repository, or null.
    property var autoDetectGitHubRepo: function (id) { return null }
    // (profileID): asks for the release review of the app.
    property var requestShipRelease: function (id) {}
    // The GitHub command-line tool panel finished a check of the tool.
    property var gitHubCLIChecked: function () {}
    // The onboarding guide's current action; -1 for none.
    property int guideAction: -1
    property bool isOnboardingPreview: false

    readonly property GitHubReleaseStepModel model: stepModel

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth

    GitHubReleaseStepModel {
        id: stepModel
        profileStore: screen.profileStore
        profileID: screen.profileID
        isWebDeployConfigured: screen.isWebDeployConfigured
        isPipelineRunning: screen.isPipelineRunning
        isOnboardingPreview: screen.isOnboardingPreview
    }

    // The GitHub command-line tool: checked once the card first shows its panel, and again when the user comes back
    // to the program or asks to.
    CreateWebsiteRepoSheetModel {
        id: gitHubCLI
        forReleases: true
    }
    readonly property string gitHubCLIState: gitHubCLI.ghState
    onGitHubCLIStateChanged: {
        if (gitHubCLI.vm && gitHubCLIState !== "checking")
            screen.gitHubCLIChecked.call(screen)
    }
    function presentGitHubCLIPanel() {
        if (stepModel.showsGitHubCLIPanel && !gitHubCLI.vm)
            gitHubCLI.present({ "appName": stepModel.appName })
    }

    // The app's own repository, looked up again whenever the app changes or is saved.
    function detectAppRepository() {
        stepModel.appRepository = screen.autoDetectGitHubRepo.call(screen, screen.profileID) ?? null
    }
    Component.onCompleted: {
        detectAppRepository()
        presentGitHubCLIPanel()
    }
    onProfileIDChanged: detectAppRepository()
    onAutoDetectGitHubRepoChanged: detectAppRepository()
    // The model tells when the store changed (or its inputs did; a repeated answer changes nothing).
    Connections {
        target: stepModel
        function onChanged() {
            screen.detectAppRepository()
            screen.presentGitHubCLIPanel()
        }
    }

    // Made for each presentation (StudioOpenPanels.presentNewBesideFolder), so it starts beside the linked site with
    // the site selected. A Component cannot be bound in Qt 6.4 here, so it reaches the screen's ids unbound.
    // qmllint disable unqualified
    Component {
        id: websiteFolderPanel

        FolderDialog {
            objectName: "websiteFolderPanel"
            title: qsTranslate("Vellport", "Select Existing Website Repository")
            acceptLabel: qsTranslate("Vellport", "Choose Folder")
            onAccepted: stepModel.applyWebsiteFolder(selectedFolder)
        }
    }
    // qmllint enable unqualified

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 680)
        spacing: 20

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            spacing: 4
            StudioText {
                text: qsTranslate("Vellport", "Hosting & Distribution")
                textStyle: "title2"
                font.weight: Font.Bold
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "Publish your notarized release to your download website and optionally mirror to GitHub Releases.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        Item {
            objectName: "guide-distribute-website"
            OnboardingTarget.identity: "guide-distribute-website"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            implicitHeight: websiteCard.implicitHeight

            GitHubReleaseWebsiteCardView {
                id: websiteCard
                objectName: "guide-action-6-0"
                OnboardingTarget.stage: OnboardingStage.Distribute
                OnboardingTarget.stageTarget: true
                OnboardingTarget.targetIndexes: [0]
                anchors.left: parent.left
                anchors.right: parent.right
                profileStore: screen.profileStore
                profileID: screen.profileID
                viewModel: screen.viewModel
                isWebDeployConfigured: screen.isWebDeployConfigured
                guideAction: screen.guideAction
                focusedControl: screen.router ? screen.router.focusedControl : ""
                selectWebsiteFolder: () => StudioOpenPanels.presentNewBesideFolder(websiteFolderPanel, screen,
                                                                                    "websiteFolder",
                                                                                    websiteCard.model.folderPath)
                onCreateRepository: screen.showCreateRepoSheet.call(screen)
            }
        }

        // The GitHub Releases mirror.
        StudioCard {
            objectName: stepModel.mirrorEnabled ? "gitHubReleasesCard" : "guide-action-6-4"
            Layout.fillWidth: true
            // Always the stage's; action 4 only while the repository field is hidden.
            OnboardingTarget.stage: OnboardingStage.Distribute
            OnboardingTarget.stageTarget: true
            OnboardingTarget.targetIndexes: stepModel.mirrorEnabled ? [] : [4]
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            variant: "primary"
            paddingPreset: "spacious"

            ColumnLayout {
                width: parent.width
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        RowLayout {
                            spacing: 8
                            StudioIconBadge {
                                size: "small"
                                tint: stepModel.mirrorEnabled ? "accent" : "neutral"
                                StudioSymbol {
                                    anchors.centerIn: parent
                                    name: "arrow.triangle.branch"
                                    size: 12
                                    color: stepModel.mirrorEnabled ? StudioDesignTokens.accent : StudioDesignTokens.secondary
                                }
                            }
                            StudioText {
                                text: qsTranslate("Vellport", "GitHub Releases")
                                textStyle: "headline"
                            }
                            StudioBadge {
                                style: "tag"
                                text: qsTranslate("Vellport", "Optional")
                                tint: StudioDesignTokens.secondary
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Optionally create a tagged release on GitHub with your notarized DMG attached.")
                            textStyle: "subheadline"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                    StepSwitch {
                        objectName: "guide-action-6-3"
                        OnboardingTarget.stage: OnboardingStage.Distribute
                        OnboardingTarget.targetIndexes: [3]
                        checked: stepModel.mirrorEnabled
                        Accessible.name: qsTranslate("Vellport", "Publish to GitHub Releases")
                        onToggled: stepModel.setMirrorEnabled(checked)
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    visible: stepModel.mirrorEnabled
                    implicitHeight: 1
                    color: StudioDesignTokens.borderRegular
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: stepModel.mirrorEnabled
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        StudioText {
                            text: qsTranslate("Vellport", "App Repository (owner/name):")
                            textStyle: "subheadline"
                            font.weight: Font.Bold
                            color: StudioDesignTokens.secondary
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        StudioButton {
                            objectName: "useAppRepositoryButton"
                            visible: stepModel.showsUseAppRepository
                            buttonStyle: "borderless"
                            symbol: "arrow.triangle.2.circlepath"
                            textStyle: "caption2"
                            text: stepModel.useAppRepositoryTitle
                            onClicked: stepModel.useAppRepository()
                        }
                        StudioButton {
                            id: releasesLink
                            objectName: "releasesLink"
                            visible: stepModel.releasesURL.length > 0
                            buttonStyle: "borderless"
                            textStyle: "caption2"
                            text: qsTranslate("Vellport", "Releases")
                            onClicked: stepModel.openReleasesPage()
                            contentItem: ReleasesLinkLabel {
                                color: releasesLink.labelColor
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        StepTextField {
                            id: repositoryField
                            objectName: "guide-action-6-4"
                            OnboardingTarget.stage: OnboardingStage.Distribute
                            OnboardingTarget.targetIndexes: [4]
                            Layout.fillWidth: true
                            text: stepModel.repository
                            placeholderText: stepModel.repositoryPlaceholder
                            font.family: StudioDesignTokens.monospaceFamily
                            font.pixelSize: StudioDesignTokens.bodySize
                            selectByMouse: true
                            onTextEdited: stepModel.setRepository(text)
                        }
                        StudioButton {
                            objectName: "clearRepositoryButton"
                            visible: stepModel.usesWebsiteRepository
                            buttonStyle: "bordered"
                            controlSize: "small"
                            text: qsTranslate("Vellport", "Clear")
                            onClicked: stepModel.clearRepository()
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 5
                        StudioSymbol {
                            Layout.alignment: Qt.AlignTop
                            visible: stepModel.usesWebsiteRepository
                            name: "exclamationmark.triangle.fill"
                            size: StudioDesignTokens.caption2Size
                            color: StudioDesignTokens.orange
                        }
                        StudioText {
                            objectName: "repositoryNote"
                            Layout.fillWidth: true
                            text: stepModel.repositoryNote
                            textStyle: "caption2"
                            color: stepModel.usesWebsiteRepository ? StudioDesignTokens.orange : StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    visible: stepModel.mirrorEnabled
                    implicitHeight: 1
                    color: StudioDesignTokens.borderRegular
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: stepModel.mirrorEnabled
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        StudioText {
                            text: qsTranslate("Vellport", "Create draft release")
                            textStyle: "caption"
                            font.weight: Font.Bold
                            color: StudioDesignTokens.secondary
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: qsTranslate("Vellport", "Draft releases remain unpublished until you review them on GitHub.")
                            textStyle: "caption2"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                    StepSwitch {
                        objectName: "draftSwitch"
                        checked: stepModel.createDraft
                        Accessible.name: qsTranslate("Vellport", "Create draft release")
                        onToggled: stepModel.setCreateDraft(checked)
                    }
                }

                // Where the coach mark's sign-in hint sends the user: the tool's state, its installer and sign-in.
                CreateWebsiteRepoCLIStatusView {
                    objectName: "gitHubCLIPanel"
                    Layout.fillWidth: true
                    visible: stepModel.showsGitHubCLIPanel
                    sheetModel: gitHubCLI
                }
            }
        }

        StudioText {
            objectName: "websiteHint"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            visible: stepModel.showsWebsiteHint
            text: qsTranslate("Vellport", "Choose or create a website above before reviewing the release.")
            textStyle: "subheadline"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.topMargin: 8
            spacing: 12

            StudioButton {
                objectName: "backButton"
                buttonStyle: "bordered"
                controlSize: "large"
                symbol: "arrow.left"
                text: qsTranslate("Vellport", "Back to Updates")
                onClicked: {
                    if (screen.router)
                        screen.router.go(5) // the update framework
                }
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "guide-next-action"
                OnboardingTarget.nextAction: true
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                controlSize: "large"
                labelHorizontalPadding: 16
                labelVerticalPadding: 6
                textStyle: "headline"
                fontWeight: Font.DemiBold
                symbol: "checklist"
                enabled: stepModel.canReviewRelease
                text: qsTranslate("Vellport", "Review Release")
                Accessible.name: stepModel.reviewAccessibilityLabel
                onClicked: screen.requestShipRelease.call(screen, screen.profileID)
            }
        }
    }
}
