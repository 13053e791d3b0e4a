import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The release notes editor: a captioned plain-text Markdown editor whose height follows its text between 180
// points and a cap taken from the window (GrowingNotesEditorModel); taller text scrolls inside. `text` is the
// caller's; every edit comes back through `edited`. A change from outside lands only when it differs from what
// is shown, and keeps the caret where it was, at most at the new end.
ColumnLayout {
    id: editor

    property string text
    readonly property TextArea textArea: area

    signal edited(string text)

    spacing: 6

    GrowingNotesEditorModel {
        id: heights
    }

    RowLayout {
        Layout.fillWidth: true
        StudioText {
            text: qsTranslate("Vellport", "Release notes (Markdown)")
            textStyle: "caption"
            font.weight: Font.Bold
            color: StudioDesignTokens.secondary
        }
        Item {
            Layout.fillWidth: true
        }
    }

    Rectangle {
        id: frame
        Layout.fillWidth: true
        Layout.preferredHeight: heights.editorHeight
        radius: 8
        color: StudioDesignTokens.surfaceCard
        clip: true

        ScrollView {
            id: scroller
            anchors.fill: parent
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            TextArea {
                id: area
                objectName: "notesTextArea"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                persistentSelection: true
                padding: 8
                color: StudioDesignTokens.primary
                selectionColor: StudioDesignTokens.withOpacity(StudioDesignTokens.accent, 0.35)
                selectedTextColor: StudioDesignTokens.primary
                font.family: StudioDesignTokens.monospaceFamily
                font.pixelSize: StudioDesignTokens.bodySize
                background: null
                Accessible.name: "Release notes in Markdown"
                Component.onCompleted: text = editor.text
                onTextChanged: {
                    if (text !== editor.text)
                        editor.edited(text)
                    editor.measure()
                }
                onContentHeightChanged: editor.measure()
                onWidthChanged: editor.measure()
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 1
            border.color: StudioDesignTokens.secondaryAt(0.15)
        }
    }

    onTextChanged: {
        const caret = heights.caretAfterReplacing(area.text, text, area.cursorPosition)
        if (caret < 0)
            return
        area.text = text
        area.cursorPosition = caret
    }

    readonly property real windowHeight: Window.window ? Window.height : -1
    onWindowHeightChanged: measure()

    function measure() {
        heights.measure(area.text, area.width - area.leftPadding - area.rightPadding, area.contentHeight,
                        windowHeight)
    }
}
