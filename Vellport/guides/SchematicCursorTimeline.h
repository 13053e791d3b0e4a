#pragma once

// The timeline of the drawn pointer's loop: jump to the start, glide to the target, press, release, again and
// again (2.7 s a cycle) for as long as it runs. A change of start or target restarts it from the jump; under
// reduced motion the pointer rests on the target. The view animates each change as `motion` says.

#include "foundation/Cancellation.h"
#include "foundation/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class SchematicCursorTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF startOffset READ startOffset WRITE setStartOffset NOTIFY inputsChanged)
    Q_PROPERTY(QPointF targetOffset READ targetOffset WRITE setTargetOffset NOTIFY inputsChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(QPointF cursorOffset READ cursorOffset NOTIFY stateChanged)
    Q_PROPERTY(bool isClicking READ isClicking NOTIFY stateChanged)
    Q_PROPERTY(Motion motion READ motion NOTIFY stateChanged)

public:
    // How the latest change is animated: not at all, the 1.1 s glide, the press spring or the 0.25 s release.
    enum class Motion { None, Glide, Press, Release };
    Q_ENUM(Motion)

    static constexpr std::chrono::milliseconds jumpPause {300};
    static constexpr std::chrono::milliseconds glidePause {1200};
    static constexpr std::chrono::milliseconds pressPause {400};
    static constexpr std::chrono::milliseconds releasePause {800};

    // Runs on the guides' animation clock unless given another.
    explicit SchematicCursorTimeline(QObject *parent = nullptr);
    explicit SchematicCursorTimeline(std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~SchematicCursorTimeline() override;

    QPointF startOffset() const { return m_startOffset; }
    void setStartOffset(const QPointF &offset);
    QPointF targetOffset() const { return m_targetOffset; }
    void setTargetOffset(const QPointF &offset);
    bool running() const { return m_running; }
    void setRunning(bool running);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

    QPointF cursorOffset() const { return m_cursorOffset; }
    bool isClicking() const { return m_isClicking; }
    Motion motion() const { return m_motion; }
    // How often the loop began from its first step; tests read it.
    int restarts() const { return m_restarts; }

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();

private:
    static QCoro::Task<void> play(
        QPointer<SchematicCursorTimeline> timeline, std::shared_ptr<Clock> clock, CancellationToken cancel);
    void scheduleRestart();
    void restart();
    void show(QPointF offset, bool clicking, Motion motion);

    std::shared_ptr<Clock> m_clock;
    QPointF m_startOffset;
    QPointF m_targetOffset;
    bool m_running = true;
    bool m_reduceMotion = false;
    QPointF m_cursorOffset;
    bool m_isClicking = false;
    Motion m_motion = Motion::None;
    int m_restarts = 0;
    bool m_restartScheduled = false;
    // The key of the running loop: start, target and the reduced-motion choice.
    std::optional<QString> m_runningKey;
    std::optional<CancellationSource> m_loop;
};
