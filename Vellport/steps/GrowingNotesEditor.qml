import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps

// The release notes editor: a captioned plain-text Markdown editor whose height follows its text between 180
// points and a cap taken from the window (GrowingNotesEditorModel); taller text scrolls inside. `text` is the
// caller's; every edit comes back through `edited`. A change from outside lands only when it differs from what
// is shown, and keeps the caret where it was, at most at the new end. Tab indents inside it; Ctrl+Tab and
// Ctrl+Shift+Tab move the focus on and back, and Escape leaves it for the control after it, as Ctrl+Tab does. The
// caption row says so while it has the focus.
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
        StudioText {
            objectName: "notesKeyboardHint"
            visible: holder.hasFocus
            text: heights.keyboardHint
            textStyle: "caption"
            color: StudioDesignTokens.secondary
        }
    }

    Item {
        id: holder
        readonly property bool hasFocus: area.activeFocus
        Layout.fillWidth: true
        Layout.preferredHeight: heights.editorHeight
        Accessible.role: Accessible.Grouping
        Accessible.name: "Release notes in Markdown"
        Accessible.description: heights.keyboardHint

        Rectangle {
            id: frame
            anchors.fill: parent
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
                    Accessible.description: heights.keyboardHint
                    Keys.onPressed: event => editor.moveFocus(heights.focusMoveForKey(event.key, event.modifiers), event)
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
        // Outside the frame, which clips.
        StudioFocusRing {
            shown: holder.hasFocus
            radius: frame.radius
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

    // "next" and "leave" move the keyboard focus to the control after the editor, "previous" to the one before it:
    // a control that shows the focus ring, so the keyboard's place stays in sight once the editor's ring has gone.
    // Anything else leaves the key to the text.
    function moveFocus(move, event) {
        if (move !== "next" && move !== "previous" && move !== "leave")
            return
        const target = area.nextItemInFocusChain(move !== "previous")
        if (target)
            target.forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }

    function measure() {
        heights.measure(area.text, area.width - area.leftPadding - area.rightPadding, area.contentHeight,
                        windowHeight)
    }
}
