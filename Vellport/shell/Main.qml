import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Vellport"
    width: 1280
    height: 800
    minimumWidth: 980
    minimumHeight: 640
    visible: true

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Vellport"
            font.pixelSize: 28
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Ship your Mac apps outside the App Store.")
            opacity: 0.7
        }
    }
}
