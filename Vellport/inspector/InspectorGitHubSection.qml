import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps
import Vellport.Inspector

// "GitHub Releases": whether each release is also published as a GitHub release, the code repository that
// receives it (offering the app's own repository, warning when it names the website's), and draft releases.
InspectorSectionCard {
    id: section

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel

    header: gitHubModel.header

    InspectorGitHubModel {
        id: gitHubModel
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

                RowLayout {
                    Layout.fillWidth: true
                    Item {
                        Layout.fillWidth: true
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Publish releases")
                        textStyle: "subheadline"
                    }
                    Switch {
                        id: publishSwitch
                        objectName: "publishReleasesSwitch"
                        Accessible.name: qsTranslate("Vellport", "Publish releases")
                        checked: gitHubModel.publishesReleases
                        onToggled: gitHubModel.setPublishesReleases(checked)
                        padding: 0
                        implicitWidth: 32
                        implicitHeight: 18
                        contentItem: Item {}
                        indicator: Rectangle {
                            implicitWidth: 32
                            implicitHeight: 18
                            radius: 9
                            color: publishSwitch.checked ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.3)
                            Rectangle {
                                width: 14
                                height: 14
                                y: 2
                                x: publishSwitch.checked ? parent.width - width - 2 : 2
                                radius: 7
                                color: "white"
                                Behavior on x {
                                    NumberAnimation {
                                        duration: StudioDesignTokens.duration(120)
                                    }
                                }
                            }
                            StudioFocusRing {
                                shown: publishSwitch.visualFocus
                                radius: parent.radius
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: gitHubModel.publishesReleases
                    spacing: 5

                    RowLayout {
                        Layout.fillWidth: true
                        // The platform's default spacing, so the two links do not read as one.
                        spacing: 8
                        // Takes what the buttons leave, so the row never pushes the card wider, and wraps there
                        // rather than cutting the label short; a word joiner keeps "owner/name" on one line.
                        StudioText {
                            objectName: "appRepositoryLabel"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            text: qsTranslate("Vellport", "App Repository (owner/name):").replace("/", "/\u2060")
                            Accessible.name: qsTranslate("Vellport", "App Repository (owner/name):")
                            textStyle: "caption"
                            font.weight: Font.Bold
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                        StudioButton {
                            id: useAppRepoButton
                            objectName: "useAppRepoButton"
                            visible: gitHubModel.offersAppRepository
                            buttonStyle: "borderless"
                            textStyle: "caption2"
                            symbol: "arrow.triangle.2.circlepath"
                            symbolSpacing: 3
                            text: qsTranslate("Vellport", "Use App Repo")
                            onClicked: gitHubModel.useAppRepository()
                        }
                        AbstractButton {
                            id: releasesLink
                            objectName: "releasesLink"
                            visible: gitHubModel.showsReleasesLink
                            implicitWidth: contentItem.implicitWidth
                            // As tall as "Use App Repo", so the row centres both labels on one line.
                            implicitHeight: Math.max(contentItem.implicitHeight, useAppRepoButton.implicitHeight)
                            hoverEnabled: true
                            Accessible.role: Accessible.Link
                            Accessible.name: qsTranslate("Vellport", "Releases")
                            onClicked: gitHubModel.openReleasesPage()
                            background: Item {}
                            contentItem: ReleasesLinkLabel {}
                            StudioFocusRing {
                                shown: releasesLink.visualFocus
                                radius: StudioDesignTokens.radiusXSmall
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        InspectorTextField {
                            objectName: "repositoryField"
                            Layout.fillWidth: true
                            font.pixelSize: 11
                            trims: true
                            placeholderText: gitHubModel.repositoryPlaceholder
                            storedText: gitHubModel.repoOwnerAndName
                            onEdited: text => gitHubModel.setRepoOwnerAndName(text)
                        }
                        StudioButton {
                            objectName: "clearRepositoryButton"
                            visible: gitHubModel.pointsAtWebsiteRepository
                            controlSize: "small"
                            text: qsTranslate("Vellport", "Clear")
                            onClicked: gitHubModel.clearRepository()
                        }
                    }

                    StudioText {
                        objectName: "websiteRepositoryWarning"
                        Layout.fillWidth: true
                        visible: gitHubModel.pointsAtWebsiteRepository
                        text: qsTranslate("Vellport", "Set to website repo. Enter your app's code repository.")
                        pointSize: 10
                        color: StudioDesignTokens.orange
                        wrapMode: Text.WordWrap
                    }
                }

                StepToggle {
                    objectName: "createDraftCheckBox"
                    visible: gitHubModel.publishesReleases
                    text: qsTranslate("Vellport", "Create draft release")
                    textStyle: "caption"
                    checked: gitHubModel.createDraft
                    onToggled: {
                        gitHubModel.setCreateDraft(checked)
                        checked = Qt.binding(() => gitHubModel.createDraft)
                    }
                }
            }
        }
    }
}
