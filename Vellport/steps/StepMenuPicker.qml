pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// A menu-style picker in the studio's look: a bordered button that shows the chosen row's title beside the
// "chevron.up.chevron.down" symbol and opens the list of rows. `rows` are {title, tag}; a row with `isHeader` is a
// section title that cannot be chosen. `selectedRow` is the chosen row (-1 for none, when `placeholder` shows).
// A choice only emits `chosen(tag)`: the owner stores it and hands back `selectedRow`.
ComboBox {
    id: picker

    property var rows: []
    property int selectedRow: -1
    property string placeholder
    property color tint: StudioDesignTokens.primary
    // The open list is at least as wide as the picker and this.
    property real popupMinimumWidth: 0

    signal chosen(string tag)

    model: rows
    textRole: "title"
    currentIndex: selectedRow
    // The owner's choice, not the box's own index: new rows reset that index (to the first row, which may be a
    // section title).
    displayText: selectedRow >= 0 && selectedRow < rows.length ? rows[selectedRow].title : placeholder
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 9
    rightPadding: 26
    topPadding: 4
    bottomPadding: 4

    popup.width: Math.max(picker.width, picker.popupMinimumWidth)

    function followSelectedRow() {
        picker.currentIndex = Qt.binding(() => picker.selectedRow)
    }

    onActivated: index => {
        const row = picker.rows[index]
        if (row && !row.isHeader)
            picker.chosen(row.tag)
        // The list shows what the owner stored, which may not be the row just picked.
        picker.followSelectedRow()
    }
    // Once the box has taken the new rows (it resets its index after this notice), its index follows the owner's
    // choice again.
    onModelChanged: rebind.restart()

    Timer {
        id: rebind
        interval: 0
        onTriggered: picker.followSelectedRow()
    }

    contentItem: StudioText {
        text: picker.displayText
        textStyle: "body"
        font.weight: Font.Medium
        color: picker.enabled ? picker.tint : StudioDesignTokens.secondaryAt(0.7)
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    indicator: StudioSymbol {
        x: picker.width - width - 9
        y: (picker.height - height) / 2
        width: 9
        height: 11
        name: "chevron.up.chevron.down"
        size: 9
        color: picker.enabled ? picker.tint : StudioDesignTokens.secondaryAt(0.7)
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 24
        radius: StudioDesignTokens.radiusSmall
        color: StudioDesignTokens.withOpacity(picker.tint, picker.pressed ? 0.18 : picker.hovered ? 0.13 : 0.09)

        StudioFocusRing {
            shown: picker.visualFocus
            radius: parent.radius
        }
    }

    delegate: ItemDelegate {
        id: row

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : implicitWidth
        enabled: !modelData.isHeader
        highlighted: picker.highlightedIndex === index
        leftPadding: modelData.isHeader ? 10 : 14
        topPadding: modelData.isHeader ? 6 : 4
        bottomPadding: modelData.isHeader ? 2 : 4

        contentItem: Row {
            spacing: 6
            StudioSymbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.modelData.isHeader
                opacity: row.index === picker.selectedRow ? 1 : 0
                name: "checkmark"
                size: 10
                color: row.highlighted ? "white" : StudioDesignTokens.primary
            }
            StudioText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.title
                textStyle: row.modelData.isHeader ? "caption" : "body"
                font.weight: row.modelData.isHeader ? Font.DemiBold : Font.Normal
                color: row.modelData.isHeader ? StudioDesignTokens.secondary
                       : row.highlighted ? "white" : StudioDesignTokens.primary
            }
        }
        background: Rectangle {
            radius: 4
            color: row.highlighted ? StudioDesignTokens.accent : "transparent"
        }
    }
}
