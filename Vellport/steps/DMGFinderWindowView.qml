pragma ComponentBehavior: Bound

import QtQuick
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps

// The Finder window the mounted disk image will open, drawn at the design's own size: a title bar with the three
// window buttons and the volume name, the background (the custom picture, the rendered default artwork or the
// plain colour), the app and the Applications link where the built image puts them, the arrow between them while
// the artwork prompt lies over the window, and a dashed highlight while a picture is dragged over it. The rules
// are DMGFinderWindowModel's.
Item {
    id: window

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel studioViewModel
    property string displayVolumeName
    property bool showsArtworkPrompt: false
    property bool isDraggingBackground: false
    // Where the artwork prompt's last line ends, in the window's coordinates; the drop highlight's badge and line
    // stand between it and the icons. Below zero without a prompt.
    property real artworkPromptBottom: -1
    // The last way to an app icon: a function from the profile id to an image address.
    property var resolveAppIcon: function (profileID) { return "" }

    readonly property real titleBarHeight: 32
    readonly property string backgroundKind: rules.backgroundKind

    implicitWidth: rules.windowWidth
    implicitHeight: rules.windowHeight
    width: implicitWidth
    height: implicitHeight

    DMGFinderWindowModel {
        id: rules
        profileStore: window.profileStore
        profileID: window.profileID
        studioViewModel: window.studioViewModel
        showsArtworkPrompt: window.showsArtworkPrompt
        isDark: StudioDesignTokens.isDark
    }

    StudioShadow {
        radius: 12
        blur: 24
        offsetY: 12
        color: Qt.rgba(0, 0, 0, 0.28)
    }

    // The title bar: rounded at the top, square where it meets the content.
    Rectangle {
        id: titleBar
        width: parent.width
        height: window.titleBarHeight
        radius: 12
        color: rules.titleBarColor

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: parent.color
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: rules.titleBarLineColor
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                Accessible.ignored: true
                Repeater {
                    model: [Qt.rgba(1, 0.36, 0.34, 1), Qt.rgba(1, 0.74, 0.18, 1), Qt.rgba(0.15, 0.78, 0.25, 1)]
                    delegate: Rectangle {
                        required property color modelData
                        width: 12
                        height: 12
                        radius: 6
                        color: modelData
                    }
                }
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 4
                spacing: 5
                StudioSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "opticaldiscdrive.fill"
                    size: 11
                    color: rules.titleSymbolColor
                }
                StudioText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: window.displayVolumeName
                    pointSize: 13
                    font.weight: Font.Medium
                    color: rules.titleTextColor
                }
            }
        }
    }

    // The content area; its bottom corners follow the window's.
    Item {
        id: content
        objectName: "finderContent"
        y: window.titleBarHeight
        width: parent.width
        height: Math.max(0, parent.height - window.titleBarHeight)
        clip: true

        Rectangle {
            y: -radius
            width: parent.width
            height: parent.height + radius
            radius: 12
            visible: rules.backgroundKind === "window" || rules.backgroundKind === "plain"
            color: rules.backgroundKind === "window" ? palette.window : rules.plainColor
        }
        // The picture covers the whole window's size from the content's top; its last 32 points are not seen.
        PictureView {
            width: window.width
            height: window.height
            visible: rules.backgroundKind === "picture" || rules.backgroundKind === "artwork"
            // qmllint disable type
            image: rules.backgroundImage
            // qmllint enable type
            cornerRadius: 12
            roundsTopCorners: false
            visibleHeight: content.height
        }

        DMGFinderItem {
            objectName: "applicationsLink"
            centre: rules.applicationsPosition
            iconSize: rules.iconSize
            label: qsTranslate("Vellport", "Applications")
            labelColor: rules.labelColor
            strongShadow: rules.onPicture
            // qmllint disable type
            image: rules.applicationsIcon
            // qmllint enable type
            imageSize: rules.iconSize
        }
        DMGFinderItem {
            objectName: "appItem"
            centre: rules.appPosition
            iconSize: rules.iconSize
            label: rules.appLabel
            labelColor: rules.labelColor
            strongShadow: rules.onPicture
            // qmllint disable type
            image: rules.appIcon
            // qmllint enable type
            imageSize: rules.appIconSize
            cornerRadius: 0.224 * rules.appIconSize
            fallbackSource: window.resolveAppIcon.call(window, window.profileID)
        }

        StudioSymbol {
            visible: window.showsArtworkPrompt
            x: rules.arrowPosition.x - width / 2
            y: rules.arrowPosition.y - height / 2
            width: 28
            height: 28
            name: "arrow.right"
            size: 28
            color: StudioDesignTokens.secondary
            Accessible.ignored: true
        }

        // A picture dragged over the preview.
        Item {
            objectName: "dropHighlight"
            anchors.fill: parent
            visible: window.isDraggingBackground

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.08)
            }
            StudioDashedFrame {
                anchors.fill: parent
                radius: 12
                lineWidth: 2
                dash: 6
                gap: 4
                color: StudioDesignTokens.accent
            }
            // In the middle of the content, or with the artwork prompt in the middle of the room between the
            // prompt's lines and the tops of the icons.
            Column {
                objectName: "dropHighlightPrompt"
                readonly property real roomTop: window.showsArtworkPrompt && window.artworkPromptBottom >= 0
                                                ? window.artworkPromptBottom - content.y : 0
                readonly property real roomBottom: window.showsArtworkPrompt && window.artworkPromptBottom >= 0
                                                   ? Math.min(rules.appPosition.y, rules.applicationsPosition.y) - rules.iconSize / 2
                                                   : parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.round((roomTop + roomBottom - height) / 2)
                spacing: 8
                StudioIconBadge {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: "hero"
                    shape: "circle"
                    tint: "accent"

                    StudioSymbol {
                        anchors.centerIn: parent
                        name: "photo.badge.plus"
                        size: 28
                        color: StudioDesignTokens.accent
                    }
                }
                StudioText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTranslate("Vellport", "Drop image to set DMG background")
                    textStyle: "headline"
                }
            }
        }
    }

    // The outline over everything.
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: rules.outlineColor
    }
}
