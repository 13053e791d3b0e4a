pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Vellport.Canvas
import Vellport.Steps

// The app-icon emblem of a finished release: the icon springs from three quarters to full size when it appears,
// a capsule badge names the website publication in capitals, and a live release gets a green glow and a burst of
// small coloured symbols. With reduced motion the final picture shows at once. For assistive technologies the
// whole emblem is one element with a one-sentence summary (PublicationRules).
Item {
    id: hero

    property string appName
    // An image address of the app's icon; empty shows the generic icon.
    property string appIcon
    // "pending", "live", "needsAttention", or empty for a release that exists only on this Mac.
    property string publicationState
    property int particleCount: 18

    // Driven only by the hero's own run (see restart()).
    property real iconScale: 0.75
    property real burstProgress: 0

    readonly property bool isLive: publicationState === "live"
    readonly property var iconSpringValues: PublicationRules.iconSpring()
    readonly property var burstSpringValues: PublicationRules.burstSpring()
    readonly property var badge: PublicationRules.heroBadge(publicationState)
    readonly property color badgeColor: badge.color === "primary" ? StudioDesignTokens.primary
                                                                 : StudioDesignTokens.colorForRole(badge.color)

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.Graphic
    Accessible.name: PublicationRules.heroAccessibilityLabel(appName, publicationState)

    Component.onCompleted: restart()
    onPublicationStateChanged: restart()
    Component.onDestruction: {
        iconSpring.stop()
        burstDelay.stop()
        burstSpring.stop()
    }

    // Each appearance and each change of state plays the icon's spring again; only a live release bursts.
    function restart() {
        iconSpring.stop()
        burstDelay.stop()
        burstSpring.stop()
        iconScale = 0.75
        burstProgress = 0
        if (StudioDesignTokens.reduceMotion) {
            iconScale = 1
            burstProgress = 1
            return
        }
        iconSpring.start()
        if (isLive)
            burstDelay.start()
    }

    SpringAnimation {
        id: iconSpring
        target: hero
        property: "iconScale"
        to: 1
        spring: hero.iconSpringValues.spring
        damping: hero.iconSpringValues.damping
        epsilon: 0.001
    }
    Timer {
        id: burstDelay
        interval: 100
        onTriggered: burstSpring.start()
    }
    SpringAnimation {
        id: burstSpring
        target: hero
        property: "burstProgress"
        to: 1
        spring: hero.burstSpringValues.spring
        damping: hero.burstSpringValues.damping
        epsilon: 0.001
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6

        Item {
            id: emblem
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 204
            implicitHeight: 126
            Accessible.ignored: true

            // The glow: a soft green square behind a live release's icon.
            Shape {
                anchors.centerIn: parent
                width: 130
                height: 130
                visible: hero.isLive
                ShapePath {
                    strokeWidth: -1
                    fillGradient: RadialGradient {
                        centerX: 65
                        centerY: 65
                        centerRadius: 65
                        focalX: 65
                        focalY: 65
                        GradientStop {
                            position: 0
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.22)
                        }
                        GradientStop {
                            position: 0.55
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.16)
                        }
                        GradientStop {
                            position: 1
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0)
                        }
                    }
                    startX: 0
                    startY: 0
                    PathLine { x: 130; y: 0 }
                    PathLine { x: 130; y: 130 }
                    PathLine { x: 0; y: 130 }
                    PathLine { x: 0; y: 0 }
                }
            }

            Repeater {
                model: hero.isLive ? Math.max(0, hero.particleCount) : 0
                delegate: StudioSymbol {
                    id: particle
                    required property int index
                    readonly property var look: PublicationRules.heroParticle(index, hero.particleCount)
                    objectName: "particle-" + index
                    width: look.pointSize
                    height: look.pointSize
                    x: emblem.width / 2 - width / 2 + look.dx * hero.burstProgress
                    y: emblem.height / 2 - height / 2 + look.dy * hero.burstProgress
                    name: look.symbol
                    size: look.pointSize
                    color: StudioDesignTokens.colorForRole(look.color)
                    rotation: look.rotation
                    opacity: 0.2 + 0.8 * hero.burstProgress
                }
            }

            // The icon and its shadow.
            Item {
                id: iconFrame
                anchors.centerIn: parent
                width: 82
                height: 82
                scale: hero.iconScale

                StudioShadow {
                    radius: 19
                    blur: 9
                    offsetY: 4
                    color: Qt.rgba(0, 0, 0, 0.18)
                }
                // The generic icon's rounded tile lies inside the icon's rounded frame already.
                PictureView {
                    id: heroIcon
                    objectName: "heroAppIcon"
                    anchors.fill: parent
                    source: hero.appIcon
                    fit: true
                    cornerRadius: 19
                }
                StudioGenericAppIcon {
                    anchors.fill: parent
                    visible: !heroIcon.hasImage
                }
            }
        }

        Rectangle {
            objectName: "heroBadge"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: badgeText.implicitWidth + 22
            implicitHeight: badgeText.implicitHeight + 10
            radius: height / 2
            color: StudioDesignTokens.withOpacity(hero.badgeColor, 0.11)
            Accessible.ignored: true

            StudioText {
                id: badgeText
                anchors.centerIn: parent
                text: hero.badge.title
                textStyle: "caption"
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                color: hero.badgeColor
            }
        }
    }
}
