/*
 * Joins the guide's inputs, the window's marked controls and the placement arithmetic. Setters
 * store a changed input and announce it, and those that affect placement also lead to relayout,
 * the one place where controls are collected and the layout is replaced. While the overlay is
 * shown in a window, that window's frames and mark changes call relayout as well. Texts and button
 * flags are not stored: their getters ask OnboardingCoachmarkContent on each read.
 */
#include "OnboardingCoachmarkOverlayModel.h"

#include "OnboardingCoachmarkContent.h"
#include "OnboardingTargetRegistry.h"

#include <QQuickWindow>

OnboardingCoachmarkOverlayModel::OnboardingCoachmarkOverlayModel(QObject *parent)
    : QObject(parent)
{
}

void OnboardingCoachmarkOverlayModel::setSpace(QQuickItem *space)
{
    if (m_space == space)
        return;
    // Without this the previous item would go on triggering relayouts after it was replaced.
    if (m_space)
        disconnect(m_space, nullptr, this, nullptr);
    m_space = space;
    if (m_space) {
        connect(m_space, &QQuickItem::widthChanged, this, &OnboardingCoachmarkOverlayModel::relayout);
        connect(m_space, &QQuickItem::heightChanged, this, &OnboardingCoachmarkOverlayModel::relayout);
        connect(m_space, &QQuickItem::windowChanged, this, &OnboardingCoachmarkOverlayModel::watchWindow);
    }
    // Also needed when the space becomes null: it drops the connections to the old window and lays
    // out for an empty size.
    watchWindow();
    Q_EMIT inputsChanged();
}

// While shown, the controls are mapped again before every frame: they move with scrolling, animations and
// layout, and the spotlight follows them.
void OnboardingCoachmarkOverlayModel::watchWindow()
{
    QQuickWindow *window = m_space ? m_space->window() : nullptr;
    // Runs again on every change of window, item or visibility, so the old connections go first;
    // otherwise each frame would lay out several times.
    disconnect(m_frameConnection);
    disconnect(m_marksConnection);
    m_window = window;
    // A hidden overlay stays unconnected and does no work per frame.
    if (window && m_shown) {
        // afterAnimating comes on the GUI thread before the scene graph is synchronised, so a
        // moved spotlight can still make it into the same frame.
        m_frameConnection
            = connect(window, &QQuickWindow::afterAnimating, this, &OnboardingCoachmarkOverlayModel::relayout);
        m_marksConnection = connect(OnboardingTargetRegistry::of(window), &OnboardingTargetRegistry::marksChanged,
            this, &OnboardingCoachmarkOverlayModel::relayout);
    }
    relayout();
}

void OnboardingCoachmarkOverlayModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    // Set before watchWindow, which reads it to decide whether to connect.
    m_shown = shown;
    // A guide shown again places its card afresh.
    if (!shown) {
        m_draggedCenter.reset();
        m_dragStartCenter.reset();
    }
    watchWindow();
    Q_EMIT inputsChanged();
}

void OnboardingCoachmarkOverlayModel::setStage(int stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    actionMoved();
    Q_EMIT inputsChanged();
    relayout();
}

void OnboardingCoachmarkOverlayModel::setActionIndex(int index)
{
    if (m_actionIndex == index)
        return;
    m_actionIndex = index;
    actionMoved();
    Q_EMIT inputsChanged();
    relayout();
}

void OnboardingCoachmarkOverlayModel::actionMoved()
{
    // m_draggedCenter is kept, so the card stays where it was put. The next dragChanged takes the
    // card's current centre as its new start.
    m_dragStartCenter.reset();
}

void OnboardingCoachmarkOverlayModel::setHasNextAction(bool has)
{
    if (m_hasNextAction == has)
        return;
    // Only a button depends on this, not the placement, so no relayout follows.
    m_hasNextAction = has;
    Q_EMIT inputsChanged();
}

void OnboardingCoachmarkOverlayModel::setHasUseSelectedApp(bool has)
{
    if (m_hasUseSelectedApp == has)
        return;
    m_hasUseSelectedApp = has;
    Q_EMIT inputsChanged();
}

void OnboardingCoachmarkOverlayModel::setMeasuredCardSize(const QSizeF &size)
{
    // Dropping an unchanged size also stops a loop in which a relayout makes the card report its
    // size again.
    if (size == m_measuredSize || (size.width() == 0 && size.height() == 0))
        return;
    // Only the height enters the placement; the card's width is derived from the overlay.
    m_measuredSize = size;
    relayout();
}

