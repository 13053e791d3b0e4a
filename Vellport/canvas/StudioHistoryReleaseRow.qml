import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// One release in the history list: its version and build, date and publication state; the selected row is
// outlined in the accent colour and carries a chevron.
Item {
    id: row

    // An entry of StudioHistoryModel.releases.
    property var release: ({})
    readonly property bool isSelected: release.isSelected ?? false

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
                    text: row.release.title ?? ""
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
                        text: row.release.buildText ?? ""
                        textStyle: "caption2"
                        color: row.isSelected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
                    }
                }
            }
            StudioText {
                text: row.release.rowDate ?? ""
                textStyle: "caption2"
                color: StudioDesignTokens.secondary
            }
            StudioText {
                visible: row.release.hasPublication ?? false
                text: row.release.publicationText ?? ""
                textStyle: "caption2"
                color: StudioDesignTokens.colorForRole(row.release.publicationColor ?? "")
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
