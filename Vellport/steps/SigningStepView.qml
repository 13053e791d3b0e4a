pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The Signing & Notarization step: the signing certificate card, under it a card that checks the saved notary
// credentials (or says notarization is off), and the way back to Build Setup and on to the disk image. When it
// comes into view with `refreshOnAppear` it scans the keychain and checks the app's notary credentials. The rules
// are SigningStepModel's; `embedded` drops the header, the footer and the side padding.
Item {
    id: screen

    property ProfileStore profileStore
    property StudioRouter router
    property SigningViewModel viewModel
    property string profileID
    property bool embedded: false
    property bool refreshOnAppear: false
    property int guideAction: -1
    property bool isGuideContinuationActive: false

    implicitHeight: column.implicitHeight

    SigningStepModel {
        id: signingRules
        profileStore: screen.profileStore
        viewModel: screen.viewModel
        profileID: screen.profileID
        refreshOnAppear: screen.refreshOnAppear
    }

    // The inputs arrive after the screen is made; it comes into view once they have.
    Timer {
        running: true
        interval: 0
        onTriggered: signingRules.appear()
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(screen.width, 680) - (screen.embedded ? 0 : 64)
        spacing: 20

        ColumnLayout {
            visible: !screen.embedded
            spacing: 6
            StudioText {
                text: qsTranslate("Vellport", "Signing & Notarization")
                textStyle: "title2"
                font.weight: Font.Bold
            }
            StudioText {
                Layout.fillWidth: true
                text: qsTranslate("Vellport", "Choose a signing certificate and verify your Apple credentials before shipping to customers.")
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        // The signing stage's spotlight and its action 0.
        Item {
            objectName: "guide-action-2-0"
            Layout.fillWidth: true
            OnboardingTarget.stage: OnboardingStage.Signing
            OnboardingTarget.stageTarget: true
            OnboardingTarget.targetIndexes: [0]
            implicitHeight: certificates.implicitHeight

            SigningDeveloperIDSection {
                id: certificates
                objectName: "certificateSection"
                width: parent.width
                rules: signingRules
            }
        }

        // The signing stage's default control; inside it the stage's spotlight and its action 1.
        Item {
            objectName: "guide-signing-credentials"
            Layout.fillWidth: true
            implicitHeight: notarization.implicitHeight

            Item {
                objectName: "guide-action-2-1"
                anchors.fill: parent
                OnboardingTarget.stage: OnboardingStage.Signing
                OnboardingTarget.stageTarget: true
                OnboardingTarget.targetIndexes: [1]
                OnboardingTarget.identity: "guide-signing-credentials"

                StudioCard {
                    id: notarization
                    width: parent.width
                    variant: "primary"
                    paddingPreset: "spacious"

                    ColumnLayout {
                        width: parent.width
                        spacing: 6

                        StudioViewLoader {
                            objectName: "notaryVerificationSection"
                            Layout.fillWidth: true
                            visible: signingRules.showsNotaryCard
                            viewName: "NotaryVerificationSection"
                            inputs: ({
                                    "profileStore": screen.profileStore,
                                    "profileID": screen.profileID,
                                    "signing": screen.viewModel,
                                    "compact": false
                                })

                            // Until the credentials card exists: the state of the app's check.
                            RowLayout {
                                width: parent.width
                                spacing: 10
                                Item {
                                    Layout.alignment: Qt.AlignTop
                                    implicitWidth: 18
                                    implicitHeight: 18
                                    StudioSpinner {
                                        anchors.fill: parent
                                        anchors.margins: 2
                                        visible: signingRules.notaryState.isTesting
                                        running: visible
                                    }
                                    StudioSymbol {
                                        anchors.fill: parent
                                        visible: !signingRules.notaryState.isTesting
                                        name: signingRules.notaryState.isSuccess ? "checkmark.seal.fill"
                                              : signingRules.notaryState.isFailure ? "exclamationmark.triangle.fill" : "lock.shield.fill"
                                        size: 18
                                        color: signingRules.notaryState.isSuccess ? StudioDesignTokens.green
                                               : signingRules.notaryState.isFailure ? StudioDesignTokens.orange : StudioDesignTokens.secondary
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 3
                                    StudioText {
                                        text: qsTranslate("Vellport", "Apple Notary Credentials")
                                        textStyle: "headline"
                                    }
                                    StudioText {
                                        objectName: "notaryState"
                                        Layout.fillWidth: true
                                        text: signingRules.notaryStateText
                                        textStyle: "subheadline"
                                        color: StudioDesignTokens.secondary
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            objectName: "localTestingNotice"
                            Layout.fillWidth: true
                            visible: !signingRules.showsNotaryCard
                            spacing: 6
                            RowLayout {
                                spacing: 6
                                StudioSymbol {
                                    name: "shield.slash"
                                    size: StudioDesignTokens.headlineSize + 1
                                    color: StudioDesignTokens.primary
                                }
                                StudioText {
                                    text: qsTranslate("Vellport", "Local testing only")
                                    textStyle: "headline"
                                }
                            }
                            StudioText {
                                Layout.fillWidth: true
                                text: qsTranslate("Vellport", "Notarization is off. Choose a Developer ID Application certificate to prepare a release for customers.")
                                color: StudioDesignTokens.secondary
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }
        }

        // The footer, outside an embedding view.
        StudioText {
            objectName: "verificationPendingCaption"
            Layout.fillWidth: true
            visible: !screen.embedded && signingRules.isVerificationPending
            text: qsTranslate("Vellport", "You can continue setting up the DMG. Verify notarization credentials before shipping.")
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }
        RowLayout {
            objectName: "signingNavigation"
            Layout.fillWidth: true
            visible: !screen.embedded
            StepBackButton {
                objectName: "backToBuild"
                text: qsTranslate("Vellport", "Back to Build")
                onClicked: {
                    if (screen.router)
                        screen.router.go(1)
                }
            }
            Item {
                Layout.fillWidth: true
            }
            StepContinueButton {
                text: signingRules.isVerificationPending ? qsTranslate("Vellport", "Continue Setup")
                                                  : qsTranslate("Vellport", "Continue to DMG")
                followsGuide: !signingRules.isVerificationPending
                guideAction: screen.guideAction
                isGuideContinuationActive: screen.isGuideContinuationActive
                onClicked: {
                    if (screen.router)
                        screen.router.go(3)
                }
            }
        }
    }
}
