import QtQuick
import Vellport.Canvas
import Vellport.Guides

// A drawn miniature of Xcode's menu bar with the Xcode menu pulled down and "Settings…" highlighted; the drawn
// pointer glides onto that entry and clicks it, again and again. A picture only: nothing in it reacts.
Item {
    id: schematic

    implicitHeight: card.height
    enabled: false
    Accessible.ignored: true

    // One entry of the drawn menu.
    component MenuItemRow: Rectangle {
        id: row

        required property string title
        // Named with this desktop's keys, as the guide's text names them.
        property string shortcut: ""
        property bool hasSubmenu: false
        property bool isEnabled: true
        property bool isSelected: false

        width: parent ? parent.width : 0
        implicitHeight: Math.max(titleText.implicitHeight, 10) + 6
        radius: 4
        color: isSelected ? StudioDesignTokens.accent : "transparent"

        StudioText {
            id: titleText
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            pointSize: 9
            font.weight: row.isSelected ? Font.DemiBold : Font.Normal
            color: row.isSelected ? "white" : row.isEnabled ? StudioDesignTokens.primary : StudioDesignTokens.secondaryAt(0.5)
        }
        StudioText {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: row.shortcut.length > 0
            text: row.shortcut
            pointSize: 8.5
            font.weight: Font.Medium
            color: row.isSelected ? Qt.rgba(1, 1, 1, 0.9) : StudioDesignTokens.secondary
        }
        StudioSymbol {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: row.shortcut.length === 0 && row.hasSubmenu
            name: "chevron.right"
            size: 7
            color: row.isSelected ? "white" : StudioDesignTokens.secondary
        }
    }

    component MenuSeparator: Item {
        width: parent ? parent.width : 0
        height: 3
        GuideDivider {
            y: 1
            width: parent.width
        }
    }

    Rectangle {
        id: card
        width: schematic.width
        height: column.height + 16
        radius: 8
        clip: true
        color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.5)
        border.width: 1
        border.color: StudioDesignTokens.secondaryAt(0.15)

        Column {
            id: column
            x: 8
            y: 8
            width: card.width - 16
            spacing: 0

            Rectangle {
                width: column.width
                height: menuBar.height + 12
                color: StudioDesignTokens.palette.window

                Row {
                    id: menuBar
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    StudioSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "apple.logo"
                        size: 11
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        text: "Xcode"
                        pointSize: 11
                        font.weight: Font.Bold
                    }
                    StudioText {
                        text: "File"
                        pointSize: 11
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        text: "Edit"
                        pointSize: 11
                        color: StudioDesignTokens.secondary
                    }
                }
            }

            // The menu keeps its place in the layout; it is drawn 22 points right and 2 points lower.
            Item {
                width: menu.width
                height: menu.height

                Rectangle {
                    id: menu
                    x: 22
                    y: 2
                    width: 185
                    height: entries.height + 10
                    radius: 6
                    color: StudioDesignTokens.surfaceCard
                    border.width: 1
                    border.color: StudioDesignTokens.secondaryAt(0.2)

                    StudioShadow {
                        z: -1
                        radius: 6
                        blur: 8
                        offsetY: 3
                        color: Qt.rgba(0, 0, 0, 0.14)
                    }

                    Column {
                        id: entries
                        x: 5
                        y: 5
                        width: 175
                        spacing: 1

                        MenuItemRow {
                            title: "About Xcode"
                        }
                        MenuItemRow {
                            title: "Xcode Extensions\u2026"
                        }
                        MenuSeparator {}
                        MenuItemRow {
                            id: settingsRow
                            objectName: "menuSettingsRow"
                            title: "Settings\u2026"
                            shortcut: StudioRules.shortcutText("\u2318,")
                            isSelected: true
                        }
                        MenuItemRow {
                            title: "Behaviors"
                            hasSubmenu: true
                        }
                        MenuSeparator {}
                        MenuItemRow {
                            title: "Open Developer Tool"
                            hasSubmenu: true
                        }
                        MenuItemRow {
                            title: "Services"
                            hasSubmenu: true
                        }
                        MenuSeparator {}
                        MenuItemRow {
                            title: "Hide Xcode"
                            shortcut: StudioRules.shortcutText("\u2318H")
                        }
                        MenuItemRow {
                            title: "Hide Others"
                            shortcut: StudioRules.shortcutText("\u2318\u2325H")
                        }
                        MenuItemRow {
                            title: "Show All"
                            isEnabled: false
                        }
                        MenuSeparator {}
                        MenuItemRow {
                            title: "Quit Xcode"
                            shortcut: StudioRules.shortcutText("\u2318Q")
                        }
                    }
                }
            }
        }
    }

    SchematicCursorOverlay {
        target: settingsRow
        targetInset: Qt.size(35, 10)
        approachOffset: Qt.size(50, 40)
    }
}
