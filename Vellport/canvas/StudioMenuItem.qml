import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas

// One item of a StudioMenu: a check mark while checked (for a checkable item), the text, an optional `symbol`
// after it (a picker marks its current choice with "checkmark"), and at the trailing edge the keyboard shortcut
// of its action as this desktop writes it ("Ctrl+Alt+S"). `destructive` draws the text red. An item with `shown`
// false is hidden and takes no room (its size must not follow `visible`, which is false while the menu is closed:
// the menu would measure itself empty when it opens).
MenuItem {
    id: item

    property bool destructive: false
    property bool shown: true
    property string symbol

    readonly property string shortcutText: action ? StudioRules.keySequenceText(action.shortcut) : ""
    readonly property color labelColor: {
        if (!enabled)
            return StudioDesignTokens.secondaryAt(0.7)
        if (highlighted)
            return "white"
        return destructive ? StudioDesignTokens.red : StudioDesignTokens.primary
    }

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    visible: shown
    implicitHeight: shown ? implicitContentHeight + topPadding + bottomPadding : 0
    height: implicitHeight
    padding: 0
    leftPadding: 8
    rightPadding: 10
    topPadding: 3
    bottomPadding: 3
    hoverEnabled: true
    indicator: null
    arrow: null

    contentItem: RowLayout {
        spacing: 0

        StudioSymbol {
            Layout.preferredWidth: 18
            visible: item.checkable
            name: item.checked ? "checkmark" : ""
            size: 11
            color: item.labelColor
        }
        StudioText {
            objectName: "menuItemText"
            Layout.leftMargin: item.checkable ? 0 : 4
            text: item.text
            color: item.labelColor
            maximumLineCount: 1
        }
        StudioSymbol {
            Layout.leftMargin: 8
            visible: item.symbol.length > 0
            name: item.symbol
            size: 11
            color: item.labelColor
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: item.shortcutText.length > 0 ? 28 : 8
        }
        StudioText {
            objectName: "menuItemShortcut"
            visible: item.shortcutText.length > 0
            text: item.shortcutText
            color: item.highlighted && item.enabled ? Qt.rgba(1, 1, 1, 0.85) : StudioDesignTokens.secondary
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        implicitHeight: 22
        radius: StudioDesignTokens.radiusXSmall
        color: item.highlighted && item.enabled ? StudioDesignTokens.accent : "transparent"
    }
}
