import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The account website's dialog on the guide's steps 4 to 6: naming the new password (the label typed letter by
// letter, "Create" pressed), confirming the account password (a mask typed, "Continue" pressed), and the
// generated password, drawn only as a mask, selected by a sweeping highlight with the copy hint beside it.
Item {
    id: page

    property int step: 4
    property bool showsResult: false
    property string typedLabel: ""
    property bool isClickingCreate: false
    property bool showsCopyShortcut: false
    readonly property bool reduceMotion: StudioDesignTokens.reduceMotion
    readonly property bool asksForText: step === 4 || step === 5

    component SiteText: StudioText {
        color: GuideReplicaPalette.siteText
    }

    component MainButton: Rectangle {
        property alias label: buttonLabel.text

        Layout.fillWidth: true
        implicitHeight: buttonLabel.implicitHeight + 20
        radius: 8
        color: GuideReplicaPalette.siteBlue
        StudioText {
            id: buttonLabel
            anchors.centerIn: parent
            pointSize: 15
            color: "white"
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 470
        height: column.implicitHeight + 80
        radius: 14
        color: GuideReplicaPalette.siteBackground

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 24

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 60
                implicitHeight: 60
                Accessible.ignored: true
                AccountLogoDots {
                    anchors.fill: parent
                    style: "dialog"
                    color: GuideReplicaPalette.siteBlue
                }
                StudioSymbol {
                    anchors.centerIn: parent
                    name: "apple.logo"
                    size: 25
                    color: GuideReplicaPalette.siteBlue
                }
            }
            SiteText {
                Layout.fillWidth: true
                text: page.step === 4 ? "Generate App-Specific Password"
                                      : page.step === 5 ? "Confirm Your Password" : "Your app-specific password is:"
                pointSize: 20
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            // Steps 4 and 5.
            SiteText {
                Layout.fillWidth: true
                visible: page.asksForText
                text: page.step === 4
                      ? "Use an app-specific password to sign in to an app or service not provided by Apple."
                      : "For your security, please enter the password for:\n" + GuideReplicaPalette.holderEmail
                pointSize: 15
                color: GuideReplicaPalette.siteGrey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Rectangle {
                objectName: "siteDialogField"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Layout.bottomMargin: 22
                visible: page.asksForText
                implicitWidth: page.step === 4 ? 390 : 338
                implicitHeight: 58
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: GuideReplicaPalette.siteGrey
                SiteText {
                    objectName: "siteDialogFieldText"
                    x: 18
                    width: parent.width - 36
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.typedLabel.length > 0 ? page.typedLabel : page.step === 4 ? "e.g. Bills" : "password"
                    pointSize: 18
                    color: page.typedLabel.length > 0 ? GuideReplicaPalette.siteText : GuideReplicaPalette.siteGrey
                    clip: true
                }
            }
            MainButton {
                id: mainButton
                objectName: "siteDialogMainButton"
                visible: page.asksForText
                label: page.step === 4 ? "Create" : "Continue"
                opacity: page.showsResult ? 1 : 0.35

                // The still pointer: shown once the text is complete, pressed as the demo says.
                MacOSCursorView {
                    objectName: "siteStillPointer"
                    x: (parent.width - width) / 2 + 20
                    y: (parent.height - height) / 2 + 8
                    visible: page.showsResult && !page.reduceMotion
                    isClicking: page.isClickingCreate
                }
            }
            Rectangle {
                Layout.fillWidth: true
                visible: page.asksForText
                implicitHeight: 38
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: GuideReplicaPalette.siteBlue
                StudioText {
                    anchors.centerIn: parent
                    text: "Cancel"
                    pointSize: 15
                    color: GuideReplicaPalette.siteBlue
                }
            }

            // Step 6.
            Item {
                Layout.alignment: Qt.AlignHCenter
                visible: page.step === 6
                implicitWidth: password.implicitWidth + 8
                implicitHeight: password.implicitHeight + 8

                Rectangle {
                    objectName: "siteSelectionHighlight"
                    height: parent.height
                    width: page.showsResult ? parent.width : 0
                    color: StudioDesignTokens.withOpacity(GuideReplicaPalette.siteBlue, 0.28)
                    Behavior on width {
                        enabled: !page.reduceMotion
                        NumberAnimation {
                            duration: 800
                            easing.type: Easing.Linear
                        }
                    }
                }
                SiteText {
                    id: password
                    anchors.centerIn: parent
                    text: "xxxx-xxxx-xxxx-xxxx"
                    pointSize: 26
                    font.weight: Font.DemiBold
                }
            }
            Rectangle {
                objectName: "siteCopyHint"
                Layout.alignment: Qt.AlignHCenter
                visible: page.step === 6
                implicitWidth: hint.implicitWidth + 20
                implicitHeight: hint.implicitHeight + 20
                radius: 8
                color: StudioDesignTokens.withOpacity(GuideReplicaPalette.siteBlue, 0.08)
                Row {
                    id: hint
                    anchors.centerIn: parent
                    spacing: 8
                    StudioSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: page.showsCopyShortcut ? "doc.on.clipboard" : "1.circle"
                        size: 18
                        color: GuideReplicaPalette.siteBlue
                    }
                    StudioText {
                        objectName: "siteCopyHintText"
                        // The copy key as this desktop names it.
                        text: page.showsCopyShortcut ? StudioRules.shortcutText("2. Press \u2318C to copy")
                                                     : "1. Highlight the entire password"
                        pointSize: 18
                        font.weight: Font.DemiBold
                        color: GuideReplicaPalette.siteBlue
                    }
                }
            }
            SiteText {
                Layout.alignment: Qt.AlignHCenter
                visible: page.step === 6
                text: "Highlighting does not copy it. Copy before clicking Done."
                pointSize: 14
                font.weight: Font.Medium
            }
            SiteText {
                Layout.fillWidth: true
                visible: page.step === 6
                text: "Enter this password into the password field of the app you would like to sign in to. Password is case-sensitive."
                pointSize: 15
                color: GuideReplicaPalette.siteGrey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            MainButton {
                visible: page.step === 6
                label: "Done"
            }
        }
    }
}
