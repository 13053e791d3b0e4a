/*
 * Ties a marked control to the registry of the window it is shown in. Setting the item, or the
 * item changing windows, leads to attachToWindow, which leaves the old registry and joins the new
 * one. The other setters emit markChanged on a real change, and the constructor's connection
 * passes that on as the registry's marksChanged.
 */
#include "OnboardingTarget.h"

#include "OnboardingGuideAction.h"
#include "OnboardingTargetRegistry.h"

OnboardingTarget::OnboardingTarget(QObject *parent)
    : QObject(parent)
{
    connect(this, &OnboardingTarget::markChanged, this, [this] {
        if (m_registry)
            Q_EMIT m_registry->marksChanged();
    });
}

OnboardingTarget::~OnboardingTarget()
{
    // The registry is held by a QPointer, so this is skipped when the registry was destroyed
    // first.
    if (m_registry)
        m_registry->remove(this);
}

OnboardingTarget *OnboardingTarget::qmlAttachedProperties(QObject *object)
{
    auto *mark = new OnboardingTarget(object);
    // An object that is not a QQuickItem casts to null, which leaves the mark without a control
    // and in no registry.
    mark->setItem(qobject_cast<QQuickItem *>(object));
    return mark;
}

void OnboardingTarget::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    // Without this, the former control changing windows would still trigger attachToWindow for the
    // new one.
    if (m_item)
        disconnect(m_windowConnection);
    m_item = item;
    if (m_item) {
        m_windowConnection
            = connect(m_item, &QQuickItem::windowChanged, this, &OnboardingTarget::attachToWindow);
    }
    attachToWindow();
    Q_EMIT itemChanged();
}

// The mark belongs to the registry of the window its control is in, and moves with the control.
void OnboardingTarget::attachToWindow()
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    OnboardingTargetRegistry *registry = window ? OnboardingTargetRegistry::of(window) : nullptr;
    // Swapping one control for another in the same window ends here: the registration stands, but
    // the registry's readers must hear that the mark now points elsewhere.
    if (registry == m_registry) {
        if (registry)
            Q_EMIT registry->marksChanged();
        return;
    }
    if (m_registry)
        m_registry->remove(this);
    m_registry = registry;
    if (m_registry)
        m_registry->add(this);
}

void OnboardingTarget::setStage(int stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT markChanged();
}

void OnboardingTarget::setStageTarget(bool stageTarget)
{
    if (m_stageTarget == stageTarget)
        return;
    m_stageTarget = stageTarget;
    Q_EMIT markChanged();
}

void OnboardingTarget::setTargetIndexes(const QList<int> &indexes)
{
    if (m_targetIndexes == indexes)
        return;
    m_targetIndexes = indexes;
    Q_EMIT markChanged();
}

void OnboardingTarget::setNextAction(bool nextAction)
{
    if (m_nextAction == nextAction)
        return;
    m_nextAction = nextAction;
    Q_EMIT markChanged();
}

void OnboardingTarget::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT markChanged();
}

void OnboardingTarget::setIdentity(const QString &identity)
{
    if (m_identity == identity)
        return;
    m_identity = identity;
    Q_EMIT markChanged();
}

QStringList OnboardingTarget::scrollIdentities() const
{
    QStringList identities;
    const std::optional<OnboardingStage> stage = onboardingStageFromRawValue(m_stage);
    if (m_enabled && stage) {
        // Enabled with a valid stage, indexes [0, 2], nextAction and a fixed identity, the list
        // has four entries: the two numbered ones, the continue button's, then the fixed one.
        for (int index : m_targetIndexes)
            identities.append(OnboardingGuideAction::numberedIdentity(*stage, index));
    }
    if (m_enabled && m_nextAction)
        identities.append(OnboardingGuideAction::nextActionIdentity());
    if (!m_identity.isEmpty())
        identities.append(m_identity);
    return identities;
}
