import QtQuick
import Vellport.Canvas

// A plain application icon for apps whose own icon is not known: a rounded tile with a simple glyph.
Item {
    id: generic

    implicitWidth: 28
    implicitHeight: 28

    Rectangle {
        anchors.fill: parent
        anchors.margins: parent.width * 0.04
        radius: width * 0.23
        gradient: Gradient {
            GradientStop {
                position: 0
                color: StudioDesignTokens.isDark ? "#5b5b60" : "#f4f4f6"
            }
            GradientStop {
                position: 1
                color: StudioDesignTokens.isDark ? "#3a3a3e" : "#d9d9de"
            }
        }
        border.width: 0.5
        border.color: StudioDesignTokens.secondaryAt(0.3)

        StudioSymbol {
            anchors.centerIn: parent
            name: "hammer.fill"
            size: parent.width * 0.5
            color: StudioDesignTokens.secondaryAt(0.8)
        }
    }
}
