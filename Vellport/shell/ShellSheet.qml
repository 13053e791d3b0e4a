import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Shell

// The sheet of the program's windows: a StudioSheet (modal, hanging below the window's toolbar, on the studio's sheet
// surface over a dimmed window) that holds its content as below. Every sheet and alert of the main window is one of
// these.
//
//     ShellSheet {
//         shown: controller.showingThing                 // opens while true, closes when it turns false
//         onClosed: controller.showingThing = false      // it went away: Escape, close(), or the flag
//         ThingView { onDone: sheet.close() }            // the content: one item
//     }
//
// Size: the sheet takes the implicit size of its content item (plus `padding`, 0 by default: the content draws
// its own margins), kept inside the window less `margins`; its top edge stays where it is as that size changes. The
// content is laid over the whole sheet, so a content that fills its width (a layout, a loaded view) follows the
// sheet. The content gives its size through implicitWidth and implicitHeight: a layout at its root does so by
// itself; a view that StudioViewLoader loads must declare them (the loader takes the view's implicit size once it
// has loaded). A slot may hold several items of which one is visible at a time (a panel or a view): the visible one
// gives the size. Non-visual children (Connections, Timer) don't count.
//
// Content made late: `everShown` turns true when the sheet is first asked to show, before it opens, and stays
// so; a content that costs much binds its loader's `active` to it, so a window starts without the sheets it may
// never show.
//
// Closing: Escape closes it unless `closePolicy` says otherwise (Popup.NoAutoClose for a sheet that must be
// answered); the content closes it by calling `close()` or by clearing the flag. `closed` follows either way,
// once, and the keyboard focus goes back to the window, not into a text field there. With `handlesEscape`,
// Escape only emits `escapePressed`: the view's own cancel action decides (it may refuse while work runs).
StudioSheet {
    id: sheet

    property bool shown: false
    property bool handlesEscape: false

    signal escapePressed
    property bool everShown: false

    closePolicy: handlesEscape ? Popup.NoAutoClose : Popup.CloseOnEscape

    onShownChanged: {
        if (shown) {
            everShown = true
            open()
        } else {
            close()
        }
    }
    Component.onCompleted: {
        if (shown) {
            everShown = true
            open()
        }
    }
    onAboutToShow: everShown = true
    // Closing hands the focus back to the window's content, which gives it to the text field that had it last.
    onClosed: focusGuard.endEditing(sheet.contentItem.Window.window)

    TextEditingFocus {
        id: focusGuard
    }

    Shortcut {
        enabled: sheet.handlesEscape && sheet.opened
        sequences: ["Escape"]
        onActivated: sheet.escapePressed()
    }

    // Lays every content item over the whole slot; the visible ones give its size.
    contentItem: Item {
        implicitWidth: {
            let widest = 0
            for (let index = 0; index < children.length; ++index) {
                if (children[index].visible)
                    widest = Math.max(widest, children[index].implicitWidth)
            }
            return widest
        }
        implicitHeight: {
            let tallest = 0
            for (let index = 0; index < children.length; ++index) {
                if (children[index].visible)
                    tallest = Math.max(tallest, children[index].implicitHeight)
            }
            return tallest
        }

        onChildrenChanged: {
            for (let index = 0; index < children.length; ++index) {
                const content = children[index]
                content.x = 0
                content.y = 0
                content.width = Qt.binding(() => sheet.contentItem.width)
                content.height = Qt.binding(() => sheet.contentItem.height)
            }
        }
    }
}
