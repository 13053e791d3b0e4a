import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One section of a grouped settings form: an optional header above a framed group of rows.
ColumnLayout {
    id: section

    property string title
    default property alias rows: body.data

    spacing: 6
    Layout.fillWidth: true

    Label {
        visible: section.title.length > 0
        text: section.title
        font.bold: true
        Layout.leftMargin: 4
    }
    Frame {
        Layout.fillWidth: true
        padding: 12

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
        }
    }
}
