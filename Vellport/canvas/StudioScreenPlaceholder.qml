import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// Stands where a screen of a later part of the application will be, naming it.
Item {
    id: placeholder

    property string screenName

    implicitWidth: card.implicitWidth + 48
    implicitHeight: card.implicitHeight + 48

    StudioCard {
        id: card
        anchors.centerIn: parent
        variant: "secondary"
        paddingPreset: "spacious"

        ColumnLayout {
            spacing: 6
            StudioText {
                Layout.alignment: Qt.AlignHCenter
                text: placeholder.screenName
                textStyle: "headline"
                color: StudioDesignTokens.secondary
            }
            StudioText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("Vellport", "This screen is not part of this build yet.")
                textStyle: "caption"
                color: StudioDesignTokens.secondary
            }
        }
    }
}
