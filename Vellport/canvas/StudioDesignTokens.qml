pragma Singleton
import QtQuick

// The design constants every view draws with: the accent, radii, borders, surfaces, spacings, the text styles
// and the system colours. Light or dark follows the lightness of the application palette; animations honour
// `reduceMotion`, which the application sets from its own setting.
QtObject {
    id: tokens

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
    readonly property bool isDark: palette.window.hslLightness < 0.5

    readonly property color accent: Qt.rgba(68 / 255, 119 / 255, 230 / 255, 1)

    readonly property real radiusLarge: 12
    readonly property real radiusMedium: 8
    readonly property real radiusSmall: 6
    readonly property real radiusXSmall: 4
    readonly property real radiusCapsule: 999

    readonly property real borderWidth: 1
    readonly property real borderSubtleOpacity: 0.12
    readonly property real borderRegularOpacity: 0.18
    readonly property real borderStrongOpacity: 0.28
    readonly property color borderSubtle: secondaryAt(borderSubtleOpacity)
    readonly property color borderRegular: secondaryAt(borderRegularOpacity)

    // The system control background, the window background at 0.6, the secondary colour at 0.06.
    readonly property color surfaceCard: palette.base
    readonly property color surfaceCardSecondary: Qt.rgba(palette.window.r, palette.window.g, palette.window.b, 0.6)
    readonly property color surfaceFaint: secondaryAt(0.06)
    readonly property color surfacePanelBackground: isDark ? Qt.rgba(0.075, 0.075, 0.075, 1) : Qt.rgba(0.965, 0.965, 0.965, 1)
    readonly property color surfaceCanvasBackground: isDark ? Qt.rgba(0.145, 0.145, 0.145, 1) : Qt.rgba(1, 1, 1, 1)

    readonly property color borderStrong: secondaryAt(borderStrongOpacity)

    // What the system draws around the studio's own views, in the same hand: windows, sheets and alerts, their
    // dimmed backdrop and shadow, menus, tool tips and text fields.
    readonly property color surfaceWindow: palette.window
    readonly property color surfaceSheet: palette.window
    readonly property color surfaceMenu: isDark ? Qt.lighter(palette.window, 1.12) : palette.base
    readonly property color surfaceToolTip: isDark ? Qt.lighter(palette.window, 1.2) : palette.base
    readonly property color surfaceField: palette.base
    readonly property color sheetDim: Qt.rgba(0, 0, 0, isDark ? 0.5 : 0.22)
    readonly property color shadow: Qt.rgba(0, 0, 0, isDark ? 0.55 : 0.22)
    // The keyboard focus ring (StudioFocusRing): the accent, opaque, outside a white halo. The accent holds 3:1
    // against the window's backgrounds in both appearances; the halo against a control filled with the accent or a
    // dark one.
    readonly property color focusRing: accent
    readonly property color focusRingHalo: "white"
    readonly property real focusRingWidth: 2
    readonly property real focusRingHaloWidth: 2
    readonly property color selectionFill: withOpacity(accent, isDark ? 0.3 : 0.16)
    readonly property real radiusSheet: radiusLarge
    // How far below the window's toolbar a sheet hangs, and the least room it keeps to the window's other edges.
    readonly property real sheetTopGap: 8
    readonly property real radiusMenu: radiusSmall

    readonly property real spacingXSmall: 6
    readonly property real spacingSmall: 10
    readonly property real spacingMedium: 12
    readonly property real spacingLarge: 16
    readonly property real spacingXLarge: 20

    // The label colours: primary text and the quieter secondary text (half strength, as the system's).
    readonly property color primary: palette.windowText
    readonly property color secondary: secondaryAt(1)

    // The system colours, each in its light and dark form.
    readonly property color green: isDark ? Qt.rgba(48 / 255, 209 / 255, 88 / 255, 1) : Qt.rgba(52 / 255, 199 / 255, 89 / 255, 1)
    readonly property color orange: isDark ? Qt.rgba(1, 159 / 255, 10 / 255, 1) : Qt.rgba(1, 149 / 255, 0, 1)
    readonly property color red: isDark ? Qt.rgba(1, 69 / 255, 58 / 255, 1) : Qt.rgba(1, 59 / 255, 48 / 255, 1)
    readonly property color cyan: isDark ? Qt.rgba(100 / 255, 210 / 255, 1, 1) : Qt.rgba(50 / 255, 173 / 255, 230 / 255, 1)
    readonly property color yellow: isDark ? Qt.rgba(1, 214 / 255, 10 / 255, 1) : Qt.rgba(1, 204 / 255, 0, 1)
    readonly property color teal: isDark ? Qt.rgba(64 / 255, 200 / 255, 224 / 255, 1) : Qt.rgba(48 / 255, 176 / 255, 199 / 255, 1)
    readonly property color purple: isDark ? Qt.rgba(191 / 255, 90 / 255, 242 / 255, 1) : Qt.rgba(175 / 255, 82 / 255, 222 / 255, 1)
    // The stepper header's mark of a ready step.
    readonly property color stepComplete: Qt.rgba(0.2, 0.78, 0.35, 1)
    readonly property color gray: isDark ? Qt.rgba(152 / 255, 152 / 255, 157 / 255, 1) : Qt.rgba(142 / 255, 142 / 255, 147 / 255, 1)

    // The release-log console: light text on black in both appearances.
    readonly property color consoleBackground: "black"
    readonly property color consoleText: Qt.rgba(1, 1, 1, 0.85)
    readonly property color consolePlaceholder: Qt.rgba(1, 1, 1, 0.5)

    // The text styles of the design, in points (one point is one logical pixel).
    readonly property string fontFamily: "Inter"
    readonly property string monospaceFamily: "monospace"
    readonly property real largeTitleSize: 26
    readonly property real titleSize: 22
    readonly property real title2Size: 17
    readonly property real title3Size: 15
    readonly property real headlineSize: 13
    readonly property real bodySize: 13
    readonly property real calloutSize: 12
    readonly property real subheadlineSize: 11
    readonly property real captionSize: 10
    readonly property real caption2Size: 10

    // Turns every animation of the studio off.
    property bool reduceMotion: false
    // The studio's one step change: ease in and out over 0.18 seconds.
    readonly property int stepAnimationDuration: 180

    // The point size of a text style ("headline", "caption"...).
    function sizeOf(textStyle) {
        switch (textStyle) {
        case "largeTitle":
            return largeTitleSize
        case "title":
            return titleSize
        case "title2":
            return title2Size
        case "title3":
            return title3Size
        case "headline":
            return headlineSize
        case "callout":
            return calloutSize
        case "subheadline":
            return subheadlineSize
        case "footnote":
        case "caption":
            return captionSize
        case "caption2":
            return caption2Size
        default:
            return bodySize
        }
    }
    // The weight a text style draws in: the headline is semibold, the others regular.
    function weightOf(textStyle) {
        return textStyle === "headline" ? Font.DemiBold : Font.Normal
    }
    function secondaryAt(opacity) {
        const text = palette.windowText
        return Qt.rgba(text.r, text.g, text.b, (isDark ? 0.55 : 0.5) * opacity)
    }
    function withOpacity(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * opacity)
    }
    // The colour of a role that a model hands over ("systemGreen", "secondary", "accent"...).
    function colorForRole(role) {
        switch (role) {
        case "systemGreen":
        case "green":
            return green
        case "systemOrange":
        case "orange":
            return orange
        case "systemRed":
        case "red":
            return red
        case "systemYellow":
        case "yellow":
            return yellow
        case "systemTeal":
        case "teal":
            return teal
        case "systemPurple":
        case "purple":
            return purple
        case "cyan":
            return cyan
        case "accent":
            return accent
        case "secondary":
            return secondary
        case "primary":
            return primary
        case "stepComplete":
            return stepComplete
        case "white":
            return "white"
        default:
            return gray
        }
    }
    // A duration that reduce-motion turns to zero.
    function duration(milliseconds) {
        return reduceMotion ? 0 : milliseconds
    }
}
