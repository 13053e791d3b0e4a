import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The account website's frame on its two pages: the header bar ("Apple Account", the sign-in links or "Sign
// out"), a divider, and the sign-in page (step 1) or the signed-in "Sign-In & Security" page (any other step).
Item {
    id: page

    property int step: 1
    readonly property bool isSignIn: step === 1
    // The control the pointer clicks: "Sign In", or the "App-Specific Passwords" tile.
    readonly property Item cursorTarget: isSignIn ? signIn.cursorTarget : security.cursorTarget

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 66
            Layout.leftMargin: 50
            Layout.rightMargin: 50
            StudioText {
                text: "Apple Account"
                pointSize: 25
                font.weight: Font.DemiBold
                color: GuideReplicaPalette.siteText
            }
            Item {
                Layout.fillWidth: true
            }
            StudioText {
                text: page.isSignIn ? "Sign In     Create Your Apple Account     FAQ" : "Sign out"
                pointSize: 16
                color: page.isSignIn ? GuideReplicaPalette.siteText : GuideReplicaPalette.siteBlue
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: StudioDesignTokens.withOpacity(GuideReplicaPalette.siteGrey, 0.2)
        }
        AppleAccountSignInPage {
            id: signIn
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.isSignIn
        }
        AppleAccountSecurityPage {
            id: security
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.isSignIn
        }
    }
}
