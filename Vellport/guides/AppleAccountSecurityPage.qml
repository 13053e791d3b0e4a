import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The account website's signed-in page at "Sign-In & Security": the holder and the section list beside the
// section's seven tiles; the pointer clicks "App-Specific Passwords".
Item {
    id: page

    readonly property Item cursorTarget: passwordsTile

    component AccountTile: Rectangle {
        id: tile

        required property string title
        required property string subtitle
        required property string icon

        Layout.fillWidth: true
        Layout.minimumWidth: 10
        // Equal shares: the grid's two columns are equally wide.
        Layout.preferredWidth: 100
        Layout.alignment: Qt.AlignTop
        implicitHeight: Math.max(92, tileRow.implicitHeight + 36)
        radius: 12
        color: GuideReplicaPalette.siteTile
        border.width: 1
        border.color: StudioDesignTokens.withOpacity(GuideReplicaPalette.siteGrey, 0.18)

        RowLayout {
            id: tileRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 18
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 10
                StudioText {
                    Layout.fillWidth: true
                    text: tile.title
                    pointSize: 20
                    font.weight: Font.DemiBold
                    color: GuideReplicaPalette.siteText
                    elide: Text.ElideRight
                }
                StudioText {
                    Layout.fillWidth: true
                    text: tile.subtitle
                    pointSize: 16
                    color: GuideReplicaPalette.siteGrey
                    elide: Text.ElideRight
                }
            }
            // "ellipsis.diamond" is three dots in a rounded square turned into a diamond.
            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: tile.icon === "ellipsis.diamond" ? 24 : symbol.implicitWidth
                implicitHeight: tile.icon === "ellipsis.diamond" ? 24 : symbol.implicitHeight

                StudioSymbol {
                    id: symbol
                    anchors.centerIn: parent
                    name: tile.icon === "ellipsis.diamond" ? "ellipsis" : tile.icon
                    size: tile.icon === "ellipsis.diamond" ? 18 : 23
                    color: GuideReplicaPalette.siteBlue
                }
                Rectangle {
                    anchors.fill: parent
                    visible: tile.icon === "ellipsis.diamond"
                    rotation: 45
                    radius: 4
                    color: "transparent"
                    border.width: 2
                    border.color: GuideReplicaPalette.siteBlue
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 40
        spacing: 40

        ColumnLayout {
            Layout.preferredWidth: 245
            Layout.maximumWidth: 245
            Layout.alignment: Qt.AlignTop
            spacing: 22

            Rectangle {
                implicitWidth: 70
                implicitHeight: 70
                radius: 35
                color: StudioDesignTokens.withOpacity(GuideReplicaPalette.siteGrey, 0.12)
            }
            StudioText {
                text: GuideReplicaPalette.holderName
                pointSize: 23
                font.weight: Font.DemiBold
                color: GuideReplicaPalette.siteText
            }
            StudioText {
                text: GuideReplicaPalette.holderEmail
                pointSize: 17
                color: GuideReplicaPalette.siteGrey
            }
            Repeater {
                model: ["Personal Information", "Sign-In & Security", "Payment and shipping", "Subscriptions",
                    "Family", "Devices", "Privacy"]
                StudioText {
                    required property string modelData
                    readonly property bool isSelected: modelData === "Sign-In & Security"
                    text: modelData
                    pointSize: 20
                    font.weight: isSelected ? Font.DemiBold : Font.Normal
                    color: isSelected ? GuideReplicaPalette.siteBlue : GuideReplicaPalette.siteText
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 18

            StudioText {
                text: "Sign-In & Security"
                pointSize: 32
                font.weight: Font.Bold
                color: GuideReplicaPalette.siteText
            }
            StudioText {
                Layout.fillWidth: true
                text: "Manage settings related to signing in to your account and account security."
                pointSize: 17
                color: GuideReplicaPalette.siteGrey
                wrapMode: Text.Wrap
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                rowSpacing: 16
                columnSpacing: 12

                AccountTile {
                    title: "Email & Phone Numbers"
                    subtitle: GuideReplicaPalette.holderEmail
                    icon: "apple.logo"
                }
                AccountTile {
                    title: "Password"
                    subtitle: "Last updated recently"
                    icon: "ellipsis.rectangle"
                }
                AccountTile {
                    title: "Account Security"
                    subtitle: "Two-factor authentication"
                    icon: "checkmark.shield"
                }
                AccountTile {
                    title: "Account Recovery"
                    subtitle: "Not Set Up"
                    icon: "lifepreserver"
                }
                AccountTile {
                    title: "Legacy Contact"
                    subtitle: "Not Set Up"
                    icon: "person.2"
                }
                AccountTile {
                    title: "Sign In with Apple"
                    subtitle: "Apps and websites"
                    icon: "apple.logo"
                }
                AccountTile {
                    id: passwordsTile
                    objectName: "sitePasswordsTile"
                    title: "App-Specific Passwords"
                    subtitle: "View details"
                    icon: "ellipsis.diamond"
                }
            }
        }
    }
}
