import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// The line between groups of a StudioMenu. With `shown` false it is hidden and takes no room (see StudioMenuItem).
MenuSeparator {
    property bool shown: true

    visible: shown
    implicitHeight: shown ? implicitContentHeight + topPadding + bottomPadding : 0
    height: implicitHeight
    padding: 0
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8

    contentItem: Rectangle {
        implicitWidth: 40
        implicitHeight: 1
        color: StudioDesignTokens.borderRegular
    }
}
