/*
 * Turns the editor's layout reports into a published height and decides what keys do to the focus.
 * measure drops repeated and negligible reports, remembers the accepted one and queues publish,
 * which stores the pair and signals QML; editorHeight is derived from that stored pair. The m_last
 * fields hold what was queued last, m_contentHeight and m_windowHeight what was published last, so
 * the two can differ until the event loop turns. The caret and key functions are static and touch
 * none of this state.
 */
#include "GrowingNotesEditorModel.h"

#include "profiles/VellportLocalization.h"

#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

GrowingNotesEditorModel::GrowingNotesEditorModel(QObject *parent)
    : QObject(parent)
{
}

double GrowingNotesEditorModel::editorHeight(double contentHeight, double windowHeight)
{
    // The share is raised first and limited second: a window of 700 gives 315, one of 300 gives
    // 135 and so 180, one of 1000 gives 450 and so 400.
    const double cap = std::min(std::max(windowHeight * windowShare, minimumHeight), maximumHeight);
    // In a window of 700, content of 250 gives 250, while content of 500 stops at the cap of 315.
    return std::min(cap, std::max(contentHeight, minimumHeight));
}

double GrowingNotesEditorModel::textHeight(double laidOutHeight)
{
    return std::ceil(laidOutHeight + 2 * verticalInset);
}

std::optional<int> GrowingNotesEditorModel::caretAfterOutsideChange(
    const QString &shown, const QString &incoming, int caret)
{
    if (shown == incoming)
        return std::nullopt;
    // Caret 10 in a new text of 4 code units becomes 4; a negative caret becomes 0.
    return std::clamp(caret, 0, static_cast<int>(incoming.size()));
}

void GrowingNotesEditorModel::measure(
    const QString &text, double contentWidth, double laidOutHeight, double windowHeight)
{
    // Written as a negation so that a NaN width is turned away too.
    if (!(contentWidth > 0))
        return;
    const double window = windowHeight < 0 ? defaultWindowHeight : windowHeight;
    // The laid-out height takes no part in this test: a report that differs in nothing else is
    // dropped.
    if (text == m_measuredText && contentWidth == m_measuredWidth && window == m_lastWindowHeight)
        return;
    // Stored before the half-point test, so a report too small to publish still counts as seen.
    m_measuredText = text;
    m_measuredWidth = contentWidth;

    const double height = textHeight(laidOutHeight);
    // Compared with the last queued pair, not the last report, so small steps add up: after a
    // window of 700, 700.4 is ignored but 700.8 passes.
    if (std::abs(height - m_lastHeight) <= 0.5 && std::abs(window - m_lastWindowHeight) <= 0.5)
        return;
    m_lastHeight = height;
    // The timer below takes copies of both values, so a later measure cannot alter a queued pair,
    // and its context object drops the call if the model is destroyed first.
    m_lastWindowHeight = window;
    // Never inside the layout that measured: the new height lays the editor out again.
    QTimer::singleShot(0, this, [this, height, window] { publish(height, window); });
}

void GrowingNotesEditorModel::publish(double contentHeight, double windowHeight)
{
    // A first measurement can equal the initial values: a laid-out height of 164 gives 180, and in
    // a window of 700 no signal follows.
    if (m_contentHeight == contentHeight && m_windowHeight == windowHeight)
        return;
    m_contentHeight = contentHeight;
    m_windowHeight = windowHeight;
    Q_EMIT heightsChanged();
}

namespace {

// The modifier of the Control key: Qt names the Mac's Command key Control and its Control key Meta.
constexpr Qt::KeyboardModifier controlKey =
#ifdef Q_OS_MACOS
    Qt::MetaModifier;
#else
    Qt::ControlModifier;
#endif

} // namespace

GrowingNotesEditorModel::KeyFocusMove GrowingNotesEditorModel::keyFocusMove(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag only tells where the key sits, so it must not make a combination look
    // different.
    const Qt::KeyboardModifiers pressed = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape && pressed == Qt::NoModifier)
        return KeyFocusMove::leave;
    // Control is required and only Shift may join it. Plain Tab therefore gives none and stays
    // with the editor, and so does Ctrl+Alt+Tab.
    if (!(pressed & controlKey) || (pressed & ~(controlKey | Qt::ShiftModifier)))
        return KeyFocusMove::none;
    // Shift+Tab arrives as Backtab, with or without Shift still held.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (pressed & Qt::ShiftModifier)))
        return KeyFocusMove::previous;
    if (key == Qt::Key_Tab)
        return KeyFocusMove::next;
    return KeyFocusMove::none;
}

QString GrowingNotesEditorModel::focusMoveForKey(int key, int modifiers)
{
    switch (keyFocusMove(key, Qt::KeyboardModifiers(modifiers))) {
    case KeyFocusMove::next:
        return QStringLiteral("next");
    case KeyFocusMove::previous:
        return QStringLiteral("previous");
    case KeyFocusMove::leave:
        return QStringLiteral("leave");
    case KeyFocusMove::none:
        break;
    }
    return {};
}

QString GrowingNotesEditorModel::keyboardHint()
{
    const auto keyName = [](QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::NativeText); };
    // Built from the same controlKey that keyFocusMove tests, so the hint names the key that works
    // on each platform.
    return VellportLocalization::string(QStringLiteral("Tab indents · %1 moves on · %2 leaves the editor"))
        .arg(keyName(controlKey | Qt::Key_Tab), keyName(QKeyCombination(Qt::Key_Escape)));
}
