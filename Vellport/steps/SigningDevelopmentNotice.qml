import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The notice under the identity menu for an identity that is neither Developer ID nor the ad hoc one (an Apple
// Development identity, say): such a build runs only on this Mac and registered devices; the Developer ID guide
// and Apple's Developer ID page are one click away.
Rectangle {
    id: notice

    property SigningStepModel rules

    implicitHeight: content.implicitHeight + 28
    radius: 10
    color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.06)
    border.width: 1
    border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.2)

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            IconCircleBadgeView {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                size: 32
                icon: "warning"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    StudioText {
                        text: qsTranslate("Vellport", "Dev Signed (Development Identity)")
                        textStyle: "headline"
                    }
                    Rectangle {
                        implicitWidth: pill.implicitWidth + 14
                        implicitHeight: pill.implicitHeight + 4
                        radius: 4
                        color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.15)
                        StudioText {
                            id: pill
                            anchors.centerIn: parent
                            text: qsTranslate("Vellport", "Local Testing Only")
                            pointSize: 11
                            font.weight: Font.Bold
                            color: StudioDesignTokens.orange
                        }
                    }
                }
                StudioText {
                    Layout.fillWidth: true
                    text: qsTranslate("Vellport", "Signed with your Apple Development identity. Works on your local Mac and registered test devices only. A Developer ID Application certificate and Apple Notarization are mandatory to distribute to customers without Gatekeeper blocking.")
                    textStyle: "subheadline"
                    color: StudioDesignTokens.secondary
                    wrapMode: Text.WordWrap
                }
            }
        }
        RowLayout {
            Layout.leftMargin: 28
            spacing: 12
            StudioButton {
                objectName: "developerIDSetupGuide"
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                controlSize: "small"
                symbol: "hammer.fill"
                symbolSpacing: 5
                text: qsTranslate("Vellport", "Developer ID Setup Guide...")
                onClicked: notice.rules.openDeveloperIDGuide()
            }
            StudioButton {
                objectName: "learnAboutDeveloperID"
                buttonStyle: "borderless"
                textStyle: "caption"
                tint: StudioDesignTokens.secondary
                text: qsTranslate("Vellport", "Learn About Developer ID Distribution")
                onClicked: notice.rules.learnAboutDeveloperID()
            }
        }
    }
}
