pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The apps column: a header that adds an app, the filter field, one row per app of the store (choosing one makes
// it the store's selected app) with a context menu, and a footer that opens the release history. Everything else
// goes back to the container through the signals. The sidebar keeps no state of its own.
Rectangle {
    id: sidebar

    property ProfileStore profileStore
    // Two-way with the container: the filter text.
    property string sidebarSearchText
    // The app active in the studio; only its presence matters here.
    property bool hasCurrentProfile: false
    // Each takes a profile id: the app's loaded icon (an image address, "" for none), the fallback icon, whether
    // its project was found, and its readiness ({color, text, help}).
    property var profileIcon: function (profileID) { return "" }
    property var iconForProfile: function (profileID) { return "" }
    property var isProjectValid: function (profileID) { return true }
    property var profileReadiness: function (profileID) { return { color: "gray", text: "", help: "" } }
    // Bumped by the container when icons, project statuses or readiness change, so the rows ask again.
    property int revision: 0
    // The add button, which the onboarding guide points at.
    readonly property Item addButton: addButton

    signal addProject
    signal requestProfileRemoval(string profileID)
    signal showHistory

    color: StudioDesignTokens.surfacePanelBackground
    implicitWidth: 240

    StudioSidebarModel {
        id: apps
        profileStore: sidebar.profileStore
        searchText: sidebar.sidebarSearchText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 10

            StudioText {
                text: qsTranslate("Vellport", "Apps")
                textStyle: "headline"
                color: StudioDesignTokens.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            AbstractButton {
                id: addButton
                implicitWidth: 28
                implicitHeight: 28
                hoverEnabled: true
                Accessible.name: qsTranslate("Vellport", "Add Mac App")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: StudioRules.shortcutText(qsTranslate("Vellport", "Add Mac App (⌘N)"))
                onClicked: sidebar.addProject()

                background: Rectangle {
                    radius: width / 2
                    color: StudioDesignTokens.secondaryAt(addButton.down ? 0.2 : 0.12)
                }
                contentItem: Item {
                    StudioSymbol {
                        anchors.centerIn: parent
                        name: "plus"
                        size: 12
                        color: StudioDesignTokens.primary
                    }
                }
                StudioFocusRing {
                    shown: addButton.visualFocus
                    radius: addButton.width / 2
                }
            }
        }

        // The filter field.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 10
            implicitHeight: filterRow.implicitHeight + 12
            radius: 8
            color: StudioDesignTokens.surfaceCard

            RowLayout {
                id: filterRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 6

                StudioSymbol {
                    name: "magnifyingglass"
                    size: StudioDesignTokens.captionSize
                    color: StudioDesignTokens.secondary
                }
                TextInput {
                    id: filterField
                    objectName: "appFilter"
                    Layout.fillWidth: true
                    text: sidebar.sidebarSearchText
                    color: StudioDesignTokens.primary
                    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                    font.family: StudioDesignTokens.fontFamily
                    font.pixelSize: StudioDesignTokens.calloutSize
                    clip: true
                    onTextEdited: sidebar.sidebarSearchText = text

                    StudioText {
                        anchors.fill: parent
                        visible: filterField.text.length === 0
                        text: qsTranslate("Vellport", "Filter apps...")
                        textStyle: "callout"
                        color: StudioDesignTokens.secondaryAt(0.8)
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        // The apps.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 24
                visible: !apps.hasProfiles
                spacing: 12

                StudioSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "shippingbox"
                    size: 26
                    color: StudioDesignTokens.secondaryAt(0.6)
                }
                StudioText {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTranslate("Vellport", "No Apps Added")
                    textStyle: "caption"
                    font.weight: Font.DemiBold
                    color: StudioDesignTokens.secondary
                }
                StudioButton {
                    Layout.alignment: Qt.AlignHCenter
                    controlSize: "small"
                    tint: StudioDesignTokens.primary
                    text: qsTranslate("Vellport", "Add Mac App...")
                    onClicked: sidebar.addProject()
                }
            }

            ListView {
                id: appList
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                visible: apps.hasProfiles
                clip: true
                spacing: 2
                model: apps
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }

                delegate: StudioSidebarRow {
                    required property string profileID
                    required property string appName
                    required property string bundleIdentifier

                    width: appList.width
                    title: appName
                    subtitle: bundleIdentifier
                    isSelected: apps.selectedProfileID === profileID
                    iconSource: {
                        sidebar.revision
                        const loaded = sidebar.profileIcon.call(sidebar, profileID)
                        return loaded.length > 0 ? loaded : sidebar.iconForProfile.call(sidebar, profileID)
                    }
                    projectMissing: {
                        sidebar.revision
                        return !sidebar.isProjectValid.call(sidebar, profileID)
                    }
                    readiness: {
                        sidebar.revision
                        return sidebar.profileReadiness.call(sidebar, profileID)
                    }
                    onClicked: apps.select(profileID)
                    onRevealRequested: apps.revealProject(profileID)
                    onRemoveRequested: sidebar.requestProfileRemoval(profileID)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderRegular
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10

            StudioText {
                text: qsTranslate("Vellport", "Release History")
                textStyle: "caption"
                color: StudioDesignTokens.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            AbstractButton {
                id: historyButton
                objectName: "historyButton"
                implicitWidth: 28
                implicitHeight: 28
                enabled: sidebar.hasCurrentProfile
                hoverEnabled: true
                Accessible.name: qsTranslate("Vellport", "Release History")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTranslate("Vellport", "Release History")
                onClicked: sidebar.showHistory()

                StudioFocusRing {
                    shown: historyButton.visualFocus
                }
                contentItem: Item {
                    StudioSymbol {
                        anchors.centerIn: parent
                        name: "clock.arrow.circlepath"
                        size: StudioDesignTokens.captionSize + 2
                        color: historyButton.enabled ? StudioDesignTokens.secondary : StudioDesignTokens.secondaryAt(0.5)
                    }
                }
            }
        }
    }
}
