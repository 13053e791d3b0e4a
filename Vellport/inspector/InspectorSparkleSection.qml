import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps
import Vellport.Inspector

// "Sparkle 2 Updates": whether the app is ready for in-app updates (the update-signing key and the updater helper
// in its project). While either is missing, an orange box with the one-click set-up (with the project missing, the
// box says so and the set-up waits for it); once both are there, what public updates still need, "Re-inject" and
// the verification details. The set-up's outcome is told by the Updates step, not here. Below: the
// check-for-updates button call to copy, and the advanced feed settings.
InspectorSectionCard {
    id: section

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel
    property bool isOnboardingPreview: false

    property bool showingSparkleButtonHelp: false
    property bool showingVerification: false
    property bool showingFeedSettings: false
    property bool copiedSnippet: false

    // One reset per press of the copy button.
    // qmllint disable unqualified
    Component {
        id: copyResetTimer
        Timer {
            id: reset
            interval: 2000
            running: true
            onTriggered: {
                section.copiedSnippet = false
                reset.destroy()
            }
        }
    }
    // qmllint enable unqualified

    header: sparkleModel.header

    InspectorSparkleModel {
        id: sparkleModel
        profileStore: section.profileStore
        profileID: section.profileID
        viewModel: section.viewModel
        isOnboardingPreview: section.isOnboardingPreview
    }

    component FeedFieldHeader: RowLayout {
        property alias title: label.text
        default property alias buttons: trailing.data

        Layout.fillWidth: true
        StudioText {
            id: label
            textStyle: "caption"
            font.weight: Font.Bold
            color: StudioDesignTokens.secondary
        }
        Item {
            Layout.fillWidth: true
        }
        Row {
            id: trailing
            spacing: 10
        }
    }

    // The body exists only while the card is open. A Loader cannot create a bound component in Qt 6.4, so the
    // body reaches the card's ids unbound.
    // qmllint disable unqualified
    Loader {
        Layout.fillWidth: true
        active: section.isExpanded
        visible: active
        sourceComponent: Component {
            ColumnLayout {
                spacing: 12

                // MARK: Status, integrated
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: sparkleModel.isConfigured
                    spacing: 12

                    StudioViewLoader {
                        objectName: "updatePublishingReadiness"
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        viewName: "UpdatePublishingReadinessView"
                        inputs: ({
                                "profileStore": section.profileStore,
                                "profileID": section.profileID,
                                "viewModel": section.viewModel
                            })
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            StudioSymbol {
                                implicitWidth: StudioDesignTokens.captionSize
                                implicitHeight: StudioDesignTokens.captionSize
                                name: "checkmark.circle.fill"
                                size: StudioDesignTokens.captionSize
                                color: StudioDesignTokens.green
                            }
                            StudioText {
                                Layout.fillWidth: true
                                text: qsTranslate("Vellport", "Updater integrated in project")
                                textStyle: "caption"
                                font.weight: Font.Bold
                                color: StudioDesignTokens.green
                                elide: Text.ElideRight
                            }
                            StudioButton {
                                objectName: "reinjectButton"
                                controlSize: "small"
                                text: sparkleModel.reinjectTitle
                                enabled: !sparkleModel.isInjecting
                                onClicked: sparkleModel.setUp()
                            }
                        }
                        StudioDisclosureGroup {
                            objectName: "verificationDetails"
                            Layout.fillWidth: true
                            title: qsTranslate("Vellport", "Verification details")
                            textStyle: "caption"
                            contentTopPadding: 6
                            contentSpacing: 6
                            expanded: section.showingVerification
                            onExpandedChanged: section.showingVerification = expanded

                            Repeater {
                                model: ["Ed25519 signing key active", "Updater integrated in the project"]
                                delegate: RowLayout {
                                    id: detail
                                    required property string modelData
                                    Layout.fillWidth: true
                                    spacing: 6
                                    StudioSymbol {
                                        Layout.alignment: Qt.AlignTop
                                        implicitWidth: StudioDesignTokens.captionSize
                                        implicitHeight: StudioDesignTokens.captionSize
                                        name: "checkmark.circle.fill"
                                        size: StudioDesignTokens.captionSize
                                        color: StudioDesignTokens.secondary
                                    }
                                    StudioText {
                                        Layout.fillWidth: true
                                        text: detail.modelData
                                        textStyle: "caption"
                                        color: StudioDesignTokens.secondary
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                        }
                    }
                }

                // MARK: Status, not set up
                Rectangle {
                    objectName: "sparkleWarningBox"
                    Layout.fillWidth: true
                    visible: !sparkleModel.isConfigured
                    implicitHeight: warning.implicitHeight + 20
                    radius: 8
                    color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.08)
                    border.width: 1
                    border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.orange, 0.2)

                    ColumnLayout {
                        id: warning
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 8

                        RowLayout {
                            spacing: 6
                            StudioSymbol {
                                implicitWidth: StudioDesignTokens.captionSize
                                implicitHeight: StudioDesignTokens.captionSize
                                name: "exclamationmark.triangle.fill"
                                size: StudioDesignTokens.captionSize
                                color: StudioDesignTokens.orange
                            }
                            StudioText {
                                objectName: "sparkleWarningTitle"
                                text: sparkleModel.warningTitle
                                textStyle: "caption"
                                font.weight: Font.Bold
                                color: StudioDesignTokens.orange
                            }
                        }
                        StudioText {
                            objectName: "sparkleWarningSentence"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: sparkleModel.warningSentence
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                        }
                        StudioButton {
                            id: setUpButton
                            objectName: "sparkleSetUpButton"
                            Layout.fillWidth: true
                            buttonStyle: "prominent"
                            tint: StudioDesignTokens.accent
                            controlSize: "small"
                            fontWeight: Font.Bold
                            enabled: sparkleModel.canSetUp
                            text: sparkleModel.setUpTitle
                            onClicked: sparkleModel.setUp()

                            contentItem: Item { // qmllint disable deferred-property-id
                                implicitWidth: setUpLabel.implicitWidth
                                implicitHeight: setUpLabel.implicitHeight
                                Row {
                                    id: setUpLabel
                                    anchors.centerIn: parent
                                    spacing: 6
                                    StudioSpinner {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: sparkleModel.isInjecting
                                        width: 10
                                        height: 10
                                        color: setUpButton.labelColor
                                    }
                                    StudioSymbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: !sparkleModel.isInjecting
                                        width: StudioDesignTokens.captionSize
                                        height: StudioDesignTokens.captionSize
                                        name: "sparkles"
                                        size: StudioDesignTokens.captionSize
                                        color: setUpButton.labelColor
                                    }
                                    StudioText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: setUpButton.text
                                        textStyle: "caption"
                                        font.weight: Font.Bold
                                        color: setUpButton.labelColor
                                    }
                                }
                            }
                        }
                    }
                }

                // MARK: Settings update button
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        StudioSymbol {
                            implicitWidth: StudioDesignTokens.caption2Size
                            implicitHeight: StudioDesignTokens.caption2Size
                            name: "curlybraces"
                            size: StudioDesignTokens.caption2Size
                            color: StudioDesignTokens.accent
                        }
                        StudioText {
                            text: qsTranslate("Vellport", "Settings update button")
                            textStyle: "caption2"
                            font.weight: Font.Bold
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        AbstractButton {
                            id: helpButton
                            objectName: "sparkleButtonHelp"
                            implicitWidth: 14
                            implicitHeight: 14
                            Accessible.name: qsTranslate("Vellport", "Settings update button")
                            onClicked: section.showingSparkleButtonHelp = !section.showingSparkleButtonHelp
                            contentItem: StudioSymbol {
                                name: "questionmark.circle"
                                size: StudioDesignTokens.caption2Size
                                color: StudioDesignTokens.secondary
                            }
                            background: Item {}
                            StudioFocusRing {
                                shown: helpButton.visualFocus
                                radius: helpButton.width / 2
                            }

                            Popup {
                                y: helpButton.height + 4
                                x: helpButton.width - width
                                width: 240
                                padding: 10
                                visible: section.showingSparkleButtonHelp
                                onClosed: section.showingSparkleButtonHelp = false
                                background: Rectangle {
                                    radius: 8
                                    color: StudioDesignTokens.surfaceCard
                                    border.width: 1
                                    border.color: StudioDesignTokens.borderRegular
                                }
                                contentItem: ColumnLayout {
                                    spacing: 6
                                    StudioText {
                                        text: sparkleModel.buttonCall
                                        textStyle: "caption"
                                        font.weight: Font.Bold
                                    }
                                    StudioText {
                                        Layout.fillWidth: true
                                        text: qsTranslate("Vellport", "Vellport auto-injects 'Check for Updates…' into your App menu. If you also want a button in Settings, copy and paste this component.")
                                        textStyle: "caption2"
                                        color: StudioDesignTokens.secondary
                                        wrapMode: Text.WordWrap
                                    }
                                }
                            }
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: snippet.implicitHeight + 12
                        radius: 6
                        color: StudioDesignTokens.surfaceCard
                        border.width: 1
                        border.color: StudioDesignTokens.secondaryAt(0.12)

                        RowLayout {
                            id: snippet
                            x: 6
                            y: 6
                            width: parent.width - 12
                            spacing: 8
                            StudioText {
                                Layout.fillWidth: true
                                text: sparkleModel.buttonCall
                                font.family: StudioDesignTokens.monospaceFamily
                                font.pixelSize: StudioDesignTokens.captionSize
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            StudioButton {
                                id: copyCall
                                objectName: "copyButtonCall"
                                buttonStyle: "plain"
                                textStyle: "caption2"
                                fontWeight: Font.DemiBold
                                symbolSpacing: 3
                                symbol: section.copiedSnippet ? "checkmark.circle.fill" : "doc.on.doc"
                                tint: section.copiedSnippet ? StudioDesignTokens.green : StudioDesignTokens.secondary
                                text: section.copiedSnippet ? qsTranslate("Vellport", "Copied") : qsTranslate("Vellport", "Copy")
                                onClicked: {
                                    sparkleModel.copyButtonCall()
                                    section.copiedSnippet = true
                                    // Every press ends its own "Copied" two seconds later; none is cancelled.
                                    copyResetTimer.createObject(section)
                                }
                            }
                        }
                    }
                }

                // MARK: Advanced feed settings
                StudioDisclosureGroup {
                    objectName: "advancedFeedSettings"
                    Layout.fillWidth: true
                    title: qsTranslate("Vellport", "Advanced feed settings")
                    textStyle: "caption2"
                    contentTopPadding: 4
                    contentSpacing: 8
                    expanded: section.showingFeedSettings
                    onExpandedChanged: section.showingFeedSettings = expanded
                    labelItem: RowLayout {
                        spacing: 4
                        StudioSymbol {
                            implicitWidth: StudioDesignTokens.caption2Size
                            implicitHeight: StudioDesignTokens.caption2Size
                            name: "slider.horizontal.3"
                            size: StudioDesignTokens.caption2Size
                            color: StudioDesignTokens.secondary
                        }
                        StudioText {
                            text: qsTranslate("Vellport", "Advanced feed settings")
                            textStyle: "caption2"
                            font.weight: Font.Medium
                            color: StudioDesignTokens.secondary
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        FeedFieldHeader {
                            title: qsTranslate("Vellport", "Download URL pattern")
                            StudioButton {
                                objectName: "copyDownloadPattern"
                                buttonStyle: "borderless"
                                textStyle: "caption"
                                text: qsTranslate("Vellport", "Copy")
                                enabled: sparkleModel.canCopyDownloadURLPattern
                                onClicked: sparkleModel.copyDownloadURLPattern()
                            }
                        }
                        InspectorTextField {
                            objectName: "downloadPatternField"
                            Layout.fillWidth: true
                            placeholderText: qsTranslate("Vellport", "URL")
                            storedText: sparkleModel.downloadURLPattern
                            onEdited: text => sparkleModel.setDownloadURLPattern(text)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        FeedFieldHeader {
                            title: qsTranslate("Vellport", "Appcast XML output")
                            StudioButton {
                                objectName: "copyAppcastPath"
                                buttonStyle: "borderless"
                                textStyle: "caption"
                                text: qsTranslate("Vellport", "Copy")
                                enabled: sparkleModel.canCopyAppcastPath
                                onClicked: sparkleModel.copyAppcastPath()
                            }
                            StudioButton {
                                objectName: "revealAppcast"
                                buttonStyle: "borderless"
                                textStyle: "caption"
                                text: qsTranslate("Vellport", "Reveal")
                                enabled: sparkleModel.canRevealAppcast
                                onClicked: sparkleModel.revealAppcast()
                            }
                        }
                        InspectorTextField {
                            objectName: "appcastPathField"
                            Layout.fillWidth: true
                            placeholderText: "downloads/appcast.xml"
                            storedText: sparkleModel.appcastPath
                            onEdited: text => sparkleModel.setAppcastPath(text)
                        }
                    }
                }
            }
        }
    }
}
