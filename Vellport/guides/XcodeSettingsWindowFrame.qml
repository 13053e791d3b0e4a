pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The drawn frame of Xcode's Settings window that the account schematics share: a window card with the three
// window buttons, and a pane row of `paneHeight` holding the sidebar (seven entries, "Apple Accounts"
// selected) and the detail pane, which is this item's content. `sidebarStyle` is "accounts" (radius 5, 12-point
// icon frame, 8-point bold one-line titles) or "teams" (radius 4, 13 × 13 icon frame, 8.5-point semibold titles).
Rectangle {
    id: frame

    default property alias detail: detailPane.data
    property real paneHeight: 140
    property string sidebarStyle: "accounts"

    readonly property bool teamStyle: sidebarStyle === "teams"

    implicitHeight: column.implicitHeight
    radius: 8
    clip: true
    color: StudioDesignTokens.palette.window
    border.width: 1
    border.color: StudioDesignTokens.secondaryAt(0.2)

    component SidebarItem: Rectangle {
        id: item

        required property string icon
        required property string title
        property bool isSelected: false
        property bool teamStyle: false

        Layout.fillWidth: true
        implicitHeight: Math.max(label.implicitHeight, teamStyle ? 13 : 9) + 6
        radius: teamStyle ? 4 : 5
        color: isSelected ? StudioDesignTokens.accent : "transparent"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 5

            Item {
                implicitWidth: item.teamStyle ? 13 : 12
                implicitHeight: item.teamStyle ? 13 : 12
                StudioSymbol {
                    anchors.centerIn: parent
                    name: item.icon
                    size: 9
                    color: item.isSelected ? "white" : StudioDesignTokens.accent
                }
            }
            StudioText {
                id: label
                Layout.fillWidth: true
                text: item.title
                pointSize: item.teamStyle ? 8.5 : 8
                font.weight: item.isSelected ? (item.teamStyle ? Font.DemiBold : Font.Bold) : Font.Normal
                color: item.isSelected ? "white" : StudioDesignTokens.primary
                elide: item.teamStyle ? Text.ElideNone : Text.ElideRight
                maximumLineCount: item.teamStyle ? 100 : 1
                wrapMode: item.teamStyle ? Text.Wrap : Text.NoWrap
            }
        }
    }

    ColumnLayout {
        id: column
        width: frame.width
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 8 + 14
            color: StudioDesignTokens.palette.window

            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Repeater {
                    model: [GuideReplicaPalette.windowClose, GuideReplicaPalette.windowMinimize,
                        GuideReplicaPalette.windowZoom]
                    Rectangle {
                        required property color modelData
                        width: 8
                        height: 8
                        radius: 4
                        color: modelData
                    }
                }
            }
        }
        GuideDivider {
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: frame.paneHeight
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 115
                Layout.fillHeight: true
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.6)

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 6
                    spacing: 2

                    Repeater {
                        model: [{
                                "icon": "gearshape",
                                "title": "General"
                            }, {
                                "icon": "paintbrush",
                                "title": "Appearance"
                            }, {
                                "icon": "at",
                                "title": "Apple Accounts"
                            }, {
                                "icon": "sparkles",
                                "title": "Intelligence"
                            }, {
                                "icon": "slider.horizontal.3",
                                "title": "Behaviors"
                            }, {
                                "icon": "safari",
                                "title": "Navigation"
                            }, {
                                "icon": "bell",
                                "title": "Notifications"
                            }]
                        SidebarItem {
                            required property var modelData
                            icon: modelData.icon
                            title: modelData.title
                            isSelected: modelData.title === "Apple Accounts"
                            teamStyle: frame.teamStyle
                        }
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
            GuideDivider {
                vertical: true
                Layout.fillHeight: true
            }
            Item {
                id: detailPane
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
