/*
 * Loops a pointer through four timed states: at the start, at the target, pressed and released.
 * Input setters queue one restart, which compares a key built from the inputs with that of the
 * current loop and leaves the loop alone if they match. Otherwise it cancels the old loop and, if
 * running, either shows a still picture or starts a new coroutine. The coroutine holds only a
 * guarded pointer to the object, so it has to check it after every sleep.
 */
#include "SchematicCursorTimeline.h"

#include "GuideAnimationClock.h"
#include "SchematicCursorGeometry.h"
#include "foundation/VellportError.h"

SchematicCursorTimeline::SchematicCursorTimeline(QObject *parent)
    : SchematicCursorTimeline(nullptr, parent)
{
}

// A null clock is kept as null and resolved at each loop start, so a shared clock replaced later
// is picked up by the next restart.
SchematicCursorTimeline::SchematicCursorTimeline(std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    scheduleRestart();
}

SchematicCursorTimeline::~SchematicCursorTimeline()
{
    if (m_loop)
        m_loop->cancel();
}

void SchematicCursorTimeline::setStartOffset(const QPointF &offset)
{
    if (m_startOffset == offset)
        return;
    m_startOffset = offset;
    scheduleRestart();
    Q_EMIT inputsChanged();
}

void SchematicCursorTimeline::setTargetOffset(const QPointF &offset)
{
    if (m_targetOffset == offset)
        return;
    m_targetOffset = offset;
    scheduleRestart();
    Q_EMIT inputsChanged();
}

void SchematicCursorTimeline::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    scheduleRestart();
    Q_EMIT inputsChanged();
}

void SchematicCursorTimeline::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    scheduleRestart();
    Q_EMIT inputsChanged();
}

// Start and target usually change together (one layout pass); the loop restarts once, after both.
void SchematicCursorTimeline::scheduleRestart()
{
    if (m_restartScheduled)
        return;
    m_restartScheduled = true;
    QMetaObject::invokeMethod(this, &SchematicCursorTimeline::restart, Qt::QueuedConnection);
}

void SchematicCursorTimeline::restart()
{
    m_restartScheduled = false;
    // No key means stopped. A start of (10, 20) and a target of (40, 50) give
    // "10.0-20.0-40.0-50.0", with "-still" added under reduced motion, so switching that choice
    // also counts as a change.
    std::optional<QString> key;
    if (m_running)
        key = SchematicCursorGeometry::loopKey(m_startOffset, m_targetOffset)
            + (m_reduceMotion ? QStringLiteral("-still") : QString());
    // Inputs changed and set back before the queued call ran end here, and the loop plays on
    // undisturbed.
    if (key == m_runningKey)
        return;
    m_runningKey = key;
    if (m_loop) {
        m_loop->cancel();
        m_loop.reset();
    }
    // A stopped pointer stays in the state it last showed.
    if (!m_running)
        return;
    if (m_reduceMotion) {
        // The final picture: the pointer resting on the control.
        show(m_targetOffset, false, Motion::None);
        return;
    }
    // Counts animated loops only; the still picture has already returned.
    ++m_restarts;
    m_loop.emplace();
    // The task handle is dropped and the coroutine runs on by itself until its token is cancelled.
    play(QPointer(this), m_clock ? m_clock : GuideAnimationClock::shared(), m_loop->token());
}

void SchematicCursorTimeline::show(QPointF offset, bool clicking, Motion motion)
{
    if (m_cursorOffset == offset && m_isClicking == clicking && m_motion == motion)
        return;
    m_cursorOffset = offset;
    m_isClicking = clicking;
    m_motion = motion;
    Q_EMIT stateChanged();
}

// Being static, it has no hidden object pointer that could dangle; the clock is shared so that it
// outlives each sleep.
QCoro::Task<void> SchematicCursorTimeline::play(
    QPointer<SchematicCursorTimeline> timeline, std::shared_ptr<Clock> clock, CancellationToken cancel)
{
    try {
        while (true) {
            if (!timeline || cancel.isCancelled())
                co_return;
            // Offsets are read afresh at each step, so a changed one can show before the queued
            // restart runs. One cycle lasts 300 + 1200 + 400 + 800 = 2700 ms.
            timeline->show(timeline->m_startOffset, false, Motion::None);
            auto jump = clock->sleep(jumpPause, cancel);
            co_await jump;
            if (!timeline || cancel.isCancelled())
                co_return;
            timeline->show(timeline->m_targetOffset, false, Motion::Glide);
            auto glide = clock->sleep(glidePause, cancel);
            co_await glide;
            if (!timeline || cancel.isCancelled())
                co_return;
            timeline->show(timeline->m_targetOffset, true, Motion::Press);
            auto press = clock->sleep(pressPause, cancel);
            co_await press;
            if (!timeline || cancel.isCancelled())
                co_return;
            timeline->show(timeline->m_targetOffset, false, Motion::Release);
            auto release = clock->sleep(releasePause, cancel);
            co_await release;
        }
    } catch (const CancellationError &) {
        // A new start or target, or the view went away.
    }
}
