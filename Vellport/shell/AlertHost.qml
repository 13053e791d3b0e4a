import QtQuick
import QtQuick.Controls
import Vellport.Shell

// Shows the shell's alerts: as a sheet on the window the presenter chose, or as an application-modal dialog of
// its own when there is no such window. Both draw the same AlertContent; each button reports its index back to
// the presenter, and only a button closes the alert.
QtObject {
    id: host

    required property AlertPresenter presenter

    readonly property Component sheet: Component {
        ShellSheet {
            id: alertSheet

            property int alertID
            property alias heading: sheetContent.heading
            property alias message: sheetContent.message
            property alias buttons: sheetContent.buttons

            objectName: "alertSheet"
            closePolicy: Popup.NoAutoClose
            onClosed: alertSheet.destroy()

            AlertContent {
                id: sheetContent
                onAnswered: index => {
                    host.presenter.answer(alertSheet.alertID, index)
                    alertSheet.close()
                }
            }
        }
    }

    readonly property Component window: Component {
        ShellWindow {
            id: alertWindow

            property int alertID
            property alias heading: windowContent.heading
            property alias message: windowContent.message
            property alias buttons: windowContent.buttons

            objectName: "alertWindow"
            flags: Qt.Dialog
            modality: Qt.ApplicationModal
            title: heading
            width: windowContent.implicitWidth
            height: windowContent.implicitHeight
            minimumWidth: width
            maximumWidth: width
            minimumHeight: height
            maximumHeight: height

            AlertContent {
                id: windowContent
                anchors.fill: parent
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
                const alert = host.sheet.createObject(sheetWindow.contentItem, properties)
                alert.open()
            } else {
                const alertWindow = host.window.createObject(null, properties)
                alertWindow.show()
                alertWindow.requestActivate()
            }
        }
    }
}
