import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// A drawn miniature of Xcode's signing-certificates sheet with its "+" menu open and "Developer ID Application"
// highlighted; the drawn pointer glides onto that entry and clicks it. A picture only.
Item {
    id: schematic

    implicitHeight: sheet.implicitHeight
    enabled: false
    Accessible.ignored: true

    component CertRowView: RowLayout {
        id: certRow

        required property string icon
        required property color iconColor
        required property string name
        required property string status
        required property color statusColor

        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Layout.topMargin: 2
        Layout.bottomMargin: 2

        Row {
            Layout.preferredWidth: 140
            spacing: 3
            StudioSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: certRow.icon
                size: 7
                color: certRow.iconColor
            }
            StudioText {
                text: certRow.name
                pointSize: 7
                font.weight: Font.Medium
            }
        }
        StudioText {
            Layout.preferredWidth: 70
            text: qsTranslate("Vellport", "Developer")
            pointSize: 7
            color: StudioDesignTokens.secondary
        }
        StudioText {
            Layout.preferredWidth: 65
            text: "2026"
            pointSize: 7
            color: StudioDesignTokens.secondary
        }
        StudioText {
            Layout.fillWidth: true
            text: certRow.status
            pointSize: 7
            color: certRow.statusColor
        }
    }

    component GroupHeading: StudioText {
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Layout.topMargin: 3
        pointSize: 7
        font.weight: Font.Bold
        color: StudioDesignTokens.secondary
    }

    component MenuEntry: StudioText {
        leftPadding: 4
        rightPadding: 4
        pointSize: 7
        color: StudioDesignTokens.secondary
    }

    Rectangle {
        id: sheet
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
            spacing: 6

            StudioText {
                text: "Signing certificates for \"" + GuideReplicaPalette.holderName + "\":"
                pointSize: 9
                font.weight: Font.Bold
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: list.implicitHeight
                radius: 6
                color: StudioDesignTokens.surfaceCard
                border.width: 1
                border.color: StudioDesignTokens.secondaryAt(0.15)

                ColumnLayout {
                    id: list
                    width: parent.width
                    spacing: 0

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.margins: 1
                        implicitHeight: headings.implicitHeight + 8
                        radius: 5
                        color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.7)

                        RowLayout {
                            id: headings
                            anchors.fill: parent
                            anchors.leftMargin: 5
                            anchors.rightMargin: 5
                            anchors.topMargin: 4
                            anchors.bottomMargin: 4
                            Repeater {
                                model: [{
                                        "title": qsTranslate("Vellport", "Name"),
                                        "width": 140
                                    }, {
                                        "title": qsTranslate("Vellport", "Creator"),
                                        "width": 70
                                    }, {
                                        "title": qsTranslate("Vellport", "Date Created"),
                                        "width": 65
                                    }, {
                                        "title": qsTranslate("Vellport", "Status"),
                                        "width": -1
                                    }]
                                StudioText {
                                    required property var modelData
                                    Layout.preferredWidth: modelData.width > 0 ? modelData.width : -1
                                    Layout.fillWidth: modelData.width < 0
                                    text: modelData.title
                                    pointSize: 7
                                    font.weight: Font.Bold
                                    color: StudioDesignTokens.secondary
                                }
                            }
                        }
                    }
                    GuideDivider {
                        Layout.fillWidth: true
                    }
                    GroupHeading {
                        text: "Apple Development Certificates"
                    }
                    CertRowView {
                        icon: "doc.text.fill"
                        iconColor: StudioDesignTokens.secondary
                        name: "MacBook Pro"
                        status: "Installed"
                        statusColor: StudioDesignTokens.secondary
                    }
                    GroupHeading {
                        text: "Developer ID Application Certificates"
                    }
                    CertRowView {
                        Layout.bottomMargin: 4
                        icon: "doc.text.fill"
                        iconColor: StudioDesignTokens.secondary
                        name: "Developer ID Application"
                        status: "Not in Keychain"
                        statusColor: StudioDesignTokens.secondary
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 2

                    Rectangle {
                        implicitWidth: plus.implicitWidth + 12
                        implicitHeight: plus.implicitHeight + 6
                        radius: 4
                        color: StudioDesignTokens.accent
                        Row {
                            id: plus
                            anchors.centerIn: parent
                            spacing: 3
                            StudioSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "plus"
                                size: 8
                                color: "white"
                            }
                            StudioSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.down"
                                size: 6
                                color: "white"
                            }
                        }
                    }

                    Rectangle {
                        implicitWidth: menu.implicitWidth + 8
                        implicitHeight: menu.implicitHeight + 8
                        radius: 5
                        color: StudioDesignTokens.palette.window
                        border.width: 1
                        border.color: StudioDesignTokens.secondaryAt(0.25)

                        StudioShadow {
                            z: -1
                            radius: 5
                            blur: 3
                            offsetY: 1
                            color: Qt.rgba(0, 0, 0, 0.2)
                        }

                        ColumnLayout {
                            id: menu
                            x: 4
                            y: 4
                            spacing: 2

                            MenuEntry {
                                text: "Apple Development"
                            }
                            MenuEntry {
                                text: "Apple Distribution"
                            }
                            Rectangle {
                                id: developerIDEntry
                                objectName: "developerIDMenuEntry"
                                implicitWidth: entry.implicitWidth + 10
                                implicitHeight: entry.implicitHeight + 4
                                radius: 3
                                color: StudioDesignTokens.green
                                Row {
                                    id: entry
                                    anchors.centerIn: parent
                                    spacing: 3
                                    StudioSymbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "checkmark"
                                        size: 7
                                        color: "white"
                                    }
                                    StudioText {
                                        text: "Developer ID Application"
                                        pointSize: 7
                                        font.weight: Font.Bold
                                        color: "white"
                                    }
                                }
                            }
                            MenuEntry {
                                text: "Developer ID Installer"
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Rectangle {
                        implicitWidth: done.implicitWidth + 20
                        implicitHeight: done.implicitHeight + 8
                        radius: 4
                        color: StudioDesignTokens.accent
                        StudioText {
                            id: done
                            anchors.centerIn: parent
                            text: qsTranslate("Vellport", "Done")
                            pointSize: 8
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                }
            }
        }
    }

    SchematicCursorOverlay {
        target: developerIDEntry
        targetInset: Qt.size(45, 7)
        approachOffset: Qt.size(80, -35)
    }
}
