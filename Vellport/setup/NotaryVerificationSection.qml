pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Setup
import Vellport.Studio

// The notary verification card: whether the app's saved notary credentials work, a check against Apple, and the
// credentials sheet to add or replace them. The check state is the shared signing model's, so every card shows
// the same one.
ColumnLayout {
    id: card

    property var profileStore: null
    property string profileID
    property SigningViewModel signing: null
    property bool compact: false

    readonly property alias model: cardModel

    spacing: compact ? 8 : 14

    NotaryVerificationCardModel {
        id: cardModel
        profileStore: card.profileStore
        profileID: card.profileID
        signing: card.signing
        // Read here: the sheet floats over the window, outside the content that says it is a preview.
        isPreview: card.OnboardingEnvironment.isOnboardingPreview
    }

    StudioText {
        objectName: "notaryTitle"
        textStyle: card.compact ? "subheadline" : "headline"
        // The headline style is semibold of its own; the compact title is the bold subheadline.
        font.bold: card.compact
        text: qsTranslate("Vellport", "Apple Notarization")
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 16
            implicitHeight: 16

            StudioSymbol {
                anchors.fill: parent
                visible: cardModel.indicatorSymbol.length > 0
                name: cardModel.indicatorSymbol
                size: 16
                color: StudioDesignTokens.colorForRole(cardModel.indicatorTint)
            }
            StudioSpinner {
                anchors.fill: parent
                visible: cardModel.indicatorSymbol.length === 0
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            StudioText {
                objectName: "notaryHeadline"
                Layout.fillWidth: true
                textStyle: card.compact ? "caption" : "subheadline"
                font.bold: true
                wrapMode: Text.WordWrap
                text: cardModel.headline
            }
            StudioText {
                objectName: "notaryDetail"
                Layout.fillWidth: true
                textStyle: card.compact ? "caption" : "subheadline"
                color: StudioDesignTokens.secondary
                wrapMode: Text.WordWrap
                text: cardModel.detail
            }
        }
    }
    TextEdit {
        objectName: "keychainProfileLine"
        Layout.fillWidth: true
        readOnly: true
        selectByMouse: true
        color: StudioDesignTokens.secondary
        font.pixelSize: StudioDesignTokens.captionSize
        text: cardModel.keychainProfileLine
    }
    RowLayout {
        visible: cardModel.isSuccess
        spacing: 8

        StudioButton {
            objectName: "notaryEditButton"
            controlSize: card.compact ? "small" : "regular"
            text: cardModel.primaryTitle
            onClicked: cardModel.pressPrimary()
        }
        StudioButton {
            objectName: "notaryVerifyAgainButton"
            controlSize: card.compact ? "small" : "regular"
            text: cardModel.secondaryTitle
            onClicked: cardModel.pressSecondary()
        }
    }
    ColumnLayout {
        visible: !cardModel.isSuccess
        spacing: 8

        StudioButton {
            objectName: "notaryPrimaryButton"
            buttonStyle: "prominent"
            tint: StudioDesignTokens.accent
            controlSize: card.compact ? "small" : "regular"
            enabled: cardModel.buttonsEnabled
            text: cardModel.primaryTitle
            onClicked: cardModel.pressPrimary()
        }
        StudioButton {
            objectName: "notarySecondaryButton"
            buttonStyle: "plain"
            tint: StudioDesignTokens.accent
            controlSize: card.compact ? "small" : "regular"
            enabled: cardModel.buttonsEnabled
            text: cardModel.secondaryTitle
            onClicked: cardModel.pressSecondary()
        }
    }
    StudioText {
        visible: !cardModel.isSuccess
        textStyle: "caption"
        color: StudioDesignTokens.secondary
        text: qsTranslate("Vellport", "Credentials stay in this Mac’s Keychain.")
    }
    ColumnLayout {
        visible: cardModel.isFailure
        Layout.fillWidth: true
        spacing: 4

        // The program's disclosure: a chevron that turns down while open.
        AbstractButton {
            id: detailsToggle
            objectName: "technicalDetailsToggle"
            property bool expanded: false
            text: qsTranslate("Vellport", "Technical details")
            focusPolicy: Qt.TabFocus
            padding: 0
            onClicked: expanded = !expanded

            contentItem: RowLayout {
                spacing: 6

                StudioDisclosureChevron {
                    objectName: "technicalDetailsChevron"
                    size: StudioDesignTokens.sizeOf("caption") - 1
                    expanded: detailsToggle.expanded
                }
                StudioText {
                    textStyle: "caption"
                    text: detailsToggle.text
                }
            }
            background: Item {}
            StudioFocusRing {
                shown: detailsToggle.visualFocus
            }
        }
        TextEdit {
            objectName: "technicalDetails"
            visible: detailsToggle.expanded
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: StudioDesignTokens.secondary
            font.pixelSize: StudioDesignTokens.captionSize
            text: cardModel.failureMessage
        }
    }

    // The credentials sheet, over the card's window. Each presentation gets a new model from the card.
    StudioSheet {
        id: editorSheet
        objectName: "notaryCredentialsSheet"
        // Escape runs the sheet's Cancel, which stops a running save.
        closePolicy: Popup.NoAutoClose
        visible: cardModel.showingEditor
        onClosed: cardModel.closeEditor()

        Shortcut {
            enabled: editorSheet.opened
            sequences: ["Escape"]
            onActivated: cardModel.closeEditor()
        }

        NotaryCredentialsSheet {
            model: cardModel.editor
            alreadyVerified: cardModel.editorAlreadyVerified
            isPreview: cardModel.isPreview
            onSaved: (keychainProfile, appleID, teamID) => cardModel.saveCredentials(keychainProfile, appleID, teamID)
            onOpenPasswordGuide: cardModel.openPasswordGuide()
            onDismiss: cardModel.closeEditor()
        }
    }
}
