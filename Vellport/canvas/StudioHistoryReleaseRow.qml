import QtQuick
import Vellport.Canvas

// One release in the history list: its version and build, date and publication state; the selected row is
// outlined in the accent colour and carries a chevron. The texts are the roles of StudioHistoryModel.rows.
// A long history makes a screenful of these on every open and every far jump, so a row is a handful of plain
// items placed by anchors: no layouts, no text-style wrappers (only the build's digits need one each).
Rectangle {
    id: row

    required property string title
    required property string buildText
    required property string rowDate
    required property bool isSelected
    required property bool hasPublication
    required property string publicationText
    required property string publicationColor

    signal clicked

    implicitHeight: 10 + titleLine.height + 4 + date.height + (row.hasPublication ? 4 + publication.height : 0) + 10

    // The outline is the row's own border: the texts sit inside its padding, so it stays over nothing.
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: row.isSelected ? StudioDesignTokens.accent : "transparent"

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }

    // The title and the build pill, centred on one line.
    Item {
        id: titleLine
        x: 12
        y: 10
        // Whole pixels, as a layout would size them: the pill keeps its place beside the title.
        width: pill.x + pill.width
        height: Math.max(title.implicitHeight, pill.height)

        Text {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            color: row.isSelected ? StudioDesignTokens.accent : StudioDesignTokens.primary
            font.family: StudioDesignTokens.fontFamily
            font.pixelSize: StudioDesignTokens.subheadlineSize
            font.weight: Font.Bold
            textFormat: Text.PlainText
            renderType: Text.QtRendering
        }
        Rectangle {
            id: pill
            x: Math.ceil(title.implicitWidth) + 6
            anchors.verticalCenter: parent.verticalCenter
            width: Math.ceil(buildPill.implicitWidth + 10)
            height: Math.ceil(buildPill.implicitHeight + 2)
            radius: 4
            color: StudioDesignTokens.secondaryAt(0.12)

            // Monospaced digits: builds of one length make pills of one width.
            StudioMonospacedDigitsText {
                id: buildPill
                objectName: "buildPill"
                anchors.centerIn: parent
                text: row.buildText
                textStyle: "caption2"
                color: row.isSelected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
            }
        }
    }
    Text {
        id: date
        x: 12
        y: titleLine.y + titleLine.height + 4
        text: row.rowDate
        color: StudioDesignTokens.secondary
        font.family: StudioDesignTokens.fontFamily
        font.pixelSize: StudioDesignTokens.caption2Size
        textFormat: Text.PlainText
        renderType: Text.QtRendering
    }
    Text {
        id: publication
        x: 12
        y: date.y + date.height + 4
        visible: row.hasPublication
        text: row.publicationText
        color: StudioDesignTokens.colorForRole(row.publicationColor)
        font.family: StudioDesignTokens.fontFamily
        font.pixelSize: StudioDesignTokens.caption2Size
        textFormat: Text.PlainText
        renderType: Text.QtRendering
    }
    StudioSymbol {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: row.isSelected
        name: "chevron.right"
        size: StudioDesignTokens.caption2Size
        color: StudioDesignTokens.accent
    }
}
