pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vellport.Canvas

// Gives the one tool tip that `ToolTip.visible` and `ToolTip.text` show, everywhere in the program, the design's
// look: the caption text on a small rounded surface, under its control (above it when there is no room below).
// One in each window; the engine's tool tip is styled by the first and left alone by the others.
Item {
    id: style

    visible: false

    component TipSurface: StudioSheetSurface {
        implicitWidth: 24
        implicitHeight: 20
        radius: StudioDesignTokens.radiusXSmall + 1
        color: StudioDesignTokens.surfaceToolTip
        shadowBlur: 8
        shadowOffset: 2
    }
    component TipText: StudioText {
        property ToolTip tip
        text: tip ? tip.text : ""
        textStyle: "callout"
        wrapMode: Text.Wrap
    }

    Component.onCompleted: {
        const tip = style.ToolTip.toolTip
        if (!tip || tip.objectName === "studioToolTip")
            return
        tip.objectName = "studioToolTip"
        tip.padding = 5
        tip.leftPadding = 8
        tip.rightPadding = 8
        tip.margins = 6
        // Made inside the tool tip's own item, which they live as long as.
        const host = tip.contentItem ? tip.contentItem.parent : null
        tip.background = tipSurface.createObject(host)
        tip.contentItem = tipText.createObject(host, { tip: tip })
        tip.y = Qt.binding(() => tip.parent ? tip.parent.height + 4 : 0)
    }

    Component {
        id: tipSurface
        TipSurface {}
    }
    Component {
        id: tipText
        TipText {}
    }
}
