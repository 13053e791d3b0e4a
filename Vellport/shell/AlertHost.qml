import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Shell

// Shows the shell's alerts: as a sheet on the window the presenter chose, or as an application-modal dialog of
// its own when there is no such window. Each button reports its index back to the presenter.
QtObject {
    id: host

    required property AlertPresenter presenter

    readonly property Component sheet: Component {
        Dialog {
            id: dialog

            property int alertID
            property string heading
            property string message
            property var buttons: []

            anchors.centerIn: parent
            modal: true
            closePolicy: Popup.NoAutoClose
            padding: 20
            width: Math.min(440, parent ? parent.width - 40 : 440)

            AlertContent {
                anchors.fill: parent
                heading: dialog.heading
                message: dialog.message
                buttons: dialog.buttons
                onAnswered: index => {
                    host.presenter.answer(dialog.alertID, index)
                    dialog.close()
                    dialog.destroy()
                }
            }
        }
    }

    readonly property Component window: Component {
        ShellWindow {
            id: alertWindow

            property int alertID
            property string heading
            property string message
            property var buttons: []

            flags: Qt.Dialog
            modality: Qt.ApplicationModal
            title: heading
            width: 440
            height: content.implicitHeight + 40

            AlertContent {
                id: content
                anchors.fill: parent
                anchors.margins: 20
                heading: alertWindow.heading
                message: alertWindow.message
                buttons: alertWindow.buttons
                onAnswered: index => {
                    host.presenter.answer(alertWindow.alertID, index)
                    alertWindow.close()
                    alertWindow.destroy()
                }
            }
        }
    }

    readonly property Connections connections: Connections {
        target: host.presenter
        function onAlertRequested(alertID, title, text, buttons, sheetWindow) {
            const properties = {
                alertID: alertID,
                heading: title,
                message: text,
                buttons: buttons
            }
            if (sheetWindow && sheetWindow.contentItem) {
                const dialog = host.sheet.createObject(sheetWindow.contentItem, properties)
                dialog.open()
            } else {
                const dialogWindow = host.window.createObject(null, properties)
                dialogWindow.show()
                dialogWindow.requestActivate()
            }
        }
    }
}
