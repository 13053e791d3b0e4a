import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// A drawn replica of the program's notary credentials sheet (designed at 560 × 380 and scaled to fit): at step 7
// the password field is highlighted and the drawn pointer aims at it; once the demo reaches its result the field
// holds the pasted password and "Save & Verify with Apple" is at full strength. A picture only.
GuideReplicaFrame {
    id: scene

    property int step: 7
    property bool showsResult: false
    readonly property bool reduceMotion: StudioDesignTokens.reduceMotion
    readonly property bool marksField: step === 7

    designWidth: 560
    designHeight: 380
    background: StudioDesignTokens.palette.window
    cornerRadius: 12
    enabled: false
    Accessible.ignored: true

    component DrawnButton: Rectangle {
        property alias label: buttonText.text
        property alias textStyle: buttonText.textStyle
        property alias textColor: buttonText.color
        property real padding: 8

        implicitWidth: buttonText.implicitWidth + 2 * padding
        implicitHeight: buttonText.implicitHeight + 2 * padding
        StudioText {
            id: buttonText
            anchors.centerIn: parent
        }
    }

    ColumnLayout {
        width: scene.designWidth
        height: scene.designHeight
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            implicitHeight: form.implicitHeight + 32
            radius: 12
            color: StudioDesignTokens.secondaryAt(0.08)

            ColumnLayout {
                id: form
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                RowLayout {
                    StudioText {
                        text: qsTranslate("Vellport", "Apple ID")
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    StudioText {
                        text: GuideReplicaPalette.holderEmail
                        color: StudioDesignTokens.secondary
                    }
                }
                RowLayout {
                    StudioText {
                        text: qsTranslate("Vellport", "Team ID")
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    StudioText {
                        text: "DFBAA78724"
                        color: StudioDesignTokens.secondary
                    }
                }
                DrawnButton {
                    padding: 6
                    radius: 5
                    color: StudioDesignTokens.secondaryAt(0.1)
                    label: qsTranslate("Vellport", "Edit Account Details")
                    textStyle: "caption"
                }
                GuideDivider {
                    Layout.fillWidth: true
                }
                StudioText {
                    text: qsTranslate("Vellport", "New App-Specific Password")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                }
                Rectangle {
                    id: passwordField
                    objectName: "replicaPasswordField"
                    Layout.fillWidth: true
                    implicitHeight: fieldText.implicitHeight + 16
                    radius: 6
                    color: StudioDesignTokens.surfaceCard
                    border.width: scene.marksField ? 2 : 1
                    border.color: scene.marksField ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.15)

                    StudioText {
                        id: fieldText
                        objectName: "replicaPasswordText"
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: scene.showsResult ? "\u2022".repeat(16) : "xxxx-xxxx-xxxx-xxxx"
                        font.family: StudioDesignTokens.monospaceFamily
                        color: StudioDesignTokens.secondary
                    }
                }
                StudioText {
                    Layout.fillWidth: true
                    text: qsTranslate("Vellport", "Enter a new app-specific password only to replace the saved credentials. Leaving this field empty keeps them unchanged.")
                    textStyle: "caption"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.Wrap
                }
                DrawnButton {
                    radius: 6
                    color: StudioDesignTokens.accent
                    label: qsTranslate("Vellport", "Create an App-Specific Password\u2026")
                    textStyle: "subheadline"
                    textColor: "white"
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        }
        GuideDivider {
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            Item {
                Layout.fillWidth: true
            }
            DrawnButton {
                radius: 6
                color: StudioDesignTokens.secondaryAt(0.08)
                label: qsTranslate("Vellport", "Cancel")
            }
            DrawnButton {
                objectName: "replicaSaveButton"
                radius: 6
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, scene.showsResult ? 1 : 0.4)
                label: qsTranslate("Vellport", "Save & Verify with Apple")
                textStyle: "subheadline"
                textColor: "white"
            }
        }
    }

    SchematicCursorOverlay {
        visible: !scene.reduceMotion
        target: scene.marksField && !scene.reduceMotion ? passwordField : null
        approachOffset: Qt.size(60, 40)
    }
}
