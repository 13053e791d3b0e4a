/*
 * Keeps one progress record under m_key in the shared user defaults: save writes it as JSON bytes,
 * load checks the value's type before decoding it. Nothing is cached, so each load reads the
 * defaults again.
 */
#include "OnboardingProgressStore.h"

const QString &OnboardingProgressStore::standardKey()
{
    static const QString key = QStringLiteral("vellport_onboarding_v1");
    return key;
}

OnboardingProgressStore::OnboardingProgressStore(std::shared_ptr<UserDefaults> defaults, QString key)
    : m_defaults(std::move(defaults))
    , m_key(std::move(key))
{
    Q_ASSERT(m_defaults);
}

std::optional<OnboardingProgress> OnboardingProgressStore::load() const
{
    const QVariant stored = m_defaults->value(m_key);
    // The record is stored as data; any other kind of value is not a progress.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return OnboardingProgress::fromJson(stored.toByteArray());
}

void OnboardingProgressStore::save(const OnboardingProgress &progress) const
{
    // toJson returns a QByteArray, the one type load accepts.
    m_defaults->setValue(m_key, progress.toJson());
}

void OnboardingProgressStore::clear() const
{
    m_defaults->removeValue(m_key);
}
