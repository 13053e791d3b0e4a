pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// A menu-style picker: a framed button showing the chosen row that opens a list of rows, section titles among
// them (header rows cannot be chosen). Each row is a map of title, tag (what choosing it gives), isHeader and help.
AbstractButton {
    id: picker

    property var rows: []
    property int selectedRow: -1
    property string placeholder
    readonly property var selected: selectedRow >= 0 && selectedRow < rows.length ? rows[selectedRow] : null

    signal chosen(string value)

    implicitHeight: 24
    implicitWidth: 160
    hoverEnabled: true
    Accessible.role: Accessible.ComboBox
    onClicked: menu.open()

    background: Rectangle {
        radius: 5
        color: picker.hovered ? StudioDesignTokens.secondaryAt(0.12) : StudioDesignTokens.secondaryAt(0.08)
        border.width: 1
        border.color: StudioDesignTokens.borderRegular
    }
    StudioFocusRing {
        shown: picker.visualFocus
        radius: 5
    }
    contentItem: RowLayout {
        spacing: 6
        StudioText {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: picker.selected ? picker.selected.title : picker.placeholder
            textStyle: "body"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        StudioSymbol {
            Layout.rightMargin: 6
            implicitWidth: 10
            implicitHeight: 10
            name: "chevron.up.chevron.down"
            size: 10
            color: StudioDesignTokens.secondary
        }
    }

    Popup {
        id: menu
        objectName: "pickerMenu"
        y: picker.height + 2
        width: Math.max(picker.width, 220)
        padding: 4
        background: Rectangle {
            radius: 6
            color: StudioDesignTokens.surfaceCard
            border.width: 1
            border.color: StudioDesignTokens.borderRegular
        }

        // A positioner, not a layout: the rows are made anew whenever the choices are read again, and a layout
        // resized before it has placed them again reads the rows already gone.
        Column {
            id: rowsColumn
            width: menu.availableWidth
            spacing: 0
            Repeater {
                model: picker.rows
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property bool isHeader: modelData.isHeader === true
                    objectName: "pickerRow" + index
                    text: modelData.title
                    width: rowsColumn.width
                    enabled: !isHeader
                    implicitHeight: 22
                    padding: 4
                    leftPadding: isHeader ? 6 : 14
                    ToolTip.visible: hovered && !isHeader && (modelData.help ?? "").length > 0
                    ToolTip.text: modelData.help ?? ""
                    ToolTip.delay: 600
                    background: Rectangle {
                        radius: 4
                        color: row.hovered && !row.isHeader ? StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.18)
                                                            : "transparent"
                    }
                    contentItem: StudioText {
                        text: row.modelData.title
                        textStyle: row.isHeader ? "caption" : "body"
                        font.weight: row.isHeader || row.index === picker.selectedRow ? Font.DemiBold : Font.Normal
                        color: row.isHeader ? StudioDesignTokens.secondary : StudioDesignTokens.primary
                        elide: Text.ElideRight
                    }
                    onClicked: {
                        const value = String(row.modelData.tag ?? "")
                        menu.close()
                        picker.chosen(value)
                    }
                }
            }
        }
    }
}
