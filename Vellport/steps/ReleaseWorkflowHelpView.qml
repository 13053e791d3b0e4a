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

    // Three paragraphs whose texts change with the app's source, the same items throughout: paragraphs made anew in
    // the group's layout would be read there after they are gone if it is resized before it places them again.
    HelpParagraph {
        text: helpModel.paragraphs[0] ?? ""
    }
    HelpParagraph {
        text: helpModel.paragraphs[1] ?? ""
    }
    HelpParagraph {
        text: helpModel.paragraphs[2] ?? ""
    }

    component HelpParagraph: StudioText {
        Layout.fillWidth: true
        visible: text.length > 0
        textStyle: "caption"
        color: StudioDesignTokens.secondary
        wrapMode: Text.WordWrap
        lineHeight: 1.15
    }
}
