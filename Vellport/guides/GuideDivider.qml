import QtQuick
import Vellport.Canvas

// The system's divider line: one point, horizontal unless `vertical`.
Rectangle {
    property bool vertical: false

    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: StudioDesignTokens.borderRegular
}
