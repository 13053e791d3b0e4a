/*
 * Passes values down the object tree through attached objects that store only what was set on
 * them. A getter returns its own value if it has one, else asks the nearest provider above, which
 * does the same, so a provider that lacks this value is passed over. Changes travel the other way
 * round: one notifier shared by the whole process tells every environment object, and readers
 * climb the tree again.
 */
#include "OnboardingEnvironment.h"

#include "GuideContinuationButtonModifier.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

namespace onboarding_environment_notice {

// Any provider's change reaches every reader; readers look their values up again.
class Notifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

Notifier &notifier()
{
    // Created on first use and shared by all windows, so a change in one window also makes readers
    // in the others look again.
    static Notifier instance;
    return instance;
}

// The holder's enclosing object: the parent item for an item, else the object parent.
QObject *enclosing(QObject *object)
{
    // The visual parent comes first because giving an item another parentItem leaves its QObject
    // parent unchanged, and values should follow where the item is shown.
    if (auto *item = qobject_cast<QQuickItem *>(object))
        return item->parentItem() ? static_cast<QObject *>(item->parentItem()) : item->parent();
    return object->parent();
}

} // namespace onboarding_environment_notice

OnboardingEnvironment::OnboardingEnvironment(QObject *holder)
    : QObject(holder)
    , m_holder(holder)
{
    using onboarding_environment_notice::notifier;
    connect(&notifier(), &onboarding_environment_notice::Notifier::changed, this,
        &OnboardingEnvironment::valuesChanged);
    // Moving into another subtree can bring another provider.
    if (auto *item = qobject_cast<QQuickItem *>(holder)) {
        connect(item, &QQuickItem::parentChanged, this, &OnboardingEnvironment::valuesChanged);
        connect(item, &QQuickItem::windowChanged, this, &OnboardingEnvironment::valuesChanged);
    }
}

OnboardingEnvironment *OnboardingEnvironment::qmlAttachedProperties(QObject *object)
{
    // Parented to the object it is attached to, and so deleted with it.
    return new OnboardingEnvironment(object);
}

bool OnboardingEnvironment::provides() const
{
    // Tests whether a value was set, not what it is: an explicit false, -1 or null centre counts
    // as provided.
    return m_actionIndex || m_continuationActive || m_isOnboardingPreview || m_discoveryTipsSuppressed || m_tips;
}

OnboardingEnvironment *OnboardingEnvironment::nearestProvider(QObject *object)
{
    using onboarding_environment_notice::enclosing;
    // The search includes the starting object itself.
    for (QObject *level = object; level; level = enclosing(level)) {
        // Passing false looks up an existing attached object without creating one; otherwise each
        // search would leave an empty environment on every ancestor.
        auto *values = qobject_cast<OnboardingEnvironment *>(qmlAttachedPropertiesObject<OnboardingEnvironment>(level, false));
        if (values && values->provides())
            return values;
    }
    return nullptr;
}

OnboardingEnvironment *OnboardingEnvironment::upstream() const
{
    using onboarding_environment_notice::enclosing;
    // Starts one level above the holder. Starting at the holder would find this same object again,
    // and the getters would recurse without end.
    return m_holder ? nearestProvider(enclosing(m_holder)) : nullptr;
}

template<typename T>
void OnboardingEnvironment::provide(std::optional<T> &own, const T &value)
{
    // An empty optional equals no value, so setting false for the first time is stored and
    // announced, while repeating it is silent.
    if (own == value)
        return;
    // Stored before the signal, because directly connected readers fetch the value while it is
    // being emitted.
    own = value;
    Q_EMIT onboarding_environment_notice::notifier().changed();
}

int OnboardingEnvironment::actionIndex() const
{
    if (m_actionIndex)
        return *m_actionIndex;
    // If the root sets index 2 and an item between sets only the tips, the search stops at that
    // item, whose own getter then goes on to the root's 2.
    const OnboardingEnvironment *above = upstream();
    return above ? above->actionIndex() : -1;
}

void OnboardingEnvironment::setActionIndex(int index)
{
    // All negative numbers become -1, so going from -1 to -5 announces nothing. The -1 is itself a
    // provided value and hides an index set further up.
    provide(m_actionIndex, index < 0 ? -1 : index);
}

bool OnboardingEnvironment::continuationActive() const
{
    if (m_continuationActive)
        return *m_continuationActive;
    const OnboardingEnvironment *above = upstream();
    return above && above->continuationActive();
}

void OnboardingEnvironment::setContinuationActive(bool active)
{
    provide(m_continuationActive, active);
}

bool OnboardingEnvironment::isOnboardingPreview() const
{
    if (m_isOnboardingPreview)
        return *m_isOnboardingPreview;
    const OnboardingEnvironment *above = upstream();
    return above && above->isOnboardingPreview();
}

void OnboardingEnvironment::setOnboardingPreview(bool preview)
{
    provide(m_isOnboardingPreview, preview);
}

bool OnboardingEnvironment::discoveryTipsSuppressed() const
{
    if (m_discoveryTipsSuppressed)
        return *m_discoveryTipsSuppressed;
    const OnboardingEnvironment *above = upstream();
    return above && above->discoveryTipsSuppressed();
}

void OnboardingEnvironment::setDiscoveryTipsSuppressed(bool suppressed)
{
    provide(m_discoveryTipsSuppressed, suppressed);
}

QObject *OnboardingEnvironment::tips() const
{
    // Once the centre has been destroyed, the QPointer gives null and this provider still answers;
    // the search does not go on upwards.
    if (m_tips)
        return m_tips->data();
    const OnboardingEnvironment *above = upstream();
    return above ? above->tips() : nullptr;
}

void OnboardingEnvironment::setTips(QObject *tips)
{
    provide(m_tips, QPointer<QObject>(tips));
}

QString OnboardingEnvironment::continueButtonStyle() const
{
    // The modifier takes a missing action as an empty optional, so -1 is translated before the
    // call.
    const int index = actionIndex();
    return GuideContinuationButtonModifier::buttonStyle(
        index >= 0 ? std::optional<int>(index) : std::nullopt, continuationActive());
}

bool OnboardingEnvironment::continueButtonUsesPrimaryTint() const
{
    const int index = actionIndex();
    return GuideContinuationButtonModifier::usesPrimaryTint(
        index >= 0 ? std::optional<int>(index) : std::nullopt, continuationActive());
}

#include "OnboardingEnvironment.moc"
