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
        Repeater {
            // Counted: new advice with as many paragraphs changes their texts in place. Replacing the items while
            // the page is first laid out (a test build's advice arriving after the record) crashes Qt 6.4's layout.
            model: guidance.advice.paragraphs.length
            delegate: StudioText {
                required property int index
                Layout.fillWidth: true
                text: guidance.advice.paragraphs[index] ?? ""
                textStyle: "subheadline"
                wrapMode: Text.WordWrap
            }
        }
    }
}
