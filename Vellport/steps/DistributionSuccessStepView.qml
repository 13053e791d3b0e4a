pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The release summary after a run (DistributionSuccessModel): how far the release got, the publication hero,
// the next step, the facts and the outcomes of notarization, the website and the GitHub release, and the
// follow-up actions. It changes nothing itself: every action is one of the functions its creator hands it.
Item {
    id: screen

    property ProfileStore profileStore
    property string profileID
    property string appIcon
    // The release as the canvas hands it (StudioProfileValues); empty when the run recorded none.
    property var manifest: ({})
    property bool isCheckingWebsite: false
    // The record is a local test build's: the page shows what it made and nothing about publishing.
    property bool isLocalTestBuild: false
    property var done: function () {}
    property var revealInFinder: function () {}
    property var openWebsite: function () {}
    property var openGitHubReleases: function () {}
    property var checkWebsite: function () {}

    implicitHeight: column.implicitHeight + 48
    implicitWidth: column.implicitWidth + 64

    DistributionSuccessModel {
        id: summary
        profileStore: screen.profileStore
        profileID: screen.profileID
        manifest: screen.manifest ?? ({})
        isCheckingWebsite: screen.isCheckingWebsite
        isLocalTestBuild: screen.isLocalTestBuild
    }

    // The default action: Return anywhere but in text being typed (the sidebar's filter, an inspector field), which
    // keeps the key.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: screen.visible && !StudioTextFocus.isTypedText(screen.Window.activeFocusItem)
        onActivated: screen.done.call(screen)
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 24
        spacing: 28

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            spacing: 12

            PublicationHeroView {
                objectName: "publicationHero"
                Layout.alignment: Qt.AlignHCenter
                appName: summary.appName
                appIcon: screen.appIcon
                publicationState: summary.publicationState
                particleCount: 18
            }
            StudioText {
                objectName: "summaryHeadline"
                Layout.alignment: Qt.AlignHCenter
                text: summary.headline
                pointSize: 24
                font.weight: Font.Bold
            }
            StudioText {
                objectName: "summaryExplanation"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
                horizontalAlignment: Text.AlignHCenter
                text: summary.explanation
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        PublicationGuidanceView {
            objectName: "publicationGuidance"
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            Layout.alignment: Qt.AlignHCenter
            visible: summary.showsGuidance
            publicationState: summary.publicationState
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 600
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            StudioCard {
                Layout.fillWidth: true
                variant: "primary"
                paddingPreset: "regular"

                RowLayout {
                    width: parent.width
                    spacing: 16
                    Fact {
                        label: qsTranslate("Vellport", "BUILT VERSION")
                        value: summary.builtVersion
                        monospaced: true
                    }
                    Rectangle {
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 32
                        color: StudioDesignTokens.borderRegular
                    }
                    Fact {
                        label: qsTranslate("Vellport", "BUILD")
                        value: summary.build
                        monospaced: true
                    }
                    Rectangle {
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 32
                        color: StudioDesignTokens.borderRegular
                    }
                    Fact {
                        label: qsTranslate("Vellport", "ARTIFACT SIZE")
                        value: summary.artifactSize
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }

            StudioCard {
                Layout.fillWidth: true
                variant: "primary"
                paddingPreset: "regular"

                // The same three rows whatever the record says, each shown while the summary has it: rows made anew
                // at each change of the record (a check starting or ending) would be replaced under the card's
                // layout, which Qt 6.4 reads after they are gone when it is resized before it places them again.
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    StatusRow {
                        kind: "notarization"
                        rows: summary.rows
                        onCheckPublication: screen.checkWebsite.call(screen)
                    }
                    StatusRow {
                        kind: "website"
                        rows: summary.rows
                        onCheckPublication: screen.checkWebsite.call(screen)
                    }
                    StatusRow {
                        kind: "github"
                        rows: summary.rows
                        onCheckPublication: screen.checkWebsite.call(screen)
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                StudioButton {
                    objectName: "revealInFinderButton"
                    buttonStyle: "bordered"
                    controlSize: "large"
                    symbol: "folder.fill"
                    text: qsTranslate("Vellport", "Show in Finder")
                    onClicked: screen.revealInFinder.call(screen)
                }
                StudioButton {
                    objectName: "openInBrowserButton"
                    visible: summary.showsOpenInBrowser
                    buttonStyle: "bordered"
                    controlSize: "large"
                    symbol: "safari.fill"
                    text: qsTranslate("Vellport", "Open in Browser")
                    onClicked: screen.openWebsite.call(screen)
                }
                StudioButton {
                    objectName: "gitHubReleaseButton"
                    visible: summary.showsGitHubRelease
                    buttonStyle: "bordered"
                    controlSize: "large"
                    symbol: "arrow.up.right"
                    text: qsTranslate("Vellport", "GitHub Release")
                    onClicked: screen.openGitHubReleases.call(screen)
                }
            }
            StudioButton {
                objectName: "returnToStudioButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                controlSize: "large"
                labelHorizontalPadding: 24
                labelVerticalPadding: 8
                textStyle: "headline"
                fontWeight: Font.DemiBold
                text: qsTranslate("Vellport", "Return to Studio")
                onClicked: screen.done.call(screen)
            }
        }
    }

    component StatusRow: RowLayout {
        id: statusRow
        // "notarization", "website" or "github".
        required property string kind
        // The summary's rows; this one shows the row of its kind while there is one.
        property var rows: []
        readonly property var row: rows.find(shown => shown.id === kind) ?? ({})

        signal checkPublication
        objectName: "status-" + kind
        visible: row.id !== undefined
        Layout.fillWidth: true
        spacing: 12

        StudioIconBadge {
            size: "small"
            tint: statusRow.row.isGood ? "success" : "neutral"
            StudioSymbol {
                anchors.centerIn: parent
                name: statusRow.row.symbol ?? ""
                size: 12
                color: statusRow.row.isGood ? StudioDesignTokens.green : StudioDesignTokens.secondary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            StudioText {
                text: statusRow.row.title ?? ""
                textStyle: "subheadline"
                font.weight: Font.Bold
            }
            StudioText {
                objectName: "statusDetail"
                Layout.fillWidth: true
                text: statusRow.row.detail ?? ""
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }
        StudioSymbol {
            visible: statusRow.row.trailing === "checkMark"
            name: "checkmark.circle.fill"
            size: StudioDesignTokens.bodySize + 2
            color: StudioDesignTokens.green
        }
        StudioSymbol {
            visible: statusRow.row.trailing === "circle"
            name: "circle"
            size: StudioDesignTokens.bodySize + 2
            color: StudioDesignTokens.secondary
        }
        StudioSpinner {
            visible: statusRow.row.trailing === "progress"
            running: visible
            implicitWidth: 14
            implicitHeight: 14
        }
        StudioButton {
            objectName: "checkPublicationButton"
            visible: statusRow.row.trailing === "checkButton"
            buttonStyle: "bordered"
            controlSize: "small"
            text: qsTranslate("Vellport", "Check Publication")
            help: qsTranslate("Vellport", "Check that the live update feed and DMG match this release")
            onClicked: statusRow.checkPublication()
        }
    }

    component Fact: ColumnLayout {
        id: fact
        property string label
        property string value
        property bool monospaced: false
        spacing: 4
        StudioText {
            text: fact.label
            pointSize: 10
            font.weight: Font.Bold
            color: StudioDesignTokens.secondary
        }
        StudioText {
            text: fact.value
            textStyle: "title3"
            font.weight: Font.Bold
            font.family: fact.monospaced ? StudioDesignTokens.monospaceFamily : StudioDesignTokens.fontFamily
        }
    }
}
