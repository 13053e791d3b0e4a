import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The account website's signed-out page: the ring of coloured dots around the logo, the heading, the subtitle
// and the blue "Sign In" capsule the pointer clicks.
Item {
    id: page

    readonly property Item cursorTarget: signInButton

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 30
        spacing: 30

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 245
            AccountLogoDots {
                anchors.centerIn: parent
                width: 260
                height: 260
                style: "signIn"
            }
            StudioSymbol {
                anchors.centerIn: parent
                name: "apple.logo"
                size: 60
                color: GuideReplicaPalette.siteText
            }
        }
        StudioText {
            Layout.alignment: Qt.AlignHCenter
            text: "One account for everything Apple."
            pointSize: 40
            font.weight: Font.Bold
            color: GuideReplicaPalette.siteText
        }
        StudioText {
            Layout.alignment: Qt.AlignHCenter
            text: "A single Apple Account and password gives you access to all Apple services.\nSign in to manage your account."
            pointSize: 21
            color: GuideReplicaPalette.siteGrey
            horizontalAlignment: Text.AlignHCenter
        }
        Rectangle {
            id: signInButton
            objectName: "siteSignInButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 100
            Layout.preferredHeight: 46
            radius: 23
            color: GuideReplicaPalette.siteBlue
            StudioText {
                anchors.centerIn: parent
                text: "Sign In"
                pointSize: 20
                color: "white"
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
