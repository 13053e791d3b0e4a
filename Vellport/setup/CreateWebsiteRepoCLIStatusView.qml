pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Setup

// The GitHub command-line tool panel of the repository sheet: checking, connected, not logged in (Terminal
// login, copy the login command, or a personal access token) or not installed (the installer package).
Rectangle {
    id: panel

    required property CreateWebsiteRepoSheetModel sheetModel
    readonly property var vm: sheetModel.vm
    readonly property bool isChecking: sheetModel.ghState === "checking"
    readonly property bool isConnected: sheetModel.ghState === "authenticated"
    readonly property bool isNotInstalled: sheetModel.ghState === "notInstalled"
    readonly property bool isNotAuthenticated: sheetModel.ghState === "notAuthenticated"
    readonly property color tone: isConnected ? StudioDesignTokens.green : StudioDesignTokens.orange

    implicitHeight: body.implicitHeight + (isChecking || isConnected ? 20 : 24)
    radius: 8
    color: isChecking ? StudioDesignTokens.surfaceCard : StudioDesignTokens.withOpacity(tone, 0.08)
    border.width: isChecking ? 0 : 1
    border.color: StudioDesignTokens.withOpacity(tone, isConnected ? 0.25 : 0.3)

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: panel.isChecking || panel.isConnected ? 10 : 12
        spacing: 10

        RowLayout {
            objectName: "ghChecking"
            visible: panel.isChecking
            spacing: 8

            StudioSpinner {
                implicitWidth: 12
                implicitHeight: 12
            }
            StudioText {
                textStyle: "caption"
                color: StudioDesignTokens.secondary
                text: qsTranslate("Vellport", "Checking GitHub CLI authentication…")
            }
        }

        RowLayout {
            objectName: "ghConnected"
            visible: panel.isConnected
            Layout.fillWidth: true
            spacing: 8

            StudioSymbol {
                name: "checkmark.seal.fill"
                size: 13
                color: StudioDesignTokens.green
                implicitWidth: 13
                implicitHeight: 13
            }
            StudioText {
                objectName: "ghLogin"
                textStyle: "caption"
                textFormat: Text.StyledText
                text: qsTranslate("Vellport", "Connected to GitHub as") + " <b>@" + panel.sheetModel.username.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "ghRefresh"
                buttonStyle: "plain"
                textStyle: "caption2"
                tint: StudioDesignTokens.accent
                text: qsTranslate("Vellport", "Refresh")
                onClicked: panel.sheetModel.checkStatus()
            }
        }

        StudioText {
            visible: panel.isNotInstalled
            Layout.fillWidth: true
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
            text: qsTranslate("Vellport", "GitHub CLI connects Vellport to GitHub. Open the installer, complete the macOS installation, then return here and choose Check Again. Next, sign in to GitHub.")
        }

        RowLayout {
            visible: panel.isNotInstalled || panel.isNotAuthenticated
            Layout.fillWidth: true
            spacing: 6

            StudioSymbol {
                objectName: "ghProblemSymbol"
                name: panel.isNotInstalled ? "terminal.fill" : "person.crop.circle.badge.exclamationmark"
                size: 13
                color: StudioDesignTokens.orange
                implicitWidth: 13
                implicitHeight: 13
            }
            StudioText {
                objectName: "ghProblemTitle"
                textStyle: "caption"
                font.bold: true
                color: StudioDesignTokens.orange
                text: panel.isNotInstalled ? qsTranslate("Vellport", "GitHub CLI (gh) is not installed")
                                           : qsTranslate("Vellport", "GitHub CLI (gh) is not authenticated")
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "ghCheckAgain"
                controlSize: "mini"
                text: qsTranslate("Vellport", "Check Again")
                onClicked: panel.sheetModel.checkStatus()
            }
        }

        StudioText {
            visible: panel.isNotInstalled || panel.isNotAuthenticated
            Layout.fillWidth: true
            textStyle: "caption2"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
            text: panel.isNotInstalled ? panel.sheetModel.installIntro : panel.sheetModel.signInIntro
        }

        RowLayout {
            visible: panel.isNotAuthenticated
            Layout.fillWidth: true
            spacing: 8

            StudioButton {
                objectName: "ghTerminalLogin"
                buttonStyle: "prominent"
                tint: StudioDesignTokens.accent
                controlSize: "small"
                symbol: "safari"
                text: qsTranslate("Vellport", "Fast Web Login via Terminal")
                onClicked: panel.sheetModel.openTerminalLogin()
            }
            StudioButton {
                objectName: "ghCopyCommand"
                controlSize: "small"
                text: panel.vm && panel.vm.copyConfirmation ? qsTranslate("Vellport", "Copied!") : qsTranslate("Vellport", "Copy Command")
                onClicked: panel.sheetModel.copyLoginCommand()
            }
            Item {
                Layout.fillWidth: true
            }
            StudioButton {
                objectName: "ghTokenToggle"
                buttonStyle: "plain"
                textStyle: "caption2"
                tint: StudioDesignTokens.accent
                text: panel.vm && panel.vm.showTokenAuth ? qsTranslate("Vellport", "Hide Token Login") : qsTranslate("Vellport", "Use Access Token")
                onClicked: panel.sheetModel.toggleTokenForm()
            }
        }

        StudioText {
            visible: panel.isNotAuthenticated
            Layout.fillWidth: true
            textStyle: "caption"
            color: StudioDesignTokens.secondary
            wrapMode: Text.WordWrap
            text: panel.sheetModel.signInFollowUp
        }

        // The token form opens and closes with its toggle, eased in and out over 0.2 seconds; a change of block
        // shows or hides it at once.
        Item {
            objectName: "ghTokenFormReveal"
            // 0 closed, 1 open.
            property real openness: panel.vm !== null && panel.vm.showTokenAuth ? 1 : 0
            Behavior on openness {
                NumberAnimation {
                    duration: StudioDesignTokens.duration(200)
                    easing.type: Easing.InOutQuad
                }
            }

            visible: panel.isNotAuthenticated && openness > 0
            Layout.fillWidth: true
            implicitHeight: Math.round(tokenFormBox.implicitHeight * openness)
            opacity: openness
            clip: true

            Rectangle {
                id: tokenFormBox
                objectName: "ghTokenForm"
                width: parent.width
                implicitHeight: tokenForm.implicitHeight + 16
                radius: 6
                color: StudioDesignTokens.withOpacity(StudioDesignTokens.surfaceCard, 0.6)

                ColumnLayout {
                    id: tokenForm
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 8
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        StudioTextField {
                            objectName: "ghTokenField"
                            Layout.fillWidth: true
                            echoMode: TextInput.Password
                            placeholderText: qsTranslate("Vellport", "GitHub Personal Access Token (classic or fine-grained)")
                            text: panel.vm ? panel.vm.personalAccessToken : ""
                            onTextEdited: panel.vm.personalAccessToken = text
                            Keys.onReturnPressed: event => event.accepted = true
                            Keys.onEnterPressed: event => event.accepted = true
                        }
                        StudioButton {
                            objectName: "ghConnectToken"
                            buttonStyle: "prominent"
                            tint: StudioDesignTokens.accent
                            controlSize: "small"
                            enabled: panel.sheetModel.canSubmitToken
                            // A small spinner in place of the word while the token is tried.
                            busy: panel.vm !== null && panel.vm.isAuthenticatingToken
                            text: busy ? "" : qsTranslate("Vellport", "Connect")
                            onClicked: panel.sheetModel.connectToken()
                        }
                    }
                    StudioButton {
                        buttonStyle: "plain"
                        textStyle: "caption2"
                        tint: StudioDesignTokens.accent
                        text: qsTranslate("Vellport", "Generate token on GitHub (scopes: repo, read:org, gist)")
                        onClicked: Qt.openUrlExternally(panel.sheetModel.tokenPageURL)
                    }
                    StudioText {
                        objectName: "ghTokenError"
                        visible: panel.vm !== null && panel.vm.tokenAuthError !== undefined
                        Layout.fillWidth: true
                        textStyle: "caption2"
                        color: StudioDesignTokens.red
                        wrapMode: Text.WordWrap
                        text: panel.vm && panel.vm.tokenAuthError !== undefined ? panel.vm.tokenAuthError : ""
                    }
                }
            }
        }

        StudioButton {
            objectName: "ghDownloadInstaller"
            visible: panel.isNotInstalled
            buttonStyle: "prominent"
            tint: StudioDesignTokens.accent
            enabled: panel.vm !== null && !panel.vm.isDownloadingPkg
            // A small spinner in place of the symbol while the package downloads.
            busy: panel.vm !== null && panel.vm.isDownloadingPkg
            symbol: "arrow.down.circle.fill"
            text: busy ? qsTranslate("Vellport", "Downloading Installer…")
                       : qsTranslate("Vellport", "Download & Install GitHub CLI (.pkg)")
            onClicked: panel.sheetModel.downloadInstaller()
        }
        RowLayout {
            objectName: "ghDownloadError"
            visible: panel.isNotInstalled && panel.vm !== null && panel.vm.pkgErrorMessage !== undefined
            Layout.fillWidth: true
            spacing: 6

            StudioText {
                Layout.fillWidth: true
                textStyle: "caption2"
                color: StudioDesignTokens.red
                wrapMode: Text.WordWrap
                text: panel.vm && panel.vm.pkgErrorMessage !== undefined ? panel.vm.pkgErrorMessage : ""
            }
            StudioButton {
                buttonStyle: "plain"
                textStyle: "caption2"
                tint: StudioDesignTokens.accent
                text: qsTranslate("Vellport", "Open Releases Page")
                onClicked: Qt.openUrlExternally(panel.sheetModel.releasesPageURL)
            }
        }
    }
}
