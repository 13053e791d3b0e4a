pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Setup

// "Create Website & Feed Repository": owner, name, visibility and folder of the app's website repository, created
// through the GitHub command-line tool, or an existing folder linked instead. Each presentation starts from a new
// model (`present`); `created` carries the folder to record, `dismiss` asks to close. Nothing closes it while a
// repository is being created.
Item {
    id: sheet

    property string profileID
    property string appName
    property var sourceProjectPath: null
    property string outputDirectory
    property var initialOwner: null
    property string parentFolder
    property string folderName: "website"
    property string downloadsFolder: "downloads"

    readonly property alias model: sheetModel
    readonly property var vm: sheetModel.vm

    signal created(string path)
    signal dismiss

    function present() {
        // Each presentation starts at the form's top.
        scroller.ScrollBar.vertical.position = 0
        sheetModel.present({
            "appName": sheet.appName,
            "sourceProjectPath": sheet.sourceProjectPath,
            "outputDirectory": sheet.outputDirectory,
            "initialOwner": sheet.initialOwner,
            "parentFolder": sheet.parentFolder,
            "folderName": sheet.folderName,
            "downloadsFolder": sheet.downloadsFolder
        })
    }
    // Escape and Cancel; refused while creating.
    function cancel() {
        sheetModel.cancel()
    }
    function confirm() {
        sheetModel.confirm()
    }
    // Scrolls the form, as far as it must, to show the whole error box above the footer. The box takes its place and
    // the height of its wrapped message as the window lays the form out for its next frame: until that frame is
    // drawn, each move of the box scrolls again.
    property bool revealsError: false
    function revealError() {
        revealsError = errorBox.visible
        if (!revealsError)
            return
        const flickable = scroller.contentItem as Flickable
        const top = errorBox.mapToItem(flickable.contentItem, 0, 0).y - sheet.formPadding
        const bottom = top + errorBox.height + 2 * sheet.formPadding
        if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = bottom - flickable.height
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top)
    }

    // A fixed frame: the form scrolls when a state needs more room (the tool's set-up, an error), so the sheet
    // keeps its place over the window whatever it shows.
    implicitWidth: 520
    implicitHeight: 570

    readonly property real formPadding: 20

    CreateWebsiteRepoSheetModel {
        id: sheetModel
        onCreated: path => sheet.created(path)
        onDismissRequested: sheet.dismiss()
    }

    // The two pickers, each made for one presentation (StudioOpenPanels.presentNew).
    Component {
        id: linkPanel

        FolderDialog {
            objectName: "linkRepositoryPanel"
            title: qsTranslate("Vellport", "Select Existing Website Repository")
            acceptLabel: qsTranslate("Vellport", "Link Folder")
            onAccepted: sheetModel.linkFolder(selectedFolder)
        }
    }
    Component {
        id: parentPanel

        FolderDialog {
            objectName: "parentFolderPanel"
            title: qsTranslate("Vellport", "Choose Parent Folder")
            acceptLabel: qsTranslate("Vellport", "Choose Parent Folder")
            onAccepted: sheetModel.chooseParentFolder(selectedFolder)
        }
    }

    Connections {
        target: sheet.Window.window
        enabled: sheet.revealsError
        function onFrameSwapped() {
            sheet.revealsError = false
        }
    }

    // Return belongs to the confirm button.
    Shortcut {
        enabled: sheet.visible
        sequences: ["Return", "Enter"]
        onActivated: sheetModel.confirm()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StudioSheetBand {
            id: headerBand
            objectName: "repoSheetHeader"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 40

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14

                StudioSymbol {
                    objectName: "repoSheetSymbol"
                    name: "globe.badge.chevron.backward"
                    size: StudioDesignTokens.title2Size
                    color: StudioDesignTokens.accent
                    implicitWidth: size
                    implicitHeight: size
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true

                    StudioText {
                        textStyle: "headline"
                        text: qsTranslate("Vellport", "Create Website & Feed Repository")
                    }
                    StudioText {
                        Layout.fillWidth: true
                        textStyle: "caption"
                        color: StudioDesignTokens.secondary
                        wrapMode: Text.WordWrap
                        text: qsTranslate("Vellport", "Vellport scaffolds a static release site, initializes Git, and creates a remote GitHub repository.")
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }

        ScrollView {
            id: scroller
            objectName: "repoFormScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            // The padding below the form belongs to what scrolls, so the form's end can be reached.
            contentHeight: form.implicitHeight + 2 * sheet.formPadding
            clip: true
            // Shown, not only while scrolling, whenever there is more to see.
            ScrollBar.vertical: StudioScrollBar {
                objectName: "repoFormScrollBar"
                parent: scroller
                x: scroller.mirrored ? 0 : scroller.width - width
                y: scroller.topPadding
                height: scroller.availableHeight
                policy: scroller.contentHeight > scroller.availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            ColumnLayout {
                id: form
                width: scroller.availableWidth - 2 * sheet.formPadding
                x: sheet.formPadding
                y: sheet.formPadding
                spacing: 18

                CreateWebsiteRepoCLIStatusView {
                    Layout.fillWidth: true
                    sheetModel: sheetModel
                }

                ColumnLayout {
                    objectName: "ownerSection"
                    visible: sheetModel.ghState === "authenticated"
                    Layout.fillWidth: true
                    spacing: 6

                    StudioText {
                        textStyle: "caption"
                        font.bold: true
                        color: StudioDesignTokens.secondary
                        text: qsTranslate("Vellport", "Repository Owner")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        // The owner menu: the account, the organisations, a typed organisation.
                        StudioButton {
                            id: ownerButton
                            objectName: "ownerMenu"
                            text: sheetModel.ownerTitle
                            symbol: "chevron.up.chevron.down"
                            symbolAfterText: true
                            Accessible.role: Accessible.ComboBox
                            Accessible.name: qsTranslate("Vellport", "Owner")
                            onClicked: ownerMenu.popup(ownerButton, 0, ownerButton.height)

                            StudioMenu {
                                id: ownerMenu
                                objectName: "ownerMenuList"

                                StudioMenuItem {
                                    objectName: "ownerPersonal"
                                    text: sheetModel.personalOwner.title
                                    symbol: sheetModel.personalOwner.isSelected ? "checkmark" : ""
                                    onTriggered: sheetModel.chooseOwner(sheetModel.personalOwner.value)
                                }
                                StudioMenuSeparator {
                                    shown: sheetModel.organizationOwners.length > 0
                                }
                                // The organisations go between the dividers, at their own places (a Repeater in a
                                // menu puts rows that arrive later at its end).
                                Instantiator {
                                    model: sheetModel.organizationOwners
                                    delegate: StudioMenuItem {
                                        required property var modelData
                                        objectName: "ownerOrganization"
                                        text: modelData.title
                                        symbol: modelData.isSelected ? "checkmark" : ""
                                        onTriggered: sheetModel.chooseOwner(modelData.value)
                                    }
                                    onObjectAdded: (index, object) => ownerMenu.insertItem(2 + index, object as Item)
                                    onObjectRemoved: (index, object) => ownerMenu.removeItem(object as Item)
                                }
                                StudioMenuSeparator {}
                                StudioMenuItem {
                                    objectName: "ownerCustom"
                                    text: sheetModel.customOwner.title
                                    symbol: sheetModel.customOwner.isSelected ? "checkmark" : ""
                                    onTriggered: sheetModel.chooseOwner(sheetModel.customOwner.value)
                                }
                            }
                        }
                        RowLayout {
                            visible: sheetModel.customOwner.isSelected
                            Layout.fillWidth: true
                            spacing: 6

                            StudioSymbol {
                                objectName: "customOrgSymbol"
                                name: "building.2"
                                size: StudioDesignTokens.captionSize
                                color: StudioDesignTokens.secondary
                                implicitWidth: size
                                implicitHeight: size
                            }
                            StudioTextField {
                                objectName: "customOrgField"
                                Layout.fillWidth: true
                                placeholderText: qsTranslate("Vellport", "Organization name")
                                font.pixelSize: StudioDesignTokens.captionSize
                                text: sheet.vm ? sheet.vm.customOrgName : ""
                                onTextEdited: sheet.vm.customOrgName = text
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    StudioText {
                        objectName: "repoNameLabel"
                        textStyle: "caption"
                        font.bold: true
                        color: StudioDesignTokens.secondary
                        text: qsTranslate("Vellport", "Repository Name")
                    }
                    StudioTextField {
                        objectName: "repoNameField"
                        Layout.fillWidth: true
                        placeholderText: qsTranslate("Vellport", "e.g. myapp-website")
                        text: sheet.vm ? sheet.vm.repoName : ""
                        onTextEdited: {
                            const typed = text
                            const position = cursorPosition
                            sheetModel.editRepoName(typed)
                            // A cleaned name equal to the one before changes nothing in the model, so the binding
                            // would leave what was typed: show the cleaned name again.
                            if (sheet.vm && text !== sheet.vm.repoName)
                                text = Qt.binding(() => sheet.vm ? sheet.vm.repoName : "")
                            cursorPosition = Math.max(0, Math.min(position - (typed.length - text.length), text.length))
                        }
                    }
                    StudioText {
                        objectName: "remoteURLLine"
                        Layout.fillWidth: true
                        textStyle: "caption2"
                        color: StudioDesignTokens.secondary
                        font.family: StudioDesignTokens.monospaceFamily
                        elide: Text.ElideMiddle
                        text: qsTranslate("Vellport", "Remote URL: ") + sheetModel.remoteURL
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    StudioText {
                        textStyle: "caption"
                        font.bold: true
                        color: StudioDesignTokens.secondary
                        text: qsTranslate("Vellport", "Repository Visibility")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        Repeater {
                            model: [
                                { "symbol": "globe", "title": "Public", "subtitle": "Free GitHub Pages hosting", "isPrivate": false },
                                { "symbol": "lock.fill", "title": "Private", "subtitle": "Requires GitHub Pro for Pages", "isPrivate": true }
                            ]
                            delegate: Rectangle {
                                id: option
                                required property var modelData
                                readonly property bool selected: sheet.vm !== null && sheet.vm.isPrivate === modelData.isPrivate
                                objectName: modelData.isPrivate ? "privateOption" : "publicOption"
                                Layout.fillWidth: true
                                implicitHeight: optionRow.implicitHeight + 20
                                radius: 8
                                color: StudioDesignTokens.surfaceCard
                                border.width: selected ? 1.5 : 1
                                border.color: selected ? StudioDesignTokens.accent : StudioDesignTokens.secondaryAt(0.2)

                                RowLayout {
                                    id: optionRow
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 10

                                    StudioSymbol {
                                        objectName: "optionSymbol"
                                        name: option.modelData.symbol
                                        size: 15
                                        color: option.selected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
                                        implicitWidth: 15
                                        implicitHeight: 15
                                    }
                                    ColumnLayout {
                                        spacing: 2
                                        Layout.fillWidth: true

                                        StudioText {
                                            objectName: "optionTitle"
                                            textStyle: "subheadline"
                                            font.bold: true
                                            text: option.modelData.title
                                        }
                                        StudioText {
                                            textStyle: "caption2"
                                            color: StudioDesignTokens.secondary
                                            text: option.modelData.subtitle
                                        }
                                    }
                                    // Shown in both states, so the card keeps its width and its title its place.
                                    StudioSymbol {
                                        objectName: "optionMark"
                                        name: option.selected ? "checkmark.circle.fill" : "circle"
                                        size: 13
                                        color: option.selected ? StudioDesignTokens.accent : StudioDesignTokens.secondary
                                        implicitWidth: 13
                                        implicitHeight: 13
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: sheet.vm.isPrivate = option.modelData.isPrivate
                                }
                            }
                        }
                    }
                    RowLayout {
                        objectName: "privatePlanNote"
                        visible: sheet.vm !== null && sheet.vm.isPrivate
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        spacing: 6

                        StudioSymbol {
                            name: "info.circle.fill"
                            size: 11
                            color: StudioDesignTokens.orange
                            implicitWidth: 11
                            implicitHeight: 11
                        }
                        StudioText {
                            Layout.fillWidth: true
                            textStyle: "caption2"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            text: qsTranslate("Vellport", "Private repos require GitHub Pro or Team to host GitHub Pages feeds for free users.")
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
                        text: qsTranslate("Vellport", "Local Destination Path")
                    }
                    Rectangle {
                        objectName: "localPathBox"
                        Layout.fillWidth: true
                        implicitHeight: pathRow.implicitHeight + 20
                        radius: 8
                        color: StudioDesignTokens.surfaceCard
                        border.width: 1
                        border.color: StudioDesignTokens.secondaryAt(0.2)

                        RowLayout {
                            id: pathRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 8

                            StudioSymbol {
                                objectName: "localPathSymbol"
                                name: "folder"
                                size: StudioDesignTokens.bodySize
                                color: StudioDesignTokens.secondary
                                implicitWidth: size
                                implicitHeight: size
                            }
                            StudioText {
                                objectName: "localPathLabel"
                                Layout.fillWidth: true
                                textStyle: "caption"
                                elide: Text.ElideMiddle
                                text: sheetModel.localPath
                            }
                            StudioButton {
                                objectName: "browseParentFolderButton"
                                controlSize: "small"
                                text: qsTranslate("Vellport", "Browse…")
                                onClicked: StudioOpenPanels.presentNew(parentPanel, sheet, "websiteParentFolder",
                                                                           sheet.vm ? sheet.vm.selectedParentDir : "")
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "creatingBox"
                    visible: sheet.vm !== null && sheet.vm.isCreating
                    Layout.fillWidth: true
                    implicitHeight: creatingRow.implicitHeight + 24
                    radius: 8
                    color: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.08)

                    RowLayout {
                        id: creatingRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12

                        StudioSpinner {
                            implicitWidth: 14
                            implicitHeight: 14
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true

                            StudioText {
                                textStyle: "subheadline"
                                font.bold: true
                                text: qsTranslate("Vellport", "Creating Repository…")
                            }
                            StudioText {
                                objectName: "creationStep"
                                visible: text.length > 0
                                textStyle: "caption"
                                color: StudioDesignTokens.secondary
                                text: sheet.vm ? sheet.vm.creationStep : ""
                            }
                        }
                    }
                }

                Rectangle {
                    id: errorBox
                    objectName: "creationErrorBox"
                    visible: sheet.vm !== null && sheet.vm.errorMessage !== undefined
                    // An error that appears, or another in its place, is brought into view.
                    onVisibleChanged: sheet.revealError()
                    onYChanged: if (sheet.revealsError) sheet.revealError()
                    onHeightChanged: if (sheet.revealsError) sheet.revealError()
                    Layout.fillWidth: true
                    implicitHeight: errorColumn.implicitHeight + 24
                    radius: 8
                    color: StudioDesignTokens.withOpacity(StudioDesignTokens.red, 0.08)
                    border.width: 1
                    border.color: StudioDesignTokens.withOpacity(StudioDesignTokens.red, 0.3)

                    ColumnLayout {
                        id: errorColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6

                        RowLayout {
                            spacing: 6

                            StudioSymbol {
                                objectName: "creationErrorSymbol"
                                name: "exclamationmark.triangle.fill"
                                size: StudioDesignTokens.bodySize
                                color: StudioDesignTokens.red
                                implicitWidth: size
                                implicitHeight: size
                            }
                            StudioText {
                                objectName: "creationErrorTitle"
                                textStyle: "subheadline"
                                font.bold: true
                                color: StudioDesignTokens.red
                                text: qsTranslate("Vellport", "Failed to Create Repository")
                            }
                        }
                        StudioText {
                            objectName: "creationErrorMessage"
                            Layout.fillWidth: true
                            textStyle: "caption"
                            wrapMode: Text.WordWrap
                            text: sheet.vm && sheet.vm.errorMessage !== undefined ? sheet.vm.errorMessage : ""
                            onTextChanged: sheet.revealError()
                        }
                        StudioText {
                            objectName: "creationErrorHint"
                            visible: sheet.vm !== null && sheet.vm.errorRecoveryHint !== undefined
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            textStyle: "caption2"
                            color: StudioDesignTokens.secondary
                            wrapMode: Text.WordWrap
                            text: sheet.vm && sheet.vm.errorRecoveryHint !== undefined ? sheet.vm.errorRecoveryHint : ""
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: StudioDesignTokens.borderSubtle
        }
        StudioSheetBand {
            id: footerBand
            objectName: "repoSheetFooter"
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 32
            edge: Qt.BottomEdge

            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.margins: 16

                StudioButton {
                    objectName: "repoCancelButton"
                    enabled: sheetModel.isLinkEnabled
                    text: qsTranslate("Vellport", "Cancel")
                    onClicked: sheetModel.cancel()
                }
                StudioButton {
                    objectName: "linkFolderButton"
                    buttonStyle: "plain"
                    textStyle: "caption"
                    tint: StudioDesignTokens.accent
                    enabled: sheetModel.isLinkEnabled
                    symbol: "folder"
                    symbolSpacing: 4
                    text: qsTranslate("Vellport", "Link Existing Folder Instead…")
                    onClicked: StudioOpenPanels.presentNew(linkPanel, sheet, "linkWebsiteRepository")
                }
                Item {
                    Layout.fillWidth: true
                }
                StudioButton {
                    objectName: "confirmCreateButton"
                    buttonStyle: "prominent"
                    tint: StudioDesignTokens.accent
                    enabled: sheetModel.canConfirm
                    symbol: "checkmark.circle.fill"
                    labelHorizontalPadding: 8
                    busy: sheet.vm !== null && sheet.vm.isCreating
                    text: sheet.vm && sheet.vm.isCreating ? qsTranslate("Vellport", "Creating…")
                                                          : qsTranslate("Vellport", "Confirm & Create on GitHub")
                    onClicked: sheetModel.confirm()
                }
            }
        }
    }
}
