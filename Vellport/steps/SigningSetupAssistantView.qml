pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// What the certificate card shows when the keychain holds no code-signing identity: three ways forward, each a
// row with its badge, title, description and button: create a Developer ID certificate in Xcode with the guide,
// import a certificate file, or sign ad hoc in the free local test mode.
Rectangle {
    id: assistant

    property SigningStepModel rules

    implicitHeight: content.implicitHeight + 24
    radius: 10
    color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.04)
    border.width: 1
    border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.2)

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 12

        RowLayout {
            spacing: 8
            StudioSymbol {
                name: "shield.slash"
                size: 16
                color: StudioDesignTokens.orange
            }
            StudioText {
                text: qsTranslate("Vellport", "No code signing certificates found in Keychain")
                textStyle: "caption"
                font.weight: Font.DemiBold
            }
        }
        StudioText {
            Layout.fillWidth: true
            text: qsTranslate("Vellport", "Select an option below to configure code signing for your application:")
            textStyle: "caption2"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            // A list that never changes (its colours by role, which the rows look up): a list that followed the
            // appearance would make the rows anew in the layout as the appearance changes.
            Repeater {
                model: [{
                        "name": "openGuide",
                        "symbol": "hammer.fill",
                        "colour": "accent",
                        "tint": "accent",
                        "title": qsTranslate("Vellport", "Generate in Xcode"),
                        "tag": "Recommended",
                        "description": qsTranslate("Vellport", "Guided step-by-step setup in Xcode Settings > Accounts"),
                        "button": qsTranslate("Vellport", "Open Guide..."),
                        "prominent": true
                    }, {
                        "name": "importCertificate",
                        "symbol": "doc.badge.key.fill",
                        "colour": "purple",
                        "tint": "custom",
                        "title": qsTranslate("Vellport", "Import .p12 Certificate"),
                        "tag": "",
                        "description": qsTranslate("Vellport", "Have a certificate file from your team or primary Mac?"),
                        "button": qsTranslate("Vellport", "Import .p12..."),
                        "prominent": false
                    }, {
                        "name": "enableLocalTest",
                        "symbol": "play.circle.fill",
                        "colour": "teal",
                        "tint": "custom",
                        "title": qsTranslate("Vellport", "Test Locally (Free)"),
                        "tag": "No $99 Fee",
                        "description": qsTranslate("Vellport", "Ad-hoc sign and test your DMG without an Apple Developer subscription."),
                        "button": qsTranslate("Vellport", "Enable Local Test"),
                        "prominent": false
                    }]

                delegate: Rectangle {
                    id: option

                    required property var modelData
                    required property int index

                    Layout.fillWidth: true
                    implicitHeight: row.implicitHeight + 20
                    radius: 8
                    color: StudioDesignTokens.surfaceCard
                    border.width: index === 0 ? 1 : 0
                    border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.25)

                    RowLayout {
                        id: row
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 10
                        spacing: 10

                        StudioIconBadge {
                            size: "regular"
                            tint: option.modelData.tint
                            customTint: StudioDesignTokens.colorForRole(option.modelData.colour)
                            symbol: option.modelData.symbol
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            RowLayout {
                                spacing: 4
                                StudioText {
                                    text: option.modelData.title
                                    textStyle: "caption"
                                    font.weight: Font.Bold
                                }
                                StudioBadge {
                                    visible: option.modelData.tag.length > 0
                                    style: "tag"
                                    text: option.modelData.tag
                                    tint: StudioDesignTokens.colorForRole(option.modelData.colour)
                                }
                            }
                            StudioText {
                                Layout.fillWidth: true
                                text: option.modelData.description
                                textStyle: "caption2"
                                color: StudioDesignTokens.secondary
                                wrapMode: Text.WordWrap
                            }
                        }
                        StudioButton {
                            objectName: option.modelData.name
                            controlSize: "small"
                            buttonStyle: option.modelData.prominent ? "prominent" : "bordered"
                            tint: option.modelData.prominent ? StudioDesignTokens.accent : StudioDesignTokens.primary
                            text: option.modelData.button
                            onClicked: {
                                if (option.index === 0)
                                    assistant.rules.openDeveloperIDGuide()
                                else if (option.index === 1)
                                    assistant.rules.importCertificate()
                                else
                                    assistant.rules.enableLocalTest()
                            }
                        }
                    }
                }
            }
        }
    }
}
