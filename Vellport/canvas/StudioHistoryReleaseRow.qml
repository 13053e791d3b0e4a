import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// One release in the history list: its version and build, date and publication state; the selected row is
// outlined in the accent colour and carries a chevron. The texts are the roles of StudioHistoryModel.rows.
Item {
    id: row

    required property string title
    required property string buildText
    required property string rowDate
    required property bool isSelected
    required property bool hasPublication
    required property string publicationText
    required property string publicationColor

    signal clicked

    implicitHeight: content.implicitHeight + 20

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10

        ColumnLayout {
            spacing: 4

            RowLayout {
                spacing: 6
                StudioText {
                    text: row.title
                    textStyle: "subheadline"
                    font.weight: Font.Bold
                    color: row.isSelected ? StudioDesignTokens.accent : StudioDesignTokens.primary
                }
                Rectangle {
                    implicitWidth: buildPill.implicitWidth + 10
                    implicitHeight: buildPill.implicitHeight + 2
                    radius: 4
                    color: StudioDesignTokens.secondaryAt(0.12)
                    StudioText {
                        id: buildPill
                        anchors.centerIn: parent
                        text: row.buildText
                        textStyle: "caption2"
                        color: row.isSelected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
                    }
                }
            }
            StudioText {
                text: row.rowDate
                textStyle: "caption2"
                color: StudioDesignTokens.secondary
            }
            StudioText {
                visible: row.hasPublication
                text: row.publicationText
                textStyle: "caption2"
                color: StudioDesignTokens.colorForRole(row.publicationColor)
            }
        }
        Item {
            Layout.fillWidth: true
        }
        StudioSymbol {
            visible: row.isSelected
            name: "chevron.right"
            size: StudioDesignTokens.caption2Size
            color: StudioDesignTokens.accent
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: row.isSelected ? StudioDesignTokens.accent : "transparent"
    }
}
