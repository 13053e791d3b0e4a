import QtQuick
import Vellport.Canvas

// The chevron of every disclosure: it points right while closed and turns down while open.
StudioSymbol {
    property bool expanded: false

    name: "chevron.right"
    color: StudioDesignTokens.secondary
    rotation: expanded ? 90 : 0
    Behavior on rotation {
        NumberAnimation {
            duration: StudioDesignTokens.duration(150)
        }
    }
}
