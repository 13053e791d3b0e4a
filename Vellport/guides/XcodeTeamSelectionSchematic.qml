import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// A drawn miniature of Xcode's Settings on a signed-in account's overview with its two teams; the team in which
// the holder is "Admin" is highlighted and the drawn pointer glides onto it and clicks it. A picture only.
Item {
    id: schematic

    implicitHeight: window.implicitHeight
    enabled: false
    Accessible.ignored: true

    // One drawn team.
    component TeamRowSchematic: Rectangle {
        id: team

        required property string initials
        required property color initialsBg
        required property string name
        required property string role
        property bool isTarget: false

        Layout.fillWidth: true
        implicitHeight: teamRow.implicitHeight + 7
        radius: 5
        color: isTarget ? StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.12) : StudioDesignTokens.surfaceCard
        border.width: isTarget ? 1.2 : 0.8
        border.color: isTarget ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.15)

        RowLayout {
            id: teamRow
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.topMargin: 3.5
            anchors.bottomMargin: 3.5
            spacing: 6

            Rectangle {
                implicitWidth: 17
                implicitHeight: 17
                radius: 4
                color: team.initialsBg
                StudioText {
                    anchors.centerIn: parent
                    text: team.initials
                    pointSize: 7
                    font.weight: Font.Bold
                    color: "white"
                }
            }
            ColumnLayout {
                spacing: 0.5
                StudioText {
                    text: team.name
                    pointSize: 8
                    font.weight: team.isTarget ? Font.Bold : Font.Medium
                }
                StudioText {
                    text: team.role
                    pointSize: 6.5
                    color: StudioDesignTokens.secondary
                }
            }
            Item {
                Layout.fillWidth: true
            }
            StudioSymbol {
                name: "chevron.right"
                size: 7.5
                color: team.isTarget ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.5)
            }
        }
    }

    XcodeSettingsWindowFrame {
        id: window
        width: schematic.width
        paneHeight: 160
        sidebarStyle: "teams"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 7
            spacing: 5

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
                    text: GuideReplicaPalette.holderName
                    pointSize: 10
                    font.weight: Font.Bold
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                Layout.topMargin: 1
                Layout.bottomMargin: 1
                spacing: 6
                Rectangle {
                    implicitWidth: 20
                    implicitHeight: 20
                    radius: 10
                    color: StudioDesignTokens.secondaryAt(0.35)
                    StudioText {
                        anchors.centerIn: parent
                        text: GuideReplicaPalette.holderInitials
                        pointSize: 8.5
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
                ColumnLayout {
                    spacing: 0.5
                    StudioText {
                        text: GuideReplicaPalette.holderName
                        pointSize: 8.5
                        font.weight: Font.Bold
                    }
                    StudioText {
                        text: GuideReplicaPalette.holderEmail
                        pointSize: 7
                        color: StudioDesignTokens.secondary
                    }
                }
            }

            StudioText {
                Layout.topMargin: 1
                text: "Teams"
                pointSize: 7.5
                font.weight: Font.Bold
                color: StudioDesignTokens.secondary
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                TeamRowSchematic {
                    initials: GuideReplicaPalette.teamInitials
                    initialsBg: StudioDesignTokens.withOpacity(StudioDesignTokens.gray, 0.5)
                    name: GuideReplicaPalette.teamName
                    role: "App Manager"
                }
                TeamRowSchematic {
                    id: adminTeam
                    objectName: "adminTeamRow"
                    initials: GuideReplicaPalette.holderInitials
                    initialsBg: StudioDesignTokens.orange
                    name: GuideReplicaPalette.holderName
                    role: "Admin"
                    isTarget: true
                }
            }

            Item {
                Layout.fillHeight: true
            }

            RowLayout {
                Layout.topMargin: 1
                StudioText {
                    text: "Sign Out\u2026"
                    pointSize: 7.5
                    color: StudioDesignTokens.secondary
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioText {
                    text: "Sign In\u2026"
                    pointSize: 7.5
                    color: StudioDesignTokens.secondary
                }
            }
        }
    }

    SchematicCursorOverlay {
        target: adminTeam
        targetInset: Qt.size(65, 12)
        approachOffset: Qt.size(-80, -30)
    }
}
