pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import QtQuick.Layouts
import Vellport.Canvas

// The welcome screen while no app is selected: three feature cards, the add button and a drop target over the
// whole view for a project dragged onto it. `isProjectDropTargeted` is true while a drag of files hovers; a drop
// hands every dropped address, in order, to `dropFiles`, whose answer accepts or refuses the drop.
Item {
    id: emptyState

    property bool isProjectDropTargeted: false
    // The drop's handler: takes the list of dropped file addresses, returns whether the drop is accepted.
    property var dropFiles: function (urls) { return false }
    // The add button's control, which the onboarding guide points at.
    readonly property Item addButton: addButton

    signal addProject

    DropArea {
        id: dropArea
        anchors.fill: parent
        // Only items that carry file addresses are taken.
        keys: ["text/uri-list"]
        onEntered: drag => {
            drag.accepted = drag.hasUrls
            emptyState.isProjectDropTargeted = drag.hasUrls
        }
        onExited: emptyState.isProjectDropTargeted = false
        onDropped: drop => {
            emptyState.isProjectDropTargeted = false
            if (!drop.hasUrls) {
                drop.accepted = false
                return
            }
            const accepted = emptyState.dropFiles.call(emptyState, drop.urls)
            if (accepted)
                drop.acceptProposedAction()
            else
                drop.accepted = false
        }
    }

    // The drop frame, inset 24 from every edge: a faint fill and a dashed accent outline while a drag hovers.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 24
        color: emptyState.isProjectDropTargeted ? StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.06) : "transparent"

        StudioDashedFrame {
            anchors.fill: parent
            visible: emptyState.isProjectDropTargeted
            radius: 16
            lineWidth: 2
            dash: 8
            gap: 6
            color: StudioDesignTokens.accent
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 580)
        spacing: 24

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 84
            implicitHeight: 84

            StudioShadow {
                radius: 22
                blur: 10
                offsetY: 5
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.1)
            }
            // Filled from the top-left corner to the bottom-right one.
            Shape {
                id: tile
                objectName: "welcomeTile"
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4

                StudioRoundedRectPath {
                    width: tile.width
                    height: tile.height
                    radius: 22
                    inset: 0.5
                    strokeWidth: 1
                    strokeColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.25)
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: 0
                        x2: tile.width
                        y2: tile.height
                        GradientStop {
                            position: 0
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.18)
                        }
                        GradientStop {
                            position: 1
                            color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.06)
                        }
                    }
                }
            }
            StudioSymbol {
                anchors.centerIn: parent
                name: "shippingbox.fill"
                size: 38
                color: StudioDesignTokens.accent
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            StudioText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("Vellport", "Welcome to Vellport")
                pointSize: 24
                font.weight: Font.Bold
            }
            StudioText {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 480
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTranslate("Vellport", "Native release automation and packaging studio for macOS applications.") + "\n"
                      + qsTranslate("Vellport", "Link your Xcode project to set up automated signing, DMG layout, and distribution.")
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 580
            spacing: 14

            Repeater {
                model: [
                    { symbol: "hammer.fill", title: "1. Link Project", detail: "Auto-detects schemes, bundle ID & app icons" },
                    { symbol: "lock.shield.fill", title: "2. Verify Signing", detail: "Developer ID & Apple Notary integration" },
                    { symbol: "sparkles", title: "3. 1-Click Ship", detail: "Retina DMG packaging, Sparkle feed & web sync" }
                ]

                delegate: Rectangle {
                    id: featureCard
                    required property var modelData

                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 10
                    color: StudioDesignTokens.surfaceCard
                    border.width: 1
                    border.color: StudioDesignTokens.borderSubtle

                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6

                        RowLayout {
                            spacing: 6
                            StudioSymbol {
                                name: featureCard.modelData.symbol
                                size: 13
                                color: StudioDesignTokens.accent
                            }
                            StudioText {
                                text: featureCard.modelData.title
                                textStyle: "caption"
                                font.weight: Font.Bold
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: featureCard.modelData.detail
                            textStyle: "caption2"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            spacing: 14

            StudioButton {
                id: addButton
                Layout.alignment: Qt.AlignHCenter
                buttonStyle: "prominent"
                controlSize: "large"
                tint: StudioDesignTokens.accent
                symbol: "plus.circle.fill"
                symbolSpacing: 8
                textStyle: "headline"
                fontWeight: Font.DemiBold
                leftPadding: 26
                rightPadding: 26
                topPadding: 11
                bottomPadding: 11
                text: StudioRules.shortcutText(qsTranslate("Vellport", "Add Your Mac App (⌘N)"))
                Accessible.name: qsTranslate("Vellport", "Add Your Mac App")
                onClicked: emptyState.addProject()
            }
            StudioText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTranslate("Vellport", "or drag & drop your .xcodeproj or .xcworkspace anywhere onto this window")
                textStyle: "caption"
                color: StudioDesignTokens.secondary
            }
        }
    }
}