std::optional<OnboardingStage> OnboardingCoachmarkOverlayModel::currentStage() const
{
    // Without a stage the text getters return empty strings and the button getters false.
    return onboardingStageFromRawValue(m_stage);
}

void OnboardingCoachmarkOverlayModel::relayout()
{
    const std::optional<OnboardingStage> stage = currentStage();
    OnboardingTargetPreferences collected;
    QSizeF size;
    if (m_space) {
        size = QSizeF(m_space->width(), m_space->height());
        // Hidden, without a stage or outside a window, no controls are looked up and the default
        // preferences are used. The controls are collected relative to m_space, the same
        // coordinates the layout works in.
        if (m_shown && stage && m_space->window())
            collected = OnboardingTargetRegistry::of(m_space->window())->collect(m_space);
    }
    QList<QRectF> targets;
    if (stage)
        targets = collected.spotlightAnchors(*stage, m_actionIndex);
    const OnboardingCoachmarkGeometry::Layout layout
        = OnboardingCoachmarkGeometry::layout(size, targets, collected.nextActions, m_measuredSize, m_draggedCenter);
    // Stored before the comparison, so collected() is current even when the placement stays the
    // same and the function returns early.
    m_collected = collected;
    // This can run on every frame, so the signal goes out only for a real change; otherwise all
    // layout bindings would be evaluated each time. Comparing centerBounds catches every resize,
    // which dimPath needs because it draws the overlay's full size.
    if (layout.spotlight == m_layout.spotlight && layout.center == m_layout.center
        && layout.cardWidth == m_layout.cardWidth && layout.avoid == m_layout.avoid
        && layout.centerBounds == m_layout.centerBounds)
        return;
    m_layout = layout;
    Q_EMIT layoutChanged();
}

QString OnboardingCoachmarkOverlayModel::dimPath() const
{
    const QSizeF size = m_space ? QSizeF(m_space->width(), m_space->height()) : QSizeF();
    return OnboardingCoachmarkGeometry::dimPath(size, m_layout.spotlight);
}

void OnboardingCoachmarkOverlayModel::dragChanged(const QPointF &translation)
{
    // The translation counts from the start of the drag, so the start is fixed at the first call.
    // From x 400, translations of 10 and then 25 lead to 425, not 435.
    const QPointF start = m_dragStartCenter.value_or(m_layout.center);
    m_dragStartCenter = start;
    m_draggedCenter = OnboardingCoachmarkGeometry::draggedCenter(m_layout, start, translation);
    relayout();
}

void OnboardingCoachmarkOverlayModel::dragEnded(const QPointF &translation)
{
    // Falls back to the current centre when no start is held, as when the action changed during
    // the drag or no dragChanged came before.
    const QPointF start = m_dragStartCenter.value_or(m_layout.center);
    m_draggedCenter = OnboardingCoachmarkGeometry::draggedCenter(m_layout, start, translation);
    // Cleared so that the next drag measures from where this one left the card.
    m_dragStartCenter.reset();
    relayout();
}

QString OnboardingCoachmarkOverlayModel::progressText() const
{
    const std::optional<OnboardingStage> stage = currentStage();
    return stage ? OnboardingCoachmarkContent::progressText(*stage, m_actionIndex) : QString();
}

QString OnboardingCoachmarkOverlayModel::title() const
{
    const std::optional<OnboardingStage> stage = currentStage();
    return stage ? OnboardingCoachmarkContent::title(*stage, m_actionIndex) : QString();
}

QString OnboardingCoachmarkOverlayModel::instruction() const
{
    const std::optional<OnboardingStage> stage = currentStage();
    return stage ? OnboardingCoachmarkContent::instruction(*stage, m_actionIndex) : QString();
}

QString OnboardingCoachmarkOverlayModel::accessibilityLabel() const
{
    const std::optional<OnboardingStage> stage = currentStage();
    return stage ? OnboardingCoachmarkContent::accessibilityLabel(*stage, m_actionIndex) : QString();
}

bool OnboardingCoachmarkOverlayModel::showsNext() const
{
    const std::optional<OnboardingStage> stage = currentStage();
    return stage && OnboardingCoachmarkContent::showsNext(*stage, m_actionIndex, m_hasNextAction);
}

bool OnboardingCoachmarkOverlayModel::showsUseSelectedApp() const
{
    const std::optional<OnboardingStage> stage = currentStage();
    return stage && OnboardingCoachmarkContent::showsUseSelectedApp(*stage, m_hasUseSelectedApp);
}
