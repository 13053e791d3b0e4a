import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// Shown in place of the step screens when the app's Xcode project is no longer where its profile says: which app,
// where its project was expected, and two ways out, which the canvas carries out.
Item {
    id: unlinked

    property string appName
    // The stored project path; undefined when the profile has none.
    property var sourceProjectPath

    signal relink
    signal remove

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 40
        spacing: 16

        Item {
            Layout.fillHeight: true
        }
        StudioSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "folder.badge.questionmark"
            size: 48
            color: StudioDesignTokens.orange
        }
        StudioText {
            objectName: "unlinkedProjectTitle"
            Layout.alignment: Qt.AlignHCenter
            text: qsTranslate("Vellport", "Xcode Project Unlinked")
            textStyle: "title2"
            font.weight: Font.Bold
        }
        StudioText {
            objectName: "unlinkedProjectMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            textStyle: "subheadline"
            color: StudioDesignTokens.secondary
            text: StudioRules.unlinkedProjectMessage(unlinked.appName, unlinked.sourceProjectPath)
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            StudioButton {
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                text: qsTranslate("Vellport", "Relink Xcode Project...")
                onClicked: unlinked.relink()
            }
            StudioButton {
                buttonStyle: "bordered"
                tint: StudioDesignTokens.primary
                text: qsTranslate("Vellport", "Remove App from Vellport")
                onClicked: unlinked.remove()
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
