import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The collapsed help "How shipping and updates work": how a release is made from the app (built from its Xcode
// project, or the imported app packaged as it is) and how the version, build and notes reach the users.
StudioDisclosureGroup {
    id: help

    property bool buildsFromProject: false

    title: qsTranslate("Vellport", "How shipping and updates work")
    textStyle: "subheadline"
    fontWeight: Font.Medium
    labelColor: StudioDesignTokens.secondary

    ReleaseWorkflowHelpModel {
        id: helpModel
        buildsFromProject: help.buildsFromProject
    }

    Repeater {
        model: helpModel.paragraphs
        delegate: StudioText {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
            lineHeight: 1.15
        }
    }
}
