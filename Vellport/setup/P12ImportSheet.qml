pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Setup

// Imports a code-signing certificate and its private key from a .p12 file into the keychain. The import runs in
// the model, so it goes on (and still reports `imported`) when the sheet closes. `dismiss` asks the presenter to
// close the sheet; `present` and `sheetClosed` start every presentation fresh and drop the password.
Item {
    id: sheet

    signal imported
    signal dismiss

    readonly property alias model: importModel

    function present() {
        importModel.reset()
    }
    function sheetClosed() {
        importModel.reset()
    }
    // Escape and both Cancel buttons.
    function cancel() {
        sheet.dismiss()
    }

    implicitWidth: 480
    // 350 points, grown by what an error card needs, so the buttons stay inside the sheet.
    implicitHeight: Math.max(350, sheetLayout.implicitHeight)

    P12ImportViewModel {
        id: importModel
        onImported: sheet.imported()
        onDismissRequested: sheet.dismiss()
    }

    // The title and button an open panel has when nothing else is asked for, said out loud: a desktop's chooser
    // given none shows an untitled window.
    FileDialog {
        id: filePanel
        objectName: "p12FilePanel"
        title: qsTranslate("Vellport", "Open")
        acceptLabel: qsTranslate("Vellport", "Open")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTranslate("Vellport", "Certificates (*.p12)")]
        onAccepted: importModel.chooseFile(selectedFile)
    }

    ColumnLayout {
        id: sheetLayout
        anchors.fill: parent
        spacing: 0

        StudioSheetBand {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 36

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 18
                spacing: 14

                StudioIconBadge {
                    size: "large"
                    shape: "circle"
                    tint: "custom"
                    customTint: StudioDesignTokens.purple
                    symbol: "doc.badge.key.fill"
                }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true

                    StudioText {
                        textStyle: "headline"
                        text: qsTranslate("Vellport", "Import .p12 Certificate")
                    }
                    StudioText {
                        Layout.fillWidth: true
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                        text: qsTranslate("Vellport", "Imports the certificate and private key directly into your macOS Keychain.")
                    }
                }
                StudioButton {
                    objectName: "p12HeaderCancel"
                    text: qsTranslate("Vellport", "Cancel")
                    onClicked: sheet.cancel()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                StudioText {
                    textStyle: "caption"
                    font.bold: true
                    color: StudioDesignTokens.secondary
                    text: qsTranslate("Vellport", "Certificate File (.p12)")
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: fileRow.implicitHeight + 20
                    radius: StudioDesignTokens.radiusMedium
                    color: StudioDesignTokens.surfaceCard
                    border.width: 1
                    border.color: StudioDesignTokens.borderSubtle

                    RowLayout {
                        id: fileRow
                        anchors.fill: parent
                        anchors.margins: 10

                        StudioText {
                            objectName: "p12FileLabel"
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.family: importModel.hasFile ? StudioDesignTokens.monospaceFamily : StudioDesignTokens.fontFamily
                            color: importModel.hasFile ? StudioDesignTokens.primary : StudioDesignTokens.secondary
                            text: importModel.fileLabel
                        }
                        StudioButton {
                            objectName: "p12ChooseFile"
                            text: qsTranslate("Vellport", "Choose File...")
                            onClicked: StudioOpenPanels.presentAsSheet(filePanel, "certificateFile", importModel.selectedFilePath)
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                StudioText {
                    textStyle: "caption"
                    font.bold: true
                    color: StudioDesignTokens.secondary
                    text: qsTranslate("Vellport", "Export Password")
                }
                StudioTextField {
                    id: passwordField
                    objectName: "p12Password"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    placeholderText: qsTranslate("Vellport", "Enter password if protected (optional)")
                    text: importModel.password
                    onTextEdited: importModel.password = text
                    // Return does nothing here: an import starts only from its button.
                    Keys.onReturnPressed: event => event.accepted = true
                    Keys.onEnterPressed: event => event.accepted = true
                }
                StudioText {
                    textStyle: "caption2"
                    color: StudioDesignTokens.secondary
                    text: qsTranslate("Vellport", "Leave blank if the .p12 file does not have a password.")
                }
            }

            StudioCard {
                objectName: "p12ErrorCard"
                visible: importModel.errorMessage !== undefined
                Layout.fillWidth: true
                variant: "callout"
                calloutColor: StudioDesignTokens.red
                paddingPreset: "compact"

                RowLayout {
                    width: parent.width
                    spacing: 8

                    StudioSymbol {
                        name: "exclamationmark.circle.fill"
                        size: 13
                        color: StudioDesignTokens.red
                        implicitWidth: 13
                        implicitHeight: 13
                    }
                    StudioText {
                        objectName: "p12ErrorText"
                        Layout.fillWidth: true
                        textStyle: "caption"
                        color: StudioDesignTokens.red
                        wrapMode: Text.WordWrap
                        // As the tool wrote it, a closing line break included.
                        text: importModel.errorMessage !== undefined ? importModel.errorMessage : ""
                    }
                }
            }

            Item {
                Layout.fillHeight: true
            }

            RowLayout {
                Layout.fillWidth: true

                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    objectName: "p12FooterCancel"
                    text: qsTranslate("Vellport", "Cancel")
                    onClicked: sheet.cancel()
                }
                StudioButton {
                    objectName: "p12ImportButton"
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    enabled: importModel.canImport
                    text: qsTranslate("Vellport", "Import to Keychain")
                    onClicked: importModel.startImport()
                }
            }
        }
    }
}
