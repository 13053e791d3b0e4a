#pragma once

// What every picture of a window checks of the sheets open over it: each sheet keeps its content on its surface,
// draws one border, along the surface as it is laid out, and shows rounded corners (a band of its content that
// runs to an edge must not fill the corners past the rounded outline).

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <gtest/gtest.h>

namespace SheetDrawingChecks {

// The sheets (StudioSheet and the sheets built on it) open over the window.
inline QList<QObject *> openSheets(QQuickWindow *window)
{
    QList<QObject *> sheets;
    for (QObject *object : window->findChildren<QObject *>()) {
        bool isSheet = false;
        for (const QMetaObject *type = object->metaObject(); type && !isSheet; type = type->superClass())
            isSheet = QByteArray(type->className()).startsWith("StudioSheet_QMLTYPE");
        if (isSheet && object->property("opened").toBool())
            sheets.append(object);
    }
    return sheets;
}

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The shown items of the sheet's content, with a size, that may draw outside their parents: the content of an
// item that clips stays inside it, so only the clipping item itself is looked at.
inline QList<QQuickItem *> drawnContent(QQuickItem *item)
{
    QList<QQuickItem *> drawn;
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || child->opacity() == 0)
            continue;
        if (child->width() > 0 && child->height() > 0)
            drawn.append(child);
        if (!child->clip())
            drawn.append(drawnContent(child));
    }
    return drawn;
}

inline void expectSheetsDrawnWhole(QQuickWindow *window, const QImage &frame)
{
    const qreal scale = frame.width() / qreal(window->width());
    for (QObject *sheet : openSheets(window)) {
        auto *surface = sheet->property("background").value<QQuickItem *>();
        auto *content = sheet->property("contentItem").value<QQuickItem *>();
        if (!surface || !content || !surface->parentItem())
            continue;
        SCOPED_TRACE(sheet->objectName().toStdString());
        const QRectF outline = sceneRect(surface);

        // One border, drawn along the surface as it is laid out.
        QList<QQuickItem *> borders;
        for (QQuickItem *candidate : drawnContent(surface->parentItem())) {
            if (candidate->objectName().endsWith(QLatin1String("Border"))
                && candidate->objectName().startsWith(QLatin1String("sheet")))
                borders.append(candidate);
        }
        ASSERT_EQ(borders.size(), 1);
        const QRectF border = sceneRect(borders.first());
        EXPECT_NEAR(border.top(), outline.top(), 0.5);
        EXPECT_NEAR(border.bottom(), outline.bottom(), 0.5);
        EXPECT_NEAR(border.left(), outline.left(), 0.5);
        EXPECT_NEAR(border.right(), outline.right(), 0.5);

        // The content stays on the surface: nothing it lays out runs past the border.
        const QRectF room = outline.adjusted(-0.5, -0.5, 0.5, 0.5);
        for (QQuickItem *drawn : drawnContent(content)) {
            const QRectF place = sceneRect(drawn);
            EXPECT_TRUE(room.contains(place))
                << drawn->metaObject()->className() << " \"" << drawn->objectName().toStdString() << "\" at "
                << place.x() << "," << place.y() << " " << place.width() << "x" << place.height() << " on a sheet at "
                << outline.x() << "," << outline.y() << " " << outline.width() << "x" << outline.height();
        }

        // Rounded corners: two points in from each corner lie outside the rounded outline and show what is behind
        // the sheet, not the fill of the sheet's edge a little further along.
        const struct
        {
            QPointF corner;
            QPointF inward;
        } corners[] = {{outline.topLeft(), {1, 1}}, {outline.topRight(), {-1, 1}}, {outline.bottomLeft(), {1, -1}},
            {outline.bottomRight(), {-1, -1}}};
        const auto pixel = [&](QPointF point) { return frame.pixel((point * scale).toPoint()); };
        for (const auto &corner : corners) {
            // Pixel centres: the corner's own pixel lies inside the outline, on its edge.
            const QPointF edge
                = corner.corner + QPointF(corner.inward.x() < 0 ? -1 : 0, corner.inward.y() < 0 ? -1 : 0);
            const QPointF beyondRounding = edge + corner.inward * 2;
            const QPointF alongTheEdge = edge + QPointF(corner.inward.x() * 16, corner.inward.y() * 2);
            EXPECT_NE(pixel(beyondRounding), pixel(alongTheEdge))
                << "square corner at " << corner.corner.x() << "," << corner.corner.y();
        }
    }
}

} // namespace SheetDrawingChecks
