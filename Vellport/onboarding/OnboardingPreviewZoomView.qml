import QtQuick

// Lays its content out at `contentSize` and draws it scaled to its own size (uniformly when the aspect ratios
// match, stretched otherwise), so that a whole studio window fits into a smaller area. The content is the
// view's child.
Item {
    id: zoom

    property size contentSize: Qt.size(1040, 660)
    default property alias content: holder.data

    clip: true

    Item {
        id: holder
        width: zoom.contentSize.width
        height: zoom.contentSize.height
        transform: Scale {
            origin.x: 0
            origin.y: 0
            xScale: zoom.contentSize.width > 0 ? zoom.width / zoom.contentSize.width : 1
            yScale: zoom.contentSize.height > 0 ? zoom.height / zoom.contentSize.height : 1
        }
    }
}
