import QtQuick
import QtQuick.Shapes
import Vellport.Canvas
import Vellport.Steps

// The app's icon while a release ships: it floats gently and an accent arc turns around it; with reduced motion
// both stand still. For assistive technologies it is one element, "Shipping " and the app's name.
Item {
    id: shipping

    property string appName
    // An image address of the app's icon; empty shows the generic icon.
    property string appIcon
    property real iconSize: 64

    readonly property bool animates: !StudioDesignTokens.reduceMotion && visible

    implicitWidth: iconSize + 28
    implicitHeight: iconSize + 28

    Accessible.role: Accessible.Graphic
    Accessible.name: qsTranslate("Vellport", "Shipping %1").arg(appName)

    // A quarter of a ring in the accent colour, turning once every 1.6 seconds.
    Shape {
        id: ring
        objectName: "shippingRing"
        anchors.fill: parent
        Accessible.ignored: true
        layer.enabled: true
        layer.samples: 4
        // The layer turns with the ring: sampled without smoothing its edge steps at every angle but right ones.
        layer.smooth: true

        ShapePath {
            strokeColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.18)
            strokeWidth: 3
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - 2
                radiusY: ring.height / 2 - 2
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: StudioDesignTokens.accent
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - 2
                radiusY: ring.height / 2 - 2
                startAngle: -90
                sweepAngle: 90
            }
        }

        RotationAnimator on rotation {
            running: shipping.animates
            from: 0
            to: 360
            duration: 1600
            loops: Animation.Infinite
        }
    }

    Item {
        id: icon
        anchors.horizontalCenter: parent.horizontalCenter
        width: shipping.iconSize
        height: shipping.iconSize
        y: (parent.height - height) / 2 + bob.offset
        Accessible.ignored: true

        QtObject {
            id: bob
            property real offset: 0
        }
        SequentialAnimation {
            running: shipping.animates
            loops: Animation.Infinite
            onStopped: bob.offset = 0
            NumberAnimation {
                target: bob
                property: "offset"
                from: 0
                to: -3
                duration: 900
                easing.type: Easing.InOutSine
            }
            NumberAnimation {
                target: bob
                property: "offset"
                from: -3
                to: 0
                duration: 900
                easing.type: Easing.InOutSine
            }
        }

        Image {
            anchors.fill: parent
            visible: shipping.appIcon.length > 0
            source: shipping.appIcon
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            sourceSize.width: shipping.iconSize * 2
            sourceSize.height: shipping.iconSize * 2
        }
        StudioGenericAppIcon {
            anchors.fill: parent
            visible: shipping.appIcon.length === 0
        }
    }
}
