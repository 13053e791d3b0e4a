import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Studio
import Vellport.Inspector

// "Signing & Notarization": how the app is signed and whether its notary credentials were verified, the menu of
// the keychain's signing identities with a scan button (or, with none known, what to do about it), and for a
// Developer ID identity the notary verification section of the credential sheets.
InspectorSectionCard {
    id: section

    property ProfileStore profileStore
    property string profileID
    property StudioViewModel viewModel
    // Kept for the verification section, which reads the stored Apple ID itself.
    property string savedAppleID

    header: securityModel.header

    InspectorSecurityModel {
        id: securityModel
        profileStore: section.profileStore
        profileID: section.profileID
        viewModel: section.viewModel
    }

    component ScanButton: AbstractButton {
        id: scanButton
        property InspectorSecurityModel scanModel
        objectName: "scanCertificatesButton"
        implicitWidth: 22
        implicitHeight: 22
        enabled: scanButton.scanModel && !scanButton.scanModel.isScanningCerts
        hoverEnabled: true
        Accessible.name: qsTranslate("Vellport", "Scan signing certificates")
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: qsTranslate("Vellport", "Scan Keychain for signing certificates")
        onClicked: scanButton.scanModel.scanCertificates()
        background: Rectangle {
            radius: 6
            color: StudioDesignTokens.secondaryAt(scanButton.down ? 0.16 : 0.08)
        }
        contentItem: Item {
            StudioSymbol {
                anchors.centerIn: parent
                width: 11
                height: 11
                name: "arrow.clockwise"
                size: 11
                color: StudioDesignTokens.secondaryAt(scanButton.enabled ? 1 : 0.5)
            }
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

                RowLayout {
                    Layout.fillWidth: true

                    // On the line of the first row beside it (the menu, or "No signing certificates found." with
                    // its scan button), also when hints follow under that row.
                    StudioText {
                        id: certificateLabel
                        objectName: "signingCertificateLabel"
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: Math.max(0, ((securityModel.certificatesKnown ? certificateRow.implicitHeight
                                                                                          : noCertificateRow.implicitHeight)
                                                       - certificateLabel.implicitHeight) / 2)
                        text: qsTranslate("Vellport", "Signing Certificate:")
                        textStyle: "caption"
                        font.weight: Font.Bold
                        color: StudioDesignTokens.secondary
                    }

                    RowLayout {
                        id: certificateRow
                        Layout.fillWidth: true
                        visible: securityModel.certificatesKnown
                        spacing: 8

                        InspectorMenuPicker {
                            objectName: "certificateMenu"
                            Layout.fillWidth: true
                            Accessible.name: qsTranslate("Vellport", "Signing Certificate")
                            rows: securityModel.certificateMenu
                            selectedRow: securityModel.selectedCertificateIndex
                            onChosen: value => securityModel.chooseIdentity(value)
                        }
                        ScanButton {
                            scanModel: securityModel
                        }
                    }

                    // What to do without a certificate, or that the keychain is still being listed.
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: !securityModel.certificatesKnown
                        spacing: 4

                        RowLayout {
                            id: noCertificateRow
                            Layout.fillWidth: true
                            StudioText {
                                objectName: "noCertificatesText"
                                Layout.fillWidth: true
                                text: securityModel.noCertificateHints[0]?.text ?? ""
                                textStyle: "caption2"
                                color: StudioDesignTokens.colorForRole(securityModel.noCertificateHints[0]?.color ?? "secondary")
                                wrapMode: Text.WordWrap
                            }
                            ScanButton {
                                scanModel: securityModel
                            }
                        }
                        // A positioner, not a layout: the hints are made anew whenever the certificates are read again,
                        // and a layout resized before it has placed them again reads the hints already gone.
                        Column {
                            id: moreHints
                            Layout.fillWidth: true
                            visible: securityModel.noCertificateHints.length > 1
                            spacing: 4
                            Repeater {
                                model: securityModel.noCertificateHints.slice(1)
                                delegate: StudioText {
                                    required property var modelData
                                    width: moreHints.width
                                    text: modelData.text
                                    textStyle: "caption2"
                                    color: StudioDesignTokens.colorForRole(modelData.color)
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                    }
                }

                // Filled by the credential sheets' verification section; empty until that view exists.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    visible: securityModel.showsNotarySection && notarySlot.loadsView
                    color: StudioDesignTokens.borderSubtle
                }
                StudioViewLoader {
                    id: notarySlot
                    objectName: "notaryVerificationSection"
                    Layout.fillWidth: true
                    visible: securityModel.showsNotarySection && loadsView
                    viewName: securityModel.showsNotarySection ? "NotaryVerificationSection" : ""
                    inputs: ({
                            "profileStore": section.profileStore,
                            "profileID": section.profileID,
                            "signing": section.viewModel ? section.viewModel.signingVM : null,
                            "compact": true
                        })

                    Item {}
                }
            }
        }
    }
}
