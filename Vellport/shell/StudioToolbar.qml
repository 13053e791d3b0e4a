pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Shell

// The main window's toolbar: the apps sidebar toggle; the selected app's icon, name, target version and build
// scheme (a menu when the studio lists schemes); the program's update check, the onboarding guide, settings
// and the release inspector toggle. The toggles' shortcuts belong to the menu commands alone: Qt fires neither
// of two controls that register the same one.
ToolBar {
    id: toolbar

    required property StudioInspectorController controller

    signal openSettings

    padding: 6
    leftPadding: 10
    rightPadding: 10

    background: Rectangle {
        color: StudioDesignTokens.surfacePanelBackground
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: StudioDesignTokens.borderRegular
        }
    }

    component ToolbarButton: ToolButton {
        id: button

        property string symbol
        property string help

        implicitWidth: 30
        implicitHeight: 28
        display: AbstractButton.IconOnly
        hoverEnabled: true
        ToolTip.visible: hovered && help.length > 0
        ToolTip.delay: 600
        ToolTip.text: help
        Accessible.name: help

        contentItem: Item {
            StudioSymbol {
                anchors.centerIn: parent
                name: button.symbol
                size: 16
                color: StudioDesignTokens.primary
                opacity: button.enabled ? 0.85 : 0.35
            }
        }
        // The style's own panel would show the focus in a hand of its own.
        background: Rectangle {
            radius: StudioDesignTokens.radiusSmall
            color: button.down ? StudioDesignTokens.secondaryAt(0.2)
                               : button.enabled && button.hovered ? StudioDesignTokens.secondaryAt(0.1) : "transparent"
        }
        // Inside: the menu bar above leaves no room outside.
        StudioFocusRing {
            shown: button.visualFocus
            inside: true
        }
    }

    // The title stands in the middle of the window, as far as the two button groups leave it room.
    Item {
        id: bar
        anchors.fill: parent
        implicitHeight: Math.max(leading.implicitHeight, title.implicitHeight, trailing.implicitHeight)

        RowLayout {
            id: leading
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            ToolbarButton {
                objectName: "sidebarToggle"
                symbol: "sidebar.left"
                help: toolbar.controller.sidebarToggleHelp
                onClicked: toolbar.controller.toggleSidebar()
            }
        }

        // The title: the selected app with its version and scheme, or the studio's name.
        RowLayout {
            id: title
            objectName: "toolbarTitle"

            readonly property real centredX: (bar.width - width) / 2
            readonly property real leftmost: leading.x + leading.width + 8
            readonly property real rightmost: trailing.x - width - 8

            x: Math.max(leftmost, Math.min(centredX, rightmost))
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Item {
                Layout.leftMargin: 10
                visible: toolbar.controller.hasSelectedProfile
                implicitWidth: 18
                implicitHeight: 18

                PictureView {
                    objectName: "toolbarAppIcon"
                    anchors.fill: parent
                    visible: toolbar.controller.toolbarIconSource.length > 0
                    source: toolbar.controller.toolbarIconSource
                    fit: true
                    cornerRadius: 4
                }
                AppIconPlaceholderView {
                    anchors.fill: parent
                    size: 18
                    visible: toolbar.controller.toolbarIconSource.length === 0
                }
            }
            StudioText {
                objectName: "toolbarTitleText"
                Layout.leftMargin: toolbar.controller.hasSelectedProfile ? 0 : 10
                Layout.rightMargin: toolbar.controller.hasSelectedProfile ? 0 : 10
                text: toolbar.controller.toolbarTitle
                textStyle: "headline"
                font.weight: toolbar.controller.hasSelectedProfile ? Font.DemiBold : Font.Medium
                color: toolbar.controller.hasSelectedProfile ? StudioDesignTokens.primary : StudioDesignTokens.secondary
                maximumLineCount: 1
            }
            StudioText {
                visible: toolbar.controller.hasSelectedProfile
                text: qsTranslate("Vellport", "Target version")
                textStyle: "caption"
                color: StudioDesignTokens.secondary
            }
            StudioBadge {
                objectName: "toolbarVersionBadge"
                Layout.rightMargin: toolbar.controller.schemeControl === "none" ? 10 : 0
                visible: toolbar.controller.hasSelectedProfile
                style: "version"
                text: toolbar.controller.viewModel.releaseNotesVM.targetVersion
            }
            StudioText {
                Layout.rightMargin: 10
                visible: toolbar.controller.schemeControl === "text"
                text: toolbar.controller.schemeLabel
                textStyle: "caption"
                font.weight: Font.Medium
                color: StudioDesignTokens.secondary
            }
            ToolButton {
                id: schemeButton
                objectName: "schemeMenuButton"
                Layout.rightMargin: 10
                visible: toolbar.controller.schemeControl === "menu"
                hoverEnabled: true
                // Not over the open menu.
                ToolTip.visible: hovered && !schemeMenu.visible
                ToolTip.delay: 600
                ToolTip.text: toolbar.controller.schemeHelp
                onClicked: schemeMenu.popup(schemeButton, 0, schemeButton.height)

                contentItem: RowLayout {
                    spacing: 4
                    StudioText {
                        text: toolbar.controller.schemeLabel
                        textStyle: "caption"
                        font.weight: Font.Medium
                        color: StudioDesignTokens.secondary
                    }
                    StudioSymbol {
                        name: "chevron.up.chevron.down"
                        size: 8
                        color: StudioDesignTokens.secondary
                    }
                }
                background: null
                StudioFocusRing {
                    shown: schemeButton.visualFocus
                    inside: true
                }

                StudioMenu {
                    id: schemeMenu
                    objectName: "schemeMenu"

                    Repeater {
                        model: toolbar.controller.schemeItems
                        delegate: StudioMenuItem {
                            required property var modelData
                            text: modelData.name
                            symbol: modelData.isCurrent ? "checkmark" : ""
                            onTriggered: toolbar.controller.viewModel.selectScheme(toolbar.controller.selectedProfileID, modelData.name)
                        }
                    }
                }
            }
        }

        RowLayout {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            CheckForUpdatesButton {
                objectName: "toolbarCheckForUpdates"
                buttonStyle: "borderless"
                // Room for its focus ring inside, around the label as the toolbar's symbol buttons leave it: as high
                // as they are.
                implicitHeight: 28
                labelHorizontalPadding: 7
                focusRing.inside: true
                help: qsTranslate("Vellport", "Check for Vellport updates")
            }
            ToolbarButton {
                objectName: "onboardingButton"
                symbol: "questionmark.circle"
                help: qsTranslate("Vellport", "Run onboarding guide")
                enabled: toolbar.controller.canRunOnboardingGuide
                onClicked: toolbar.controller.runOnboardingGuide()
            }
            ToolbarButton {
                objectName: "settingsButton"
                symbol: "gearshape"
                help: toolbar.controller.settingsHelp
                onClicked: toolbar.openSettings()
            }
            ToolbarButton {
                objectName: "inspectorToggle"
                symbol: "sidebar.right"
                help: toolbar.controller.inspectorToggleHelp
                onClicked: toolbar.controller.toggleInspector()
            }
        }
    }
}
