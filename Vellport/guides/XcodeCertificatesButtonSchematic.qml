import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// A drawn miniature of Xcode's team details: the holder, the team, the role card and the card whose
// "Manage Certificates…" button the drawn pointer glides onto and clicks. A picture only.
Item {
    id: schematic

    implicitHeight: frame.implicitHeight
    enabled: false
    Accessible.ignored: true

    component CardFrame: Rectangle {
        default property alias rows: cardColumn.data

        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 16
        radius: 7
        color: StudioDesignTokens.surfaceCard
        border.width: 1
        border.color: StudioDesignTokens.secondaryAt(0.2)

        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 8
            spacing: 6
        }
    }

    component Pill: Rectangle {
        required property string label
        property real verticalPadding: 2

        implicitWidth: pillText.implicitWidth + 12
        implicitHeight: pillText.implicitHeight + 2 * verticalPadding
        radius: 4
        color: StudioDesignTokens.secondaryAt(0.1)
        StudioText {
            id: pillText
            anchors.centerIn: parent
            text: parent.label
            pointSize: 8
            font.weight: Font.Medium
            color: StudioDesignTokens.secondary
        }
    }

    Rectangle {
        id: frame
        width: schematic.width
        implicitHeight: column.implicitHeight + 18
        radius: 8
        color: StudioDesignTokens.palette.window
        border.width: 1
        border.color: StudioDesignTokens.secondaryAt(0.2)

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 9
            spacing: 8

            RowLayout {
                spacing: 6
                StudioSymbol {
                    name: "chevron.left"
                    size: 9
                    color: StudioDesignTokens.secondary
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

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 3

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: 7
                    color: StudioDesignTokens.orange
                    StudioText {
                        anchors.centerIn: parent
                        text: GuideReplicaPalette.holderInitials
                        pointSize: 13
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
                StudioText {
                    Layout.alignment: Qt.AlignHCenter
                    text: GuideReplicaPalette.holderName
                    pointSize: 11
                    font.weight: Font.Bold
                }
                StudioText {
                    Layout.alignment: Qt.AlignHCenter
                    text: GuideReplicaPalette.teamName
                    pointSize: 9
                    color: StudioDesignTokens.secondary
                }
            }

            CardFrame {
                RowLayout {
                    StudioText {
                        text: qsTranslate("Vellport", "Role")
                        pointSize: 9
                        font.weight: Font.Bold
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Pill {
                        label: qsTranslate("Vellport", "Manage\u2026")
                    }
                }
                StudioText {
                    text: qsTranslate("Vellport", "Admin")
                    pointSize: 8.5
                    color: StudioDesignTokens.secondary
                }
                RowLayout {
                    spacing: 4
                    StudioSymbol {
                        name: "checkmark.circle.fill"
                        size: 8
                        color: StudioDesignTokens.green
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Certificates, Identifiers, & Profiles")
                        pointSize: 7.5
                        color: StudioDesignTokens.secondary
                    }
                }
            }

            CardFrame {
                RowLayout {
                    StudioSymbol {
                        name: "iphone"
                        size: 9
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "On Device Testing")
                        pointSize: 9
                        font.weight: Font.Medium
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "8 Provisioned Devices")
                        pointSize: 8
                        color: StudioDesignTokens.secondary
                    }
                }
                GuideDivider {
                    Layout.fillWidth: true
                }
                RowLayout {
                    spacing: 8
                    Pill {
                        label: qsTranslate("Vellport", "Download Manual Profiles")
                        verticalPadding: 3
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Rectangle {
                        id: manageButton
                        objectName: "manageCertificatesButton"
                        implicitWidth: manageText.implicitWidth + 16
                        implicitHeight: manageText.implicitHeight + 8
                        radius: 5
                        color: StudioDesignTokens.accent

                        StudioShadow {
                            z: -1
                            radius: 5
                            blur: 3
                            offsetY: 1
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.4)
                        }
                        StudioText {
                            id: manageText
                            anchors.centerIn: parent
                            text: qsTranslate("Vellport", "Manage Certificates\u2026")
                            pointSize: 8
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                }
            }
        }
    }

    SchematicCursorOverlay {
        target: manageButton
        targetInset: Qt.size(45, 10)
        approachOffset: Qt.size(-120, -40)
    }
}
