pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The next step after a release, by its website publication (PublicationRules): test the installer on this Mac,
// wait for the hosting provider, test the update once live, or check the hosting set-up. The panel grows with its
// text; its background turns orange only for a publication that needs attention.
Rectangle {
    id: guidance

    // "pending", "live", "needsAttention", or empty when the release recorded no website publication.
    property string publicationState

    readonly property var advice: PublicationRules.guidanceOf(publicationState)
    readonly property color titleColor: advice.titleColor.length > 0
                                        ? StudioDesignTokens.colorForRole(advice.titleColor) : StudioDesignTokens.primary

    implicitHeight: column.implicitHeight + 32
    implicitWidth: column.implicitWidth + 32
    radius: 12
    color: StudioDesignTokens.withOpacity(StudioDesignTokens.colorForRole(advice.backgroundColor), 0.08)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 10

        RowLayout {
            spacing: 6
            StudioSymbol {
                name: guidance.advice.symbol
                size: StudioDesignTokens.headlineSize
                color: guidance.titleColor
            }
            StudioText {
                objectName: "guidanceTitle"
                text: guidance.advice.title
                textStyle: "headline"
                color: guidance.titleColor
            }
        }
        // A fixed pair of paragraphs (an advice has one or two) whose texts change and which hide when empty: the
        // layout keeps the same items whatever the advice. Paragraphs made anew as the summary takes its record were
        // read after they were gone by Qt 6.4's layout, which places its items again on a resize before it has taken
        // in new ones.
        GuidanceParagraph {
            objectName: "guidanceParagraph1"
            text: guidance.advice.paragraphs[0] ?? ""
        }
        GuidanceParagraph {
            objectName: "guidanceParagraph2"
            text: guidance.advice.paragraphs[1] ?? ""
        }
    }

    component GuidanceParagraph: StudioText {
        Layout.fillWidth: true
        visible: text.length > 0
        textStyle: "subheadline"
        wrapMode: Text.WordWrap
    }
}
