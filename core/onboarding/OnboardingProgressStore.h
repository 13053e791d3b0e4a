#pragma once

// Keeps the onboarding guide's one progress record as JSON data in the user defaults under one key
// ("vellport_onboarding_v1" in the application). Reads and writes on the caller's thread.

#include "OnboardingProgress.h"
#include "foundation/UserDefaults.h"

#include <memory>

class OnboardingProgressStore
{
public:
    static const QString &standardKey(); // "vellport_onboarding_v1"

    OnboardingProgressStore(std::shared_ptr<UserDefaults> defaults, QString key);

    const std::shared_ptr<UserDefaults> &defaults() const { return m_defaults; }
    const QString &key() const { return m_key; }

    // Nothing when no data is stored or it does not decode; the stored data stays as it is.
    std::optional<OnboardingProgress> load() const;
    // Replaces what was stored.
    void save(const OnboardingProgress &progress) const;
    void clear() const;

private:
    std::shared_ptr<UserDefaults> m_defaults;
    QString m_key;
};
