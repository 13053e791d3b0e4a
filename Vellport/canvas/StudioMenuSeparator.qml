import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// The line between groups of a StudioMenu.
MenuSeparator {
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
