#pragma once

// The scene-graph node of an item that shows one picture drawn by itself (a symbol, a shadow, a framed picture),
// kept between frames so that a picture is drawn again only when it changes.

#include <QImage>

class QQuickItem;
class QSGImageNode;
class QSGNode;

namespace StudioPictureNode {

// The item's node: the old one, or a new one (then `redraw` is set, as a new node has no picture yet). When the
// item `shows` nothing, or has no window, the old node is deleted and null is returned.
QSGImageNode *prepare(QQuickItem *item, QSGNode *oldNode, bool shows, bool &redraw);
// Shows the picture, drawn at the window's pixel ratio, over the item's whole area.
void show(QSGImageNode *node, QQuickItem *item, const QImage &picture);

} // namespace StudioPictureNode
