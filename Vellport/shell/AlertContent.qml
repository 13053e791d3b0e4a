pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// The body of every alert of the program, on a sheet or in a window of its own: the program's icon, the title
// and the text, centred, over a row of buttons. The first button is the default one (Return chooses it);
// `answered` reports the index of the chosen button.
Item {
    id: content

    property string heading
    property string message
    property var buttons: []

    signal answered(int index)

    focus: true
    // A layout works its own implicit width out from its texts; the alert keeps its fixed width.
    implicitWidth: 300
    implicitHeight: column.implicitHeight

    Keys.onReturnPressed: content.answered(0)
    Keys.onEnterPressed: content.answered(0)

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 22
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            source: "qrc:/shell/Vellport app icon.png"
            sourceSize.width: 112
            sourceSize.height: 112
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        StudioText {
            objectName: "alertTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            text: content.heading
            textStyle: "headline"
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        StudioText {
            objectName: "alertText"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 6
            visible: text.length > 0
            text: content.message
            textStyle: "callout"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.topMargin: 18
            spacing: 8

            Repeater {
                model: content.buttons
                delegate: StudioButton {
                    required property string modelData
                    required property int index

                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    objectName: "alertButton" + index
                    text: modelData
                    buttonStyle: index === 0 ? "prominent" : "bordered"
                    tint: index === 0 ? StudioDesignTokens.accent : StudioDesignTokens.primary
                    onClicked: content.answered(index)
                }
            }
        }
    }
}
