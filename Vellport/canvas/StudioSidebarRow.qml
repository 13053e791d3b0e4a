import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// One app of the sidebar: its icon, name (with an orange warning when its project is missing), bundle identifier
// and readiness dot, with the list's selection highlight and a context menu.
Item {
    id: row

    property string title
    property string subtitle
    property bool isSelected: false
    // An image address; empty draws the generic app icon.
    property string iconSource
    property bool projectMissing: false
    // {color, text, help}: the dot's colour role and its tool tip.
    property var readiness: ({})

    signal clicked
    signal revealRequested
    signal removeRequested

    implicitHeight: content.implicitHeight + 6 + 8

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: row.isSelected ? StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.18)
               : mouse.containsMouse ? StudioDesignTokens.secondaryAt(0.08) : "transparent"
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: event => {
            // At the click itself: the pointer's last known place may lag behind a click the system synthesised.
            if (event.button === Qt.RightButton)
                contextMenu.popup(mouse, event.x, event.y)
            else
                row.clicked()
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 10

        Item {
            implicitWidth: 28
            implicitHeight: 28

            StudioShadow {
                visible: row.iconSource.length > 0
                radius: 6.5
                blur: 3
                offsetY: 0.8
                color: Qt.rgba(0, 0, 0, 0.16)
            }
            PictureView {
                id: icon
                objectName: "sidebarAppIcon"
                anchors.fill: parent
                visible: row.iconSource.length > 0
                source: row.iconSource
                fit: true
                cornerRadius: 6.5
            }
            Rectangle {
                anchors.fill: parent
                visible: icon.visible
                radius: 6.5
                color: "transparent"
                border.width: 0.5
                border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.12)
            }
            StudioViewLoader {
                anchors.fill: parent
                visible: row.iconSource.length === 0
                viewName: "AppIconPlaceholderView"
                inputs: ({ size: 28 })

                StudioGenericAppIcon {
                    anchors.fill: parent
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            // The name at its own width, down to what the warning symbol leaves it.
            Item {
                Layout.fillWidth: true
                implicitHeight: titleText.implicitHeight

                StudioText {
                    id: titleText
                    width: Math.min(implicitWidth, parent.width - (warning.visible ? warning.width + 4 : 0))
                    text: row.title
                    textStyle: "body"
                    font.weight: row.isSelected ? Font.DemiBold : Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StudioSymbol {
                    id: warning
                    objectName: "projectMissingSymbol"
                    x: titleText.width + 4
                    anchors.verticalCenter: titleText.verticalCenter
                    visible: row.projectMissing
                    name: "exclamationmark.triangle.fill"
                    size: StudioDesignTokens.caption2Size
                    color: StudioDesignTokens.orange
                }
            }
            StudioText {
                Layout.fillWidth: true
                text: row.subtitle
                pointSize: 10
                font.family: StudioDesignTokens.monospaceFamily
                color: StudioDesignTokens.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Rectangle {
            id: dot
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: StudioDesignTokens.colorForRole(row.readiness.color ?? "")

            HoverHandler {
                id: dotHover
            }
            ToolTip.visible: dotHover.hovered && (row.readiness.help ?? "").length > 0
            ToolTip.delay: 600
            ToolTip.text: row.readiness.help ?? ""
        }
    }

    StudioMenu {
        id: contextMenu
        objectName: "appContextMenu"
        StudioMenuItem {
            objectName: "revealProjectItem"
            text: qsTranslate("Vellport", "Reveal Project in Finder")
            onTriggered: row.revealRequested()
        }
        StudioMenuSeparator {}
        StudioMenuItem {
            objectName: "removeAppItem"
            text: qsTranslate("Vellport", "Remove App from Vellport")
            destructive: true
            onTriggered: row.removeRequested()
        }
    }
}
