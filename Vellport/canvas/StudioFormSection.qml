import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// One section of a grouped form (the settings window): an optional heading over a card that holds the rows,
// 10 points apart. Every section of the program's forms looks like this, whichever module draws it.
ColumnLayout {
    id: section

    property string title
    default property alias rows: body.data

    spacing: 6
    Layout.fillWidth: true

    StudioText {
        objectName: "sectionTitle"
        visible: section.title.length > 0
        Layout.leftMargin: 4
        text: section.title
        textStyle: "headline"
    }
    StudioCard {
        Layout.fillWidth: true
        paddingPreset: "compact"

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 10
        }
    }
}
