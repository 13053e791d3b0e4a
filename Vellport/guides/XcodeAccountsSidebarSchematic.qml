import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// A drawn miniature of Xcode's Settings on the "Apple Accounts" pane with one signed-in account; the drawn
// pointer glides from the sidebar onto the account's highlighted row and clicks it. A picture only.
Item {
    id: schematic

    implicitHeight: window.implicitHeight
    enabled: false
    Accessible.ignored: true

    XcodeSettingsWindowFrame {
        id: window
        width: schematic.width
        paneHeight: 140
        sidebarStyle: "accounts"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8

            RowLayout {
                spacing: 5
                StudioSymbol {
                    name: "chevron.left"
                    size: 8
                    color: StudioDesignTokens.secondaryAt(0.5)
                }
                StudioSymbol {
                    name: "chevron.right"
                    size: 8
                    color: StudioDesignTokens.secondaryAt(0.5)
                }
                StudioText {
                    text: "Apple Accounts"
                    pointSize: 10
                    font.weight: Font.Bold
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            Rectangle {
                id: accountRow
                objectName: "accountRow"
                Layout.fillWidth: true
                implicitHeight: account.implicitHeight + 16
                radius: 6
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.12)
                border.width: 1.2
                border.color: StudioDesignTokens.accent

                RowLayout {
                    id: account
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8

                    Rectangle {
                        implicitWidth: 24
                        implicitHeight: 24
                        radius: 12
                        color: StudioDesignTokens.secondaryAt(0.35)
                        StudioText {
                            anchors.centerIn: parent
                            text: GuideReplicaPalette.holderInitials
                            pointSize: 9.5
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                    ColumnLayout {
                        spacing: 1
                        StudioText {
                            text: GuideReplicaPalette.holderName
                            pointSize: 9.5
                            font.weight: Font.Bold
                        }
                        StudioText {
                            text: GuideReplicaPalette.holderEmail
                            pointSize: 7.5
                            color: StudioDesignTokens.secondary
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    StudioSymbol {
                        name: "chevron.right"
                        size: 8
                        color: StudioDesignTokens.accent
                    }
                }
            }

            Item {
                Layout.fillHeight: true
            }

            RowLayout {
                Item {
                    Layout.fillWidth: true
                }
                Rectangle {
                    implicitWidth: signIn.implicitWidth + 12
                    implicitHeight: signIn.implicitHeight + 4
                    radius: 4
                    color: StudioDesignTokens.secondaryAt(0.12)
                    StudioText {
                        id: signIn
                        anchors.centerIn: parent
                        text: "Sign In\u2026"
                        pointSize: 7.5
                        color: StudioDesignTokens.secondary
                    }
                }
            }
        }
    }

    SchematicCursorOverlay {
        target: accountRow
        targetInset: Qt.size(65, 14)
        approachOffset: Qt.size(-80, -25)
    }
}
