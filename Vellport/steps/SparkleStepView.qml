import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Studio
import Vellport.Steps

// The studio step "Sparkle 2 Auto-Updates": the one-click set-up card (or, once the app is integrated, the
// integrated card), the feed's download pattern and appcast path under "Advanced Feed Settings", and the way back
// to the notes or on to distribution.
Item {
    id: screen

    property ProfileStore profileStore
    property StudioRouter router
    property string profileID
    property SparkleViewModel viewModel
    // The studio, which tells what a release does with the app's feed.
    property StudioViewModel studioViewModel
    property bool isOnboardingPreview: false
    // The onboarding guide's current action, -1 for none, and whether the guide points at the continue button.
    property int guideAction: -1
    property bool isGuideContinuationActive: false

    property bool isAdvancedExpanded: false

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth

    SparkleStepModel {
        id: stepModel
        profileStore: screen.profileStore
        profileID: screen.profileID
        viewModel: screen.viewModel
        isOnboardingPreview: screen.isOnboardingPreview
    }

    Component.onCompleted: stepModel.appear()

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 680)
        spacing: 20

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            spacing: 4
            StudioText {
                text: qsTranslate("Vellport", "Sparkle 2 Auto-Updates")
                textStyle: "title2"
                font.weight: Font.Bold
            }
            StudioText {
                Layout.fillWidth: true
                text: stepModel.subtitle
                textStyle: "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
            }
        }

        // The set-up card until the app is integrated.
        StudioCard {
            objectName: "sparkleSetUpCard"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            visible: !stepModel.isVerified
            variant: "primary"
            paddingPreset: "spacious"

            ColumnLayout {
                width: parent.width
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    StudioIconBadge {
                        size: "small"
                        tint: "accent"
                        StudioSymbol {
                            anchors.centerIn: parent
                            name: "bolt.fill"
                            size: 12
                            color: StudioDesignTokens.accent
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        StudioText {
                            text: qsTranslate("Vellport", "Automated 1-Click Setup")
                            textStyle: "headline"
                        }
                        StudioText {
                            Layout.fillWidth: true
                            text: stepModel.setUpDescription
                            textStyle: "subheadline"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Item {
                        objectName: "guide-updates-setup"
                        Layout.fillWidth: true
                        implicitHeight: setUpButton.implicitHeight
                        StudioButton {
                            id: setUpButton
                            objectName: "guide-action-5-0"
                            OnboardingTarget.stage: OnboardingStage.Updates
                            OnboardingTarget.stageTarget: true
                            OnboardingTarget.targetIndexes: [0]
                            OnboardingTarget.identity: "guide-updates-setup"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            buttonStyle: "prominent"
                            tint: StudioDesignTokens.accent
                            controlSize: "large"
                            topPadding: 11
                            bottomPadding: 11
                            enabled: stepModel.canSetUp
                            text: stepModel.setUpTitle
                            onClicked: stepModel.setUp()

                            contentItem: Item {
                                implicitHeight: children[0].implicitHeight
                                implicitWidth: children[0].implicitWidth
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Item {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: StudioDesignTokens.headlineSize + 2
                                        height: width
                                        StudioSymbol {
                                            anchors.fill: parent
                                            visible: !stepModel.isInjecting
                                            name: "sparkles"
                                            size: parent.width
                                            color: setUpButton.labelColor
                                        }
                                        StudioSpinner {
                                            anchors.fill: parent
                                            visible: stepModel.isInjecting
                                            running: visible
                                            color: setUpButton.labelColor
                                        }
                                    }
                                    StudioText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: setUpButton.text
                                        textStyle: "headline"
                                        color: setUpButton.labelColor
                                    }
                                }
                            }
                        }
                    }

                    InjectionStatusRow {
                        objectName: "injectionStatus"
                        Layout.fillWidth: true
                        line: stepModel.statusLine
                    }
                }
            }
        }

        // The integrated card.
        Item {
            objectName: "guide-updates-verified"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            visible: stepModel.isVerified
            implicitHeight: visible ? verifiedLoader.implicitHeight : 0

            Loader {
                id: verifiedLoader
                objectName: "guide-action-5-0"
                OnboardingTarget.stage: OnboardingStage.Updates
                OnboardingTarget.stageTarget: true
                OnboardingTarget.targetIndexes: [0]
                OnboardingTarget.identity: "guide-updates-verified"
                anchors.left: parent.left
                anchors.right: parent.right
                active: stepModel.isVerified
                sourceComponent: SparkleVerifiedCardView {}
                onLoaded: {
                    const card = item as SparkleVerifiedCardView
                    card.profileStore = Qt.binding(() => screen.profileStore)
                    card.profileID = Qt.binding(() => screen.profileID)
                    card.viewModel = Qt.binding(() => screen.viewModel)
                    card.studioViewModel = Qt.binding(() => screen.studioViewModel)
                    card.isOnboardingPreview = Qt.binding(() => screen.isOnboardingPreview)
                }
            }
        }

        // Advanced feed settings.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            implicitHeight: advanced.implicitHeight + 28
            radius: 10
            color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.6)
            border.width: 1
            border.color: StudioDesignTokens.borderSubtle

            StudioDisclosureGroup {
                id: advanced
                objectName: "advancedFeedSettings"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 14
                title: qsTranslate("Vellport", "Advanced Feed Settings")
                expanded: screen.isAdvancedExpanded
                onExpandedChanged: screen.isAdvancedExpanded = expanded
                contentSpacing: 12
                labelItem: RowLayout {
                    spacing: 6
                    StudioSymbol {
                        name: "slider.horizontal.3"
                        size: StudioDesignTokens.captionSize
                        color: StudioDesignTokens.secondary
                    }
                    StudioText {
                        text: qsTranslate("Vellport", "Advanced Feed Settings")
                        textStyle: "subheadline"
                        font.weight: Font.Medium
                        color: StudioDesignTokens.secondary
                    }
                }

                FeedSettingsField {
                    objectName: "downloadPatternField"
                    label: qsTranslate("Vellport", "Download URL Pattern")
                    placeholder: "https://updates.example.com/downloads/{dmg}"
                    helpText: qsTranslate("Vellport", "Where users download the release. Use {dmg} as placeholder for the file name.")
                    value: stepModel.downloadURLPattern
                    onEdited: text => stepModel.setDownloadURLPattern(text)
                }
                FeedSettingsField {
                    objectName: "appcastPathField"
                    label: qsTranslate("Vellport", "Appcast XML Output Path")
                    placeholder: "downloads/appcast.xml"
                    helpText: qsTranslate("Vellport", "Destination file path relative to your website repo or server root.")
                    value: stepModel.appcastPath
                    onEdited: text => stepModel.setAppcastPath(text)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.topMargin: 8

            StudioButton {
                objectName: "backButton"
                buttonStyle: "bordered"
                controlSize: "large"
                symbol: "arrow.left"
                text: qsTranslate("Vellport", "Back to Notes")
                onClicked: {
                    if (screen.router)
                        screen.router.go(4) // the version and notes
                }
            }
            Item {
                Layout.fillWidth: true
            }
            StepContinueButton {
                guideAction: screen.guideAction
                isGuideContinuationActive: screen.isGuideContinuationActive
                text: qsTranslate("Vellport", "Continue to Distribution")
                headlineRow: true
                labelHorizontalPadding: 10
                labelVerticalPadding: 4
                onClicked: {
                    if (screen.router)
                        screen.router.go(6) // hosting and distribution
                }
            }
        }
    }

    component FeedSettingsField: ColumnLayout {
        id: field
        property string label
        property string placeholder
        property string helpText
        property string value
        signal edited(string text)

        Layout.fillWidth: true
        spacing: 4
        StudioText {
            text: field.label
            textStyle: "caption"
            font.weight: Font.Bold
            color: StudioDesignTokens.secondary
        }
        StepTextField {
            objectName: field.objectName + "Input"
            Layout.fillWidth: true
            text: field.value
            placeholderText: field.placeholder
            font.family: StudioDesignTokens.monospaceFamily
            font.pixelSize: 11
            selectByMouse: true
            onTextEdited: field.edited(text)
        }
        StudioText {
            Layout.fillWidth: true
            text: field.helpText
            textStyle: "caption2"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
        }
    }
}
