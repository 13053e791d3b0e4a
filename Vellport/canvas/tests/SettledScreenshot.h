#pragma once

// The one rule every picture of a window is taken by, so that the light and the dark picture of a state show the
// same: motion reduced and nothing still moving, no read or scan in flight, the window active, and the frame equal to
// the one before it.

#include "WaitUntil.h"
#include "WindowScreenshot.h"
#include "foundation/ReadsInFlight.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace SettledScreenshot {

// The design's reduced-motion setting, which every animated drawing of the engine's windows follows.
inline void setReduceMotion(QQmlEngine &engine, bool reduce)
{
    QQmlComponent setter(&engine);
    setter.setData(QByteArrayLiteral("import QtQml\nimport Vellport.Canvas\nQtObject { required property bool reduce;"
                                     " Component.onCompleted: StudioDesignTokens.reduceMotion = reduce }"),
        QUrl(QStringLiteral("qrc:/reduce-motion.qml")));
    std::unique_ptr<QObject> done(setter.createWithInitialProperties({{QStringLiteral("reduce"), reduce}}));
    EXPECT_TRUE(done) << setter.errorString().toStdString();
}

// Calls `visit` with each object under `roots`: themselves, their children and the items the windows among them
// draw.
inline void forEachObjectUnder(const QList<QObject *> &roots, const std::function<void(QObject *)> &visit)
{
    QList<QObject *> pending = roots;
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeLast();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        visit(object);
        pending.append(object->children());
        if (auto *window = qobject_cast<QQuickWindow *>(object))
            pending.append(window->contentItem());
        else if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                pending.append(child);
        }
    }
}

// What the objects under `roots` read or scan now, by kind: the view models ask their own reads.
inline QStringList readsInFlight(const QList<QObject *> &roots)
{
    QStringList reads;
    forEachObjectUnder(roots, [&](QObject *object) {
        if (const auto *model = dynamic_cast<const ReadsInFlight *>(object))
            reads.append(model->readsInFlight());
    });
    reads.removeDuplicates();
    reads.sort();
    return reads;
}

// The animations under `roots` on their way to an end now (a behaviour's among them): a fade or a move that began
// before motion was reduced runs its course. One that repeats for good, a spinner's, has no end and is left out, as
// is one paused.
inline QStringList animationsRunning(const QList<QObject *> &roots)
{
    QStringList running;
    forEachObjectUnder(roots, [&](QObject *object) {
        // Animation.Infinite is kept as any count below zero.
        if (!object->inherits("QQuickAbstractAnimation") || !object->property("running").toBool()
            || object->property("paused").toBool() || object->property("loops").toInt() < 0)
            return;
        running.append(
            (QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName())
                .trimmed());
    });
    running.sort();
    return running;
}

// The window's picture once a frame is the same as the one before it (at most 60 frames); null when it never draws.
inline QImage steadyFrame(QQuickWindow *window)
{
    QImage last = WindowScreenshot::grabWhenRendered(window);
    for (int frames = 0; frames < 60 && !last.isNull(); ++frames) {
        const QImage next = WindowScreenshot::grabWhenRendered(window);
        if (next == last)
            break;
        last = next;
    }
    return last;
}

// The window's picture once it has settled:
// - no pointer left over a control: where the last click or move left it, a control would show hovered and its tool
//   tip would open once its delay ran out, sooner or later than the picture; the pointer leaves the window first. A
//   tool tip shown on purpose (not by hovering) stays;
// - motion reduced: a move, fade or turn shows where it ends, and one already under way has ended;
// - no read or scan in flight among the window's objects and `models` (asked through ReadsInFlight), except the
//   kinds in `held`, which the test holds on purpose to show them running;
// - the window active, as a window the user works in is (a focused field shows its ring);
// - the frame the same as the one before it. What moves for good, a spinner, is drawn as it stands after a while.
// A null picture when the window never draws.
inline QImage frame(QQuickWindow *window, const QList<QObject *> &models = {}, const QStringList &held = {})
{
    if (!window)
        return {};
    if (QQmlEngine *engine = qmlEngine(window))
        setReduceMotion(*engine, true);
    QTest::mouseMove(window, QPoint(-1, -1));
    QList<QObject *> roots = models;
    roots.append(window);
    QStringList running;
    const bool quiet = waitUntil([&] {
        running = readsInFlight(roots);
        return std::all_of(running.cbegin(), running.cend(), [&](const QString &read) { return held.contains(read); });
    });
    EXPECT_TRUE(quiet) << "still running: " << running.join(QStringLiteral(", ")).toStdString();
    QStringList moving;
    const bool still = waitUntil([&] {
        moving = animationsRunning(roots);
        return moving.isEmpty();
    });
    EXPECT_TRUE(still) << "still moving: " << moving.join(QStringLiteral(", ")).toStdString();
    window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, kHangGuardMs)) << window->objectName().toStdString();
    return steadyFrame(window);
}

} // namespace SettledScreenshot
