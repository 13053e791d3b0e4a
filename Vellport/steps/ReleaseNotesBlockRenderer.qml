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

    implicitWidth: blocks.isEmpty ? placeholder.implicitWidth + 80 : column.implicitWidth
    implicitHeight: blocks.isEmpty ? placeholder.implicitHeight + 80 : column.implicitHeight

    ReleaseNotesBlockModel {
        id: blocks
        markdown: renderer.markdown
        linkColor: StudioDesignTokens.accent
    }

    ColumnLayout {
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
                objectName: "block-" + modelData.id
                Layout.fillWidth: true
                Layout.topMargin: kind === "header1" ? 4 : kind === "header2" ? 6 : kind === "header3" ? 4 : 0
                Layout.bottomMargin: kind === "header1" ? 2 : 0
                implicitHeight: isHeading ? heading.implicitHeight
                                          : kind === "bullet" ? bullet.implicitHeight : paragraph.implicitHeight

                TextEdit {
                    id: heading
                    visible: row.isHeading
                    width: row.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: row.isHeading ? row.modelData.text : ""
                    color: row.kind === "header3" ? StudioDesignTokens.secondary : StudioDesignTokens.primary
                    selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                    selectedTextColor: color
                    font.family: StudioDesignTokens.fontFamily
                    font.pixelSize: row.kind === "header1" ? StudioDesignTokens.title3Size
                                    : row.kind === "header2" ? StudioDesignTokens.headlineSize
                                                             : StudioDesignTokens.subheadlineSize
                    font.weight: row.kind === "header2" ? Font.DemiBold : Font.Bold
                }
                NotesInlineText {
                    id: paragraph
                    visible: row.kind === "paragraph"
                    width: row.width
                    html: visible ? row.modelData.html : ""
                }
                Row {
                    id: bullet
                    visible: row.kind === "bullet"
                    x: 4
                    width: row.width - 4
                    spacing: 8
                    StudioText {
                        id: bulletSign
                        text: qsTranslate("Vellport", "•")
                        font.pixelSize: StudioDesignTokens.bodySize
                        font.weight: Font.Bold
                        color: StudioDesignTokens.accent
                    }
                    NotesInlineText {
                        width: bullet.width - bulletSign.width - bullet.spacing
                        html: bullet.visible ? row.modelData.html : ""
                    }
                }
            }
        }
    }

    // Body text with a little more room between lines. A block of another kind gives it no text, and then it
    // has no rich text to lay out either.
    component NotesInlineText: TextEdit {
        id: inlineText
        property string html
        text: html.length > 0 ? "<div style=\"line-height:120%\">" + html + "</div>" : ""
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        color: StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.9)
        selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
        selectedTextColor: StudioDesignTokens.primary
        font.family: StudioDesignTokens.fontFamily
        font.pixelSize: StudioDesignTokens.bodySize
        onLinkActivated: link => blocks.openLink(link)

        HoverHandler {
            cursorShape: inlineText.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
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
