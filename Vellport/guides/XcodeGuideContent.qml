pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Guides

// The whole content of the Developer ID certificate guide, 500 × 560 points, in its sheet and in its floating
// panel: header with the keychain status, the five step nodes, the current step, the banner of a detected
// certificate and the footer. Everything it shows comes from the model.
Item {
    id: content

    required property XcodeGuideViewModel viewModel
    // Return takes the footer's primary action here (the sheet); the floating panel handles Return itself.
    property bool registersReturnKey: true
    // The rounding of the host's corners: the sheet's; none in the floating panel's window. The header's and the
    // footer's fills follow it, so they stay inside the host's border.
    property real cornerRadius: 0

    readonly property int changeDuration: StudioDesignTokens.duration(viewModel.changeDuration)

    width: 500
    height: 560
    implicitWidth: 500
    implicitHeight: 560

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: content.registersReturnKey && content.visible
        onActivated: content.viewModel.primary()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        Rectangle {
            objectName: "guideHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24
            color: StudioDesignTokens.surfaceCard
            radius: content.cornerRadius
            // Square where the band meets the step nodes.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: content.cornerRadius
                color: StudioDesignTokens.surfaceCard
            }

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 12

                IconCircleBadgeView {
                    size: 36
                    icon: "hammer"
                    fill: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.12)
                    outlineColor: StudioDesignTokens.withOpacity(StudioDesignTokens.primary, 0.12)
                }
                ColumnLayout {
                    spacing: 2
                    StudioText {
                        text: qsTranslate("Vellport", "Developer ID Setup")
                        textStyle: "headline"
                    }
                    Row {
                        spacing: 5
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6
                            height: 6
                            radius: 3
                            color: content.viewModel.isCertificateDetected ? StudioDesignTokens.green
                                                                           : StudioDesignTokens.accent
                            Behavior on color {
                                ColorAnimation {
                                    duration: content.changeDuration
                                }
                            }
                        }
                        StudioText {
                            objectName: "guideStatusText"
                            text: content.viewModel.statusText
                            pointSize: 11
                            font.weight: Font.Medium
                            color: StudioDesignTokens.secondary
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    objectName: "floatOverXcodeButton"
                    visible: content.viewModel.showsFloatButton
                    text: qsTranslate("Vellport", "Float Over Xcode")
                    symbol: "pin.fill"
                    symbolSpacing: 4
                    controlSize: "small"
                    textStyle: "caption2"
                    tint: StudioDesignTokens.primary
                    help: qsTranslate("Vellport",
                                      "Keeps this guide floating on top of all windows including full-screen Xcode")
                    onClicked: content.viewModel.floatWindow()
                }
            }
        }

        // The step nodes.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: nodes.implicitHeight + 16
            color: StudioDesignTokens.surfaceCard

            Row {
                id: nodes
                anchors.centerIn: parent
                spacing: 8
                Repeater {
                    model: 5
                    StepIndicatorNode {
                        required property int index
                        step: index + 1
                        currentStep: content.viewModel.currentStep
                        animationDuration: content.changeDuration
                        onClicked: content.viewModel.goToStep(step)
                    }
                }
            }
        }

        GuideDivider {
            Layout.fillWidth: true
        }

        // The current step.
        ScrollView {
            id: stepArea
            objectName: "guideStepArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Column {
                width: stepArea.availableWidth
                padding: 16

                GuideStep1View {
                    width: parent.width - 32
                    visible: content.viewModel.currentStep === 1
                    viewModel: content.viewModel
                }
                GuideStep2View {
                    width: parent.width - 32
                    visible: content.viewModel.currentStep === 2
                    viewModel: content.viewModel
                }
                GuideStep3View {
                    width: parent.width - 32
                    visible: content.viewModel.currentStep === 3
                    viewModel: content.viewModel
                }
                GuideStep4View {
                    width: parent.width - 32
                    visible: content.viewModel.currentStep === 4
                    viewModel: content.viewModel
                }
                GuideStep5View {
                    width: parent.width - 32
                    visible: content.viewModel.currentStep < 1 || content.viewModel.currentStep > 4
                    viewModel: content.viewModel
                }
            }
        }

        GuideDivider {
            Layout.fillWidth: true
            visible: content.viewModel.isCertificateDetected
        }

        // The detected certificate.
        Rectangle {
            objectName: "detectedBanner"
            Layout.fillWidth: true
            visible: content.viewModel.isCertificateDetected
            implicitHeight: banner.implicitHeight + 16
            color: StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.12)

            RowLayout {
                id: banner
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 12

                Rectangle {
                    width: 32
                    height: 32
                    radius: 16
                    color: StudioDesignTokens.withOpacity(StudioDesignTokens.green, 0.2)
                    StudioSymbol {
                        anchors.centerIn: parent
                        name: "checkmark.seal.fill"
                        size: 18
                        color: StudioDesignTokens.green
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    StudioText {
                        text: qsTranslate("Vellport", "Developer ID Detected!")
                        textStyle: "caption"
                        font.weight: Font.Bold
                        color: StudioDesignTokens.green
                    }
                    StudioText {
                        objectName: "detectedCertificateName"
                        Layout.fillWidth: true
                        text: content.viewModel.bannerDetail
                        pointSize: 11
                        color: StudioDesignTokens.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                StudioButton {
                    objectName: "continueToSignButton"
                    text: qsTranslate("Vellport", "Continue to Sign")
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    controlSize: "small"
                    onClicked: content.viewModel.done()
                }
            }
        }

        GuideDivider {
            Layout.fillWidth: true
        }

        // Footer.
        Rectangle {
            objectName: "guideFooter"
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 20
            color: StudioDesignTokens.surfaceCard
            radius: content.cornerRadius
            // Square where the band meets the divider above it.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: content.cornerRadius
                color: StudioDesignTokens.surfaceCard
            }

            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 10
                anchors.bottomMargin: 10

                StudioButton {
                    objectName: "previousStepButton"
                    visible: content.viewModel.showsPrevious
                    text: qsTranslate("Vellport", "Previous")
                    symbol: "chevron.left"
                    symbolSpacing: 4
                    controlSize: "small"
                    tint: StudioDesignTokens.primary
                    onClicked: content.viewModel.previous()
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    id: primaryButton
                    objectName: "guidePrimaryButton"
                    text: content.viewModel.primaryTitle
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    controlSize: "small"
                    onClicked: content.viewModel.primary()

                    // "Next Step" carries its chevron after the text.
                    StudioSymbol {
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        visible: content.viewModel.primaryAction === "next"
                        name: "chevron.right"
                        size: StudioDesignTokens.captionSize
                        color: "white"
                    }
                    rightPadding: content.viewModel.primaryAction === "next" ? 8 + 4 + StudioDesignTokens.captionSize : 8
                }
            }
        }
    }
}
