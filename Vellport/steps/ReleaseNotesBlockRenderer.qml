pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// Release notes as styled blocks: headings of three levels, bullets and paragraphs with their inline Markdown,
// one row per line (ReleaseNotesBlockModel). The text can be selected and copied. Empty or blank notes show a
// placeholder that takes the whole space offered.
Item {
    id: renderer

    property string markdown

    // The blocks take the width they are given.
    implicitWidth: blocks.isEmpty ? placeholder.implicitWidth + 80 : 0
    implicitHeight: blocks.isEmpty ? placeholder.implicitHeight + 80 : column.implicitHeight

    ReleaseNotesBlockModel {
        id: blocks
        markdown: renderer.markdown
        linkColor: StudioDesignTokens.accent
    }

    // A positioner, not a layout: the blocks are made anew with every change of the notes (another release chosen,
    // the other appearance), and a layout resized before it has placed them again reads the blocks already gone.
    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !blocks.isEmpty
        spacing: 10

        Repeater {
            model: blocks.blocks
            delegate: Item {
                id: row
                required property var modelData
                readonly property string kind: modelData.kind
                readonly property bool isHeading: kind.startsWith("header")
                readonly property bool isBullet: kind === "bullet"
                // Room above and below a heading, inside the row.
                readonly property real topMargin: kind === "header1" ? 4 : kind === "header2" ? 6 : kind === "header3" ? 4 : 0
                readonly property real bottomMargin: kind === "header1" ? 2 : 0
                objectName: "block-" + modelData.id
                width: column.width
                // Whole points, as a layout would give the row.
                implicitHeight: topMargin + bottomMargin
                                + Math.ceil(isBullet ? Math.max(bulletSign.implicitHeight, blockText.implicitHeight)
                                                     : blockText.implicitHeight)

                // One text per block whatever its kind (a text field costs more to make than the rest of the
                // row): a heading's plain text in its own size, or body text with its inline Markdown.
                TextEdit {
                    id: blockText
                    x: row.isBullet ? bulletSign.x + bulletSign.width + 8 : 0
                    y: row.topMargin
                    width: row.width - x
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: row.isHeading ? TextEdit.PlainText : TextEdit.RichText
                    text: row.isHeading ? row.modelData.text
                          : row.modelData.html.length > 0
                            ? "<div style=\"line-height:120%\">" + row.modelData.html + "</div>" : ""
                    color: row.kind === "header3" ? StudioDesignTokens.secondary
                           : row.isHeading ? StudioDesignTokens.primary
                                           : StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.9)
                    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                    selectedTextColor: row.isHeading ? color : StudioDesignTokens.primary
                    font.family: StudioDesignTokens.fontFamily
                    font.pixelSize: row.kind === "header1" ? StudioDesignTokens.title3Size
                                    : row.kind === "header2" ? StudioDesignTokens.headlineSize
                                    : row.kind === "header3" ? StudioDesignTokens.subheadlineSize
                                                             : StudioDesignTokens.bodySize
                    font.weight: row.kind === "header2" ? Font.DemiBold : row.isHeading ? Font.Bold : Font.Normal
                    onLinkActivated: link => blocks.openLink(link)

                    HoverHandler {
                        cursorShape: blockText.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
                    }
                }
                StudioText {
                    id: bulletSign
                    x: 4
                    y: row.topMargin
                    visible: row.isBullet
                    text: qsTranslate("Vellport", "•")
                    font.pixelSize: StudioDesignTokens.bodySize
                    font.weight: Font.Bold
                    color: StudioDesignTokens.accent
                }
            }
        }
    }

    ColumnLayout {
        id: placeholder
        anchors.centerIn: parent
        visible: blocks.isEmpty
        spacing: 8
        StudioSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "doc.text"
            size: StudioDesignTokens.titleSize
            color: StudioDesignTokens.secondaryAt(0.6)
        }
        StudioText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTranslate("Vellport", "No release notes recorded for this version.")
            textStyle: "callout"
            color: StudioDesignTokens.secondary
        }
    }
}
