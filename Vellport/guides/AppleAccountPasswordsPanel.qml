import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The account website's "App-Specific Passwords" panel: its explanation, two sample passwords and the "+" the
// pointer clicks. Fixed sample content; nothing typed later is added.
Item {
    id: page

    readonly property Item cursorTarget: addButton

    component SiteText: StudioText {
        color: GuideReplicaPalette.siteText
    }

    Rectangle {
        anchors.centerIn: parent
        width: 710
        height: 580
        radius: 14
        color: GuideReplicaPalette.siteBackground

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 24

            RowLayout {
                Layout.fillWidth: true
                SiteText {
                    text: "\u00D7"
                    pointSize: 30
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            SiteText {
                Layout.alignment: Qt.AlignHCenter
                text: "App-Specific Passwords"
                pointSize: 32
                font.weight: Font.DemiBold
            }
            SiteText {
                Layout.alignment: Qt.AlignHCenter
                text: "2 app-specific passwords"
                pointSize: 23
            }
            SiteText {
                Layout.fillWidth: true
                text: "Use an app-specific password to sign in to an app or service not provided by Apple."
                pointSize: 19
                color: GuideReplicaPalette.siteGrey
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            SiteText {
                Layout.alignment: Qt.AlignHCenter
                text: "About app-specific passwords \u2197"
                pointSize: 18
                color: GuideReplicaPalette.siteBlue
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                SiteText {
                    Layout.alignment: Qt.AlignVCenter
                    text: "Passwords"
                    pointSize: 24
                    font.weight: Font.DemiBold
                }
                Item {
                    Layout.fillWidth: true
                }
                SiteText {
                    id: addButton
                    objectName: "siteAddPasswordButton"
                    Layout.alignment: Qt.AlignVCenter
                    text: "+"
                    pointSize: 32
                    color: GuideReplicaPalette.siteBlue
                }
            }
            Repeater {
                model: ["Example app", "Testing"]
                RowLayout {
                    id: passwordRow
                    required property string modelData
                    Layout.fillWidth: true
                    SiteText {
                        text: "\u2022\u2022\u2022"
                        pointSize: 22
                        color: GuideReplicaPalette.siteBlue
                    }
                    SiteText {
                        text: passwordRow.modelData
                        pointSize: 22
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    SiteText {
                        text: "Example date   \u2296"
                        pointSize: 22
                        color: GuideReplicaPalette.siteGrey
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: revoke.implicitHeight + 24
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: GuideReplicaPalette.siteBlue
                SiteText {
                    id: revoke
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Revoke all"
                    pointSize: 18
                    color: GuideReplicaPalette.siteBlue
                }
            }
        }
    }
}
