pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Setup

// The sheet that saves an Apple ID, Team ID and app-specific password as the notary tool's keychain profile,
// verified by Apple. Everything it decides lives in `model`; a success calls `saved` once, then the sheet asks to
// close (`dismiss`). Closing it any other way reports nothing; the presenter stops a running save.
Item {
    id: sheet

    property NotaryCredentialsViewModel model
    property bool alreadyVerified: false
    property bool isPreview: false

    signal saved(string keychainProfile, string appleID, string teamID)
    signal openPasswordGuide
    signal dismiss

    function cancel() {
        sheet.dismiss()
    }
    function reportSaved() {
        if (!sheet.model || !sheet.model.isSuccess)
            return
        sheet.saved(sheet.model.keychainProfile, sheet.model.appleID, sheet.model.teamID)
        sheet.dismiss()
    }
    function focusPassword() {
        passwordField.forceActiveFocus()
    }

    implicitWidth: 560
    // The sheet's own height for the state: 480 points with the account's fields, 410 with its summary, 120 more
    // with the outcome box. The form takes the room the rest leaves, and scrolls when it needs more.
    implicitHeight: (model && model.isEditingAccountDetails ? 480 : 410) + (model && model.statusMessage !== undefined ? 120 : 0)

    Connections {
        target: sheet.model
        // The model turns successful before it keeps the trimmed Apple ID and Team ID: report once the whole
        // outcome is applied.
        function onIsSuccessChanged() {
            if (sheet.model.isSuccess)
                reportSoon.start()
        }
        function onPasswordFocusRevisionChanged() {
            sheet.focusPassword()
        }
    }
    // Shown with a new model: the password field takes the focus when the account reads as a summary.
    onModelChanged: {
        if (model && !model.isEditingAccountDetails)
            focusSoon.start()
    }
    Component.onCompleted: {
        if (model && !model.isEditingAccountDetails)
            focusSoon.start()
    }
    Timer {
        id: reportSoon
        interval: 0
        onTriggered: sheet.reportSaved()
    }
    Timer {
        id: focusSoon
        interval: 0
        onTriggered: sheet.focusPassword()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        StudioSheetBand {
            objectName: "notarySheetHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 36

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 18
                spacing: 14

                StudioIconBadge {
                    objectName: "notarySheetBadge"
                    size: "large"
                    shape: "circle"
                    tint: "accent"
                    symbol: "key.fill"
                }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true

                    StudioText {
                        textStyle: "headline"
                        text: qsTranslate("Vellport", "Apple Notarization Credentials")
                    }
                    StudioText {
                        Layout.fillWidth: true
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                        text: sheet.alreadyVerified
                              ? qsTranslate("Vellport", "Saved credentials are ready for notarization. Enter a new app-specific password only if you want to replace them.")
                              : qsTranslate("Vellport", "Enter your Apple ID and an app-specific password, then choose Save & Verify. Your Team ID is filled from the selected certificate.")
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }
        RowLayout {
            objectName: "alreadyVerifiedLabel"
            visible: sheet.alreadyVerified
            Layout.topMargin: 16
            Layout.alignment: Qt.AlignHCenter
            spacing: 6

            StudioSymbol {
                objectName: "alreadyVerifiedSymbol"
                name: "checkmark.shield"
                size: StudioDesignTokens.subheadlineSize
                color: StudioDesignTokens.green
                implicitWidth: size
                implicitHeight: size
            }
            StudioText {
                textStyle: "subheadline"
                color: StudioDesignTokens.green
                text: qsTranslate("Vellport", "Notarization credentials verified")
            }
        }

        // The form, in the grouped style: one section of the account and the password, 10 points in from the
        // sheet's sides and from what lies above and below it. The section's card pads the fields itself. It takes
        // the height the sheet leaves it and scrolls when its section needs more (the summary over an outcome box
        // with Apple's 401 tip).
        ScrollView {
            id: formScroller
            objectName: "notaryFormScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            // The margins belong to what scrolls, so the section's end can be reached.
            contentHeight: form.implicitHeight + 2 * form.margin
            clip: true
            // Shown, not only while scrolling, whenever there is more to see.
            ScrollBar.vertical: StudioScrollBar {
                objectName: "notaryFormScrollBar"
                parent: formScroller
                x: formScroller.mirrored ? 0 : formScroller.width - width
                y: formScroller.topPadding
                height: formScroller.availableHeight
                policy: formScroller.contentHeight > formScroller.availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            ColumnLayout {
                id: form
                readonly property real margin: 10
                objectName: "notaryForm"
                x: margin
                y: margin
                width: formScroller.availableWidth - 2 * margin
                spacing: 0
                enabled: sheet.model && !sheet.model.isSaving

                StudioFormSection {
                    objectName: "notaryFormSection"

                    // The account as fields or as a summary, one at a time. Swapped in one item rather than as two
                    // siblings of the form: the form would keep the slots of the pair as they were before the swap.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: accountFields.visible ? accountFields.implicitHeight : accountSummary.implicitHeight

                        ColumnLayout {
                            id: accountFields
                            visible: sheet.model && sheet.model.isEditingAccountDetails
                            width: parent.width
                            spacing: 12

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 5

                                StudioText {
                                    textStyle: "caption"
                                    font.bold: true
                                    color: StudioDesignTokens.secondary
                                    text: qsTranslate("Vellport", "Apple ID Email")
                                }
                                // Placed like the password row (see there).
                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: appleIDField.implicitHeight

                                    StudioTextField {
                                        id: appleIDField
                                        objectName: "appleIDField"
                                        width: parent.width - (restoreAppleIDButton.visible ? restoreAppleIDButton.width + 5 : 0)
                                        placeholderText: "name@example.com"
                                        Accessible.name: qsTranslate("Vellport", "Apple ID Email")
                                        text: sheet.model ? sheet.model.appleID : ""
                                        onTextEdited: sheet.model.appleID = text
                                    }
                                    StudioButton {
                                        id: restoreAppleIDButton
                                        objectName: "restoreAppleIDButton"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: sheet.model && sheet.model.canRestoreSavedAppleID
                                        buttonStyle: "borderless"
                                        symbol: "arrow.uturn.backward"
                                        help: qsTranslate("Vellport", "Restore saved Apple ID")
                                        Accessible.name: help
                                        onClicked: sheet.model.restoreSavedAppleID()
                                    }
                                }
                            }
                            NotaryTeamIDField {
                                Layout.fillWidth: true
                                teamID: sheet.model ? sheet.model.teamID : ""
                                isTeamIDFormatValid: sheet.model && sheet.model.isTeamIDValid
                                looksLikeName: sheet.model && sheet.model.teamIDLooksLikeName
                                canRestore: sheet.model && sheet.model.canRestoreSavedTeamID
                                onEdited: text => sheet.model.teamID = text
                                onRestore: sheet.model.restoreSavedTeamID()
                            }
                        }

                        ColumnLayout {
                            id: accountSummary
                            objectName: "accountSummary"
                            visible: sheet.model && !sheet.model.isEditingAccountDetails
                            width: parent.width
                            spacing: 10

                            GridLayout {
                                columns: 2
                                columnSpacing: 12
                                rowSpacing: 6

                                StudioText {
                                    color: StudioDesignTokens.secondary
                                    text: qsTranslate("Vellport", "Apple ID")
                                }
                                TextEdit {
                                    readOnly: true
                                    selectByMouse: true
                                    color: StudioDesignTokens.primary
                                    font.pixelSize: StudioDesignTokens.bodySize
                                    text: sheet.model ? sheet.model.appleID : ""
                                }
                                StudioText {
                                    color: StudioDesignTokens.secondary
                                    text: qsTranslate("Vellport", "Team ID")
                                }
                                TextEdit {
                                    readOnly: true
                                    selectByMouse: true
                                    color: StudioDesignTokens.primary
                                    font.pixelSize: StudioDesignTokens.bodySize
                                    text: sheet.model ? sheet.model.teamID : ""
                                }
                            }
                            StudioButton {
                                objectName: "editAccountDetailsButton"
                                controlSize: "small"
                                text: qsTranslate("Vellport", "Edit Account Details")
                                onClicked: sheet.model.beginEditingAccountDetails()
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 5

                        StudioText {
                            textStyle: "caption"
                            font.bold: true
                            color: StudioDesignTokens.secondary
                            text: sheet.alreadyVerified ? qsTranslate("Vellport", "New App-Specific Password")
                                                        : qsTranslate("Vellport", "App-Specific Password")
                        }
                        // The field with the undo button after it, placed by bindings rather than a RowLayout: a row layout
                        // whose own size stays the same does not place its children again when one hides in the same turn
                        // as the sheet changes height (a save or a restore closes the diagnostic box), and the field would
                        // keep the hidden button's room.
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: passwordField.implicitHeight

                            StudioTextField {
                                id: passwordField
                                objectName: "appSpecificPasswordField"
                                width: parent.width - (undoPasswordButton.visible ? undoPasswordButton.width + 5 : 0)
                                echoMode: TextInput.Password
                                placeholderText: "xxxx-xxxx-xxxx-xxxx"
                                font.family: StudioDesignTokens.monospaceFamily
                                Accessible.name: qsTranslate("Vellport", "App-Specific Password")
                                text: sheet.model ? sheet.model.appSpecificPassword : ""
                                onTextEdited: sheet.model.appSpecificPassword = text
                            }
                            StudioButton {
                                id: undoPasswordButton
                                objectName: "undoPasswordButton"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: sheet.model && sheet.model.canUndoPasswordEdit
                                buttonStyle: "borderless"
                                text: qsTranslate("Vellport", "Undo")
                                help: qsTranslate("Vellport", "Undo replacement password edit")
                                Accessible.name: help
                                onClicked: sheet.model.undoPasswordEdit()
                            }
                        }
                        StudioText {
                            Layout.fillWidth: true
                            textStyle: "caption"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            text: sheet.alreadyVerified
                                  ? qsTranslate("Vellport", "Enter a new app-specific password only to replace the saved credentials. Leaving this field empty keeps them unchanged.")
                                  : qsTranslate("Vellport", "Use an app-specific password from your Apple Account, not your account password.")
                        }
                        StudioButton {
                            objectName: "passwordGuideButton"
                            buttonStyle: "prominent"
                            tint: StudioDesignTokens.accent
                            enabled: !sheet.isPreview
                            text: qsTranslate("Vellport", "Create an App-Specific Password…")
                            help: qsTranslate("Vellport", "Open a floating guide you can follow alongside your browser")
                            onClicked: sheet.openPasswordGuide()
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "notaryDiagnosticDivider"
            visible: sheet.model && sheet.model.statusMessage !== undefined
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }
        NotaryStatusDiagnosticView {
            objectName: "notaryDiagnostic"
            visible: sheet.model && sheet.model.statusMessage !== undefined
            Layout.fillWidth: true
            message: sheet.model && sheet.model.statusMessage !== undefined ? sheet.model.statusMessage : ""
            isSuccess: sheet.model && sheet.model.isSuccess
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }
        StudioSheetBand {
            objectName: "notarySheetFooter"
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 32
            edge: Qt.BottomEdge

            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.margins: 16

                Item {
                    Layout.fillWidth: true
                }
                RowLayout {
                    objectName: "savingRow"
                    visible: sheet.model && sheet.model.isSaving
                    spacing: 6

                    StudioSpinner {
                        implicitWidth: 12
                        implicitHeight: 12
                    }
                    StudioText {
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        text: qsTranslate("Vellport", "Verifying with Apple...")
                    }
                }
                StudioButton {
                    objectName: "notaryCancelButton"
                    text: qsTranslate("Vellport", "Cancel")
                    onClicked: sheet.cancel()
                }
                StudioButton {
                    objectName: "saveAndVerifyButton"
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    enabled: !sheet.isPreview && sheet.model && sheet.model.canSave
                    text: qsTranslate("Vellport", "Save & Verify with Apple")
                    onClicked: sheet.model.saveAndVerify()
                }
            }
        }
    }
}
