pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The body of an informational alert: the program's icon, the title, the text and the buttons, the first of
// them the default.
ColumnLayout {
    id: content

    property string heading
    property string message
    property var buttons: []

    signal answered(int index)

    spacing: 12

    RowLayout {
        spacing: 14
        Layout.fillWidth: true

        Image {
            source: "qrc:/shell/Vellport app icon.png"
            sourceSize.width: 96
            sourceSize.height: 96
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.alignment: Qt.AlignTop
            fillMode: Image.PreserveAspectFit
        }
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true

            Label {
                objectName: "alertTitle"
                text: content.heading
                font.bold: true
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "alertText"
                text: content.message
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Repeater {
            model: content.buttons
            delegate: Button {
                required property string modelData
                required property int index
                text: modelData
                highlighted: index === 0
                onClicked: content.answered(index)
            }
        }
    }
}
