import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// The drop zone laid over the disk-image preview while "Custom image" is chosen and no picture has arrived: it
// asks for a picture, names the formats and the recommended sizes, opens the picture panel, changes its title while
// a file is dragged over the preview, and shows the chooser's error line. It has no background of its own.
Item {
    id: prompt

    property bool isDragging: false
    property string errorMessage
    // Run by "Choose Image…".
    property var chooseImage: function () {}
    // Empty for none.
    property string recommendedDimensions
    property string retinaDimensions
    // Where its last shown line ends, in its own coordinates.
    readonly property real contentBottom: lines.y + lines.height

    ColumnLayout {
        id: lines
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 32)
        spacing: 10

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            spacing: 6
            StudioText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: prompt.isDragging ? qsTranslate("Vellport", "Drop your background here")
                                        : qsTranslate("Vellport", "Drop a background image here")
                textStyle: "title3"
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            StudioText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: prompt.recommendedDimensions.length > 0
                      ? qsTranslate("Vellport", "PNG, JPEG, or TIFF · %1 recommended").arg(prompt.recommendedDimensions)
                      : qsTranslate("Vellport", "PNG, JPEG, or TIFF")
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            StudioButton {
                objectName: "chooseImage"
                text: qsTranslate("Vellport", "Choose Image…")
                onClicked: prompt.chooseImage.call(prompt)
            }
        }
        StudioText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: prompt.retinaDimensions.length > 0
            text: qsTranslate("Vellport", "%1 for Retina").arg(prompt.retinaDimensions)
            textStyle: "caption"
            color: StudioDesignTokens.secondary
        }
        // Centred under the lines above, as wide as its text up to the prompt's width, where it wraps.
        RowLayout {
            id: errorLine
            objectName: "promptError"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.maximumWidth: parent.width
            visible: prompt.errorMessage.length > 0
            spacing: 5
            StudioSymbol {
                id: errorSymbol
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.circle"
                size: StudioDesignTokens.captionSize + 2
                color: StudioDesignTokens.orange
            }
            StudioText {
                objectName: "promptErrorText"
                // A wrapped text keeps the width of its longest line, so the line stays centred.
                Layout.preferredWidth: Math.ceil(errorMeasure.contentWidth)
                text: prompt.errorMessage
                textStyle: "caption"
                color: StudioDesignTokens.orange
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }

    StudioText {
        id: errorMeasure
        visible: false
        width: Math.max(0, errorLine.Layout.maximumWidth - errorSymbol.width - errorLine.spacing)
        text: prompt.errorMessage
        textStyle: "caption"
        wrapMode: Text.WordWrap
    }
}
