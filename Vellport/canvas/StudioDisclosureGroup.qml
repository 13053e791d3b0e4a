import QtQuick
import QtQuick.Layouts
import Vellport.Canvas

// A disclosure group: a chevron and the label over content that shows while expanded. Clicking the label row
// toggles `expanded`; `labelItem` replaces the plain title when a row needs its own label.
ColumnLayout {
    id: group

    property string title
    property string textStyle: "subheadline"
    property int fontWeight: Font.Normal
    property color labelColor: StudioDesignTokens.primary
    property bool expanded: false
    property Component labelItem: null
    default property alias content: body.data
    property real contentTopPadding: 8
    property real contentSpacing: 10

    spacing: 0

    Item {
        id: header
        objectName: "disclosureHeader"
        Layout.fillWidth: true
        implicitHeight: headerRow.implicitHeight + 4
        implicitWidth: headerRow.implicitWidth

        Accessible.role: Accessible.Button
        Accessible.name: group.title
        Accessible.onPressAction: group.expanded = !group.expanded

        RowLayout {
            id: headerRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            StudioDisclosureChevron {
                size: StudioDesignTokens.sizeOf(group.textStyle) - 1
                expanded: group.expanded
            }
            Loader {
                active: group.labelItem !== null
                visible: active
                sourceComponent: group.labelItem
            }
            StudioText {
                visible: group.labelItem === null
                text: group.title
                textStyle: group.textStyle
                font.weight: group.fontWeight
                color: group.labelColor
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: group.expanded = !group.expanded
        }
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        Layout.topMargin: group.contentTopPadding
        visible: group.expanded
        spacing: group.contentSpacing
    }
}
