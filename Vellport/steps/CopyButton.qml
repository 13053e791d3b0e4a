import QtQuick
import Vellport.Canvas
import Vellport.Steps

// A plain copy button: "doc.on.doc" and `title` in the secondary colour, then "Copied" in green with
// `copiedSymbol` until 2 seconds after the earliest pending press (CopyFeedback). `animated` fades between the two
// labels over 0.2 seconds.
StudioButton {
    id: button

    property string copyText
    property string title: qsTranslate("Vellport", "Copy")
    property string copiedSymbol: "checkmark.circle.fill"
    property bool animated: true
    property int labelWeight: Font.DemiBold
    readonly property bool copied: feedback.copied

    buttonStyle: "plain"
    Accessible.name: copied ? qsTranslate("Vellport", "Copied") : title

    CopyFeedback {
        id: feedback
        text: button.copyText
    }

    onClicked: feedback.copy()

    // The labels stand in the middle of the button, which its frame may make taller than they are.
    contentItem: Item {
        implicitWidth: Math.max(children[0].implicitWidth, children[1].implicitWidth)
        implicitHeight: Math.max(children[0].implicitHeight, children[1].implicitHeight)

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            opacity: button.copied ? 0 : 1
            Behavior on opacity {
                enabled: button.animated
                NumberAnimation {
                    duration: StudioDesignTokens.duration(200)
                    easing.type: Easing.InOutQuad
                }
            }
            StudioSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "doc.on.doc"
                size: StudioDesignTokens.caption2Size
                color: StudioDesignTokens.secondary
            }
            StudioText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                textStyle: "caption2"
                font.weight: button.labelWeight
                color: StudioDesignTokens.secondary
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            opacity: button.copied ? 1 : 0
            Behavior on opacity {
                enabled: button.animated
                NumberAnimation {
                    duration: StudioDesignTokens.duration(200)
                    easing.type: Easing.InOutQuad
                }
            }
            StudioSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: button.copiedSymbol
                size: StudioDesignTokens.caption2Size
                color: StudioDesignTokens.green
            }
            StudioText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTranslate("Vellport", "Copied")
                textStyle: "caption2"
                font.weight: button.labelWeight
                color: StudioDesignTokens.green
            }
        }
    }
}
