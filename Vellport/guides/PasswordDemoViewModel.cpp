/*
 * Drives a looping illustration by changing four display fields over time. The constructor and the
 * input setters queue a restart, which cancels the previous loop's token, makes a new source and
 * starts a coroutine that steps through the states with clock pauses between them. State changes
 * go through one function that signals only real differences. The queued start needs a running
 * event loop, and the destructor cancels whatever is still playing.
 */
#include "PasswordDemoViewModel.h"

#include "GuideAnimationClock.h"
#include "foundation/VellportError.h"
#include "profiles/VellportLocalization.h"

const QString &PasswordDemoViewModel::typedName()
{
    static const QString name = QStringLiteral("Vellport");
    return name;
}

const QString &PasswordDemoViewModel::typedMask()
{
    static const QString mask = QString(10, QChar(0x2022));
    return mask;
}

QString PasswordDemoViewModel::accessibilityLabel(int step)
{
    return VellportLocalization::string(
        QStringLiteral("Illustrative action %1 of 7. Follow the instructions above on the real website."))
        .arg(step);
}

PasswordDemoViewModel::PasswordDemoViewModel(QObject *parent)
    : PasswordDemoViewModel(nullptr, parent)
{
}

// A null clock is replaced once, here, so a later change of the shared clock does not reach a demo
// that already exists.
PasswordDemoViewModel::PasswordDemoViewModel(std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : GuideAnimationClock::shared())
{
    scheduleRestart();
}

PasswordDemoViewModel::~PasswordDemoViewModel()
{
    if (m_playing)
        m_playing->cancel();
}

void PasswordDemoViewModel::setStep(int step)
{
    if (m_step == step)
        return;
    m_step = step;
    scheduleRestart();
    Q_EMIT inputsChanged();
}

void PasswordDemoViewModel::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    scheduleRestart();
    Q_EMIT inputsChanged();
}

// The view sets its step and the reduced-motion choice together as it is made; play starts once, after both.
void PasswordDemoViewModel::scheduleRestart()
{
    if (m_restartScheduled)
        return;
    m_restartScheduled = true;
    // The call is queued to this object, so Qt drops it if the object is destroyed first.
    QMetaObject::invokeMethod(this, &PasswordDemoViewModel::restart, Qt::QueuedConnection);
}

void PasswordDemoViewModel::restart()
{
    // Cleared first, so that an input changed from here on can queue another restart.
    m_restartScheduled = false;
    // The old loop has to be cancelled before its source is replaced, or two loops would write the
    // same fields.
    if (m_playing)
        m_playing->cancel();
    m_playing.emplace();
    // The returned task is not kept: a QCoro task starts at once and runs on after its handle is
    // gone, so the token is what stops it. The choices go in by value, and a loop keeps the ones
    // it began with.
    play(m_reduceMotion, m_step == 6, m_step == 4, m_step == 5, m_playing->token());
}

// Callers pass the current field for whatever should stay as it is; one signal covers all four
// values.
void PasswordDemoViewModel::setState(
    bool showsResult, bool showsCopyShortcut, const QString &typedLabel, bool isClickingCreate)
{
    if (m_showsResult == showsResult && m_showsCopyShortcut == showsCopyShortcut && m_typedLabel == typedLabel
        && m_isClickingCreate == isClickingCreate)
        return;
    m_showsResult = showsResult;
    m_showsCopyShortcut = showsCopyShortcut;
    m_typedLabel = typedLabel;
    m_isClickingCreate = isClickingCreate;
    Q_EMIT stateChanged();
}

QCoro::Task<void> PasswordDemoViewModel::pause(std::chrono::milliseconds duration, CancellationToken cancel)
{
    // This local reference keeps the clock alive for the whole sleep, even if the object is
    // destroyed meanwhile.
    const std::shared_ptr<Clock> clock = m_clock;
    auto sleep = clock->sleep(duration, cancel);
    co_await sleep;
}

QCoro::Task<void> PasswordDemoViewModel::play(
    bool reduceMotion, bool isStep6, bool isStep4, bool isStep5, CancellationToken cancel)
{
    QPointer<PasswordDemoViewModel> self(this);
    const bool typing = isStep4 || isStep5;
    const QString text = isStep5 ? typedMask() : typedName();
    if (reduceMotion) {
        // The still picture for steps 4 and 5 has the full text and an unpressed button; of the
        // others, step 6 alone shows the copy hint.
        if (typing)
            setState(true, m_showsCopyShortcut, text, false);
        else
            setState(true, isStep6, m_typedLabel, m_isClickingCreate);
        co_return;
    }
    // A pause throws when the demo is cancelled (the view went away, or the reduced-motion choice changed) and
    // the animation ends where it stands; after a pause that returns, the demo is still there.
    try {
        while (true) {
            if (!self || cancel.isCancelled())
                co_return;
            if (typing) {
                // One cycle with the eight letters of the name takes 600 + 8 * 150 + 450 + 200 +
                // 1400 = 3850 ms; the ten characters of the mask make it 4150 ms.
                setState(false, m_showsCopyShortcut, QString(), false);
                auto start = pause(std::chrono::milliseconds(600), cancel);
                co_await start;
                for (const QChar character : text) {
                    // Each letter is added to the label already on show, so the clearing at the
                    // start of the cycle keeps a second round from continuing the first.
                    setState(m_showsResult, m_showsCopyShortcut, m_typedLabel + character, m_isClickingCreate);
                    auto letter = pause(std::chrono::milliseconds(150), cancel);
                    co_await letter;
                }
                setState(true, m_showsCopyShortcut, m_typedLabel, m_isClickingCreate);
                auto typed = pause(std::chrono::milliseconds(450), cancel);
                co_await typed;
                setState(m_showsResult, m_showsCopyShortcut, m_typedLabel, true);
                auto pressed = pause(std::chrono::milliseconds(200), cancel);
                co_await pressed;
                setState(m_showsResult, m_showsCopyShortcut, m_typedLabel, false);
                auto rest = pause(std::chrono::milliseconds(1400), cancel);
                co_await rest;
            } else {
                // Without typing a cycle takes 1500 + 1200 = 2700 ms, or 1500 + 800 + 1800 = 4100
                // ms in step 6, where the copy hint follows the result.
                setState(false, false, m_typedLabel, m_isClickingCreate);
                auto before = pause(std::chrono::milliseconds(1500), cancel);
                co_await before;
                setState(true, m_showsCopyShortcut, m_typedLabel, m_isClickingCreate);
                if (isStep6) {
                    auto selected = pause(std::chrono::milliseconds(800), cancel);
                    co_await selected;
                    setState(m_showsResult, true, m_typedLabel, m_isClickingCreate);
                    auto copied = pause(std::chrono::milliseconds(1800), cancel);
                    co_await copied;
                } else {
                    auto shown = pause(std::chrono::milliseconds(1200), cancel);
                    co_await shown;
                }
            }
        }
    } catch (const CancellationError &) {
    }
}
