pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The modal sheet of an app's shipped releases: the list (newest first, as the store keeps them), the selected
// release's version, build, date and notes, and its website publication with "Check now". It opens when it is
// created; every presentation starts afresh. Done and the Escape key call `done`, in which the presenter closes
// it.
StudioSheet {
    id: sheet

    property ProfileStore profileStore
    property string profileID
    // The version to open on, or undefined for the newest release.
    property var initialVersion

    readonly property StudioHistoryModel history: historyModel

    signal done

    width: 740
    height: 480
    closePolicy: Popup.NoAutoClose

    Component.onCompleted: open()
    onOpened: {
        releaseList.forceActiveFocus()
        sheet.history.appear()
    }

    StudioHistoryModel {
        id: historyModel
        profileStore: sheet.profileStore
        profileID: sheet.profileID
        initialVersion: sheet.initialVersion
        onScrollToRow: row => releaseList.positionViewAtIndex(row, ListView.Contain)
    }

    Shortcut {
        sequence: "Escape"
        onActivated: sheet.done()
    }

    background: StudioSheetSurface {
        color: StudioDesignTokens.surfaceCanvasBackground
    }

    // What the detail pane shows of the selected release (see StudioHistoryModel.selectedRelease).
    readonly property var selected: sheet.history.selectedRelease

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        StudioSheetBand {
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 32

            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                StudioSymbol {
                    name: "clock.arrow.circlepath"
                    size: StudioDesignTokens.title2Size
                    color: StudioDesignTokens.accent
                }
                ColumnLayout {
                    spacing: 2
                    StudioText {
                        text: qsTranslate("Vellport", "Release History")
                        textStyle: "headline"
                    }
                    StudioText {
                        text: sheet.history.appName
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    text: qsTranslate("Vellport", "Done")
                    onClicked: sheet.done()
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        // The app's last release never reached the website: its record went, this says so.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            visible: sheet.history.notOnWebsiteNote !== ""
            spacing: 8

            StudioSymbol {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.triangle.fill"
                size: StudioDesignTokens.captionSize
                color: StudioDesignTokens.orange
            }
            StudioText {
                objectName: "historyNotOnWebsiteNote"
                Layout.fillWidth: true
                text: sheet.history.notOnWebsiteNote
                textStyle: "caption"
                // Text this small reads only in the label colour; the orange mark beside it says it is a warning.
                color: StudioDesignTokens.primary
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            visible: sheet.history.notOnWebsiteNote !== ""
            color: StudioDesignTokens.borderRegular
        }

        // No releases yet.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 40
            visible: !sheet.history.hasReleases
            spacing: 12

            // Fills the width too: a nested layout is only as wide as its widest filling child allows.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            StudioSymbol {
                Layout.alignment: Qt.AlignHCenter
                name: "clock.badge.xmark"
                size: 40
                color: StudioDesignTokens.secondaryAt(0.6)
            }
            StudioText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("Vellport", "No Releases Yet")
                textStyle: "headline"
            }
            StudioText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("Vellport", "Releases shipped from Vellport will automatically be archived here.")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
            }
            Item {
                Layout.fillHeight: true
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.history.hasReleases
            spacing: 0

            // The list column. Its tint is rounded only at the sheet's lower-left corner: one rounded rectangle
            // reaching past the column's top and trailing edges, clipped there.
            Item {
                id: listColumn
                Layout.preferredWidth: 230
                Layout.fillHeight: true

                Item {
                    anchors.fill: parent
                    clip: true
                    Rectangle {
                        y: -radius
                        width: parent.width + radius
                        height: parent.height + radius
                        radius: StudioDesignTokens.radiusSheet
                        color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.4)
                    }
                }

                ListView {
                    id: releaseList
                    objectName: "releaseList"
                    anchors.fill: parent
                    anchors.margins: 10
                    clip: true
                    spacing: 6
                    focus: true
                    activeFocusOnTab: true
                    model: sheet.history.rows
                    // A jump to a far release (a notification's, a click far down) takes the rows it leaves
                    // instead of making a new screenful.
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                    }

                    Keys.onUpPressed: event => {
                        sheet.history.moveUp()
                        event.accepted = true
                    }
                    Keys.onDownPressed: event => {
                        sheet.history.moveDown()
                        event.accepted = true
                    }

                    delegate: StudioHistoryReleaseRow {
                        required property string releaseID
                        width: releaseList.width
                        onClicked: sheet.history.selectRelease(releaseID)
                    }
                }
            }
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: StudioDesignTokens.borderRegular
            }

            // The detail pane.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    anchors.fill: parent
                    visible: sheet.history.hasSelectedRelease
                    spacing: 0

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: detailHeader.implicitHeight + 28
                        color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.2)

                        ColumnLayout {
                            id: detailHeader
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 20
                            anchors.rightMargin: 20
                            spacing: 4

                            StudioText {
                                text: sheet.selected.title ?? ""
                                textStyle: "title3"
                                font.weight: Font.Bold
                            }
                            RowLayout {
                                spacing: 8
                                StudioSymbol {
                                    name: "hammer.fill"
                                    size: StudioDesignTokens.captionSize
                                    color: StudioDesignTokens.secondary
                                }
                                StudioText {
                                    text: sheet.selected.buildText ?? ""
                                    textStyle: "caption"
                                    color: StudioDesignTokens.secondary
                                }
                                StudioText {
                                    text: "•"
                                    textStyle: "caption"
                                    color: StudioDesignTokens.secondary
                                }
                                StudioSymbol {
                                    name: "calendar"
                                    size: StudioDesignTokens.captionSize
                                    color: StudioDesignTokens.secondary
                                }
                                StudioText {
                                    text: sheet.selected.detailDate ?? ""
                                    textStyle: "caption"
                                    color: StudioDesignTokens.secondary
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: StudioDesignTokens.borderRegular
                    }

                    // The publication strip.
                    RowLayout {
                        readonly property color stateColor: StudioDesignTokens.colorForRole(sheet.selected.publicationColor ?? "")

                        Layout.fillWidth: true
                        Layout.leftMargin: 20
                        Layout.rightMargin: 20
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        visible: sheet.selected.hasPublication ?? false
                        spacing: 8

                        StudioSymbol {
                            name: sheet.selected.publicationSymbol ?? ""
                            size: StudioDesignTokens.captionSize
                            color: parent.stateColor
                        }
                        StudioText {
                            text: sheet.selected.publicationText ?? ""
                            textStyle: "caption"
                            color: parent.stateColor
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        StudioSpinner {
                            implicitWidth: 12
                            implicitHeight: 12
                            color: parent.stateColor
                            visible: (sheet.selected.offersCheck ?? false) && (sheet.selected.isChecking ?? false)
                            running: visible
                        }
                        StudioButton {
                            objectName: "historyCheckNowButton"
                            visible: (sheet.selected.offersCheck ?? false) && !(sheet.selected.isChecking ?? false)
                            textStyle: "caption"
                            tint: parent.stateColor
                            text: qsTranslate("Vellport", "Check now")
                            onClicked: sheet.history.checkNow()
                        }
                    }

                    // Why the push is not confirmed, or the push addresses that don't hold the release.
                    StudioText {
                        objectName: "historyPublicationNote"
                        Layout.fillWidth: true
                        Layout.leftMargin: 20
                        Layout.rightMargin: 20
                        Layout.bottomMargin: 8
                        visible: (sheet.selected.hasPublication ?? false) && text !== ""
                        text: sheet.selected.publicationNote ?? ""
                        textStyle: "caption"
                        // Not the secondary colour: an explanation this small has to read.
                        color: StudioDesignTokens.primary
                        wrapMode: Text.Wrap
                    }

                    ScrollView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: availableWidth

                        StudioViewLoader {
                            x: 20
                            y: 20
                            width: parent.width - 40
                            height: implicitHeight + 20
                            viewName: "ReleaseNotesBlockRenderer"
                            inputs: ({ markdown: sheet.selected.releaseNotes ?? "" })
                        }
                    }
                }

                ColumnLayout {
                    anchors.fill: parent
                    visible: !sheet.history.hasSelectedRelease
                    spacing: 8

                    Item {
                        Layout.fillHeight: true
                    }
                    StudioSymbol {
                        Layout.alignment: Qt.AlignHCenter
                        name: "doc.text.magnifyingglass"
                        size: StudioDesignTokens.titleSize
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTranslate("Vellport", "Select a release to inspect its notes.")
                        textStyle: "callout"
                        color: StudioDesignTokens.secondary
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }
}
