/*
 * Converts a release outcome to its raw text and back, and builds the event's identifier from that
 * text.
 */
#include "ReleaseNotificationEvent.h"

#include "JsonDecoding.h"

QString rawValue(ReleaseNotificationEvent::Outcome outcome)
{
    switch (outcome) {
    case ReleaseNotificationEvent::Outcome::live:
        return QStringLiteral("live");
    case ReleaseNotificationEvent::Outcome::needsAttention:
        return QStringLiteral("needsAttention");
    case ReleaseNotificationEvent::Outcome::failed:
        return QStringLiteral("failed");
    }
    return {};
}

std::optional<ReleaseNotificationEvent::Outcome> releaseNotificationOutcomeFromRawValue(const QString &text)
{
    using Outcome = ReleaseNotificationEvent::Outcome;
    // Each outcome must be listed here: one left out would still get a text from rawValue() but
    // could not be read back. The match is exact, so "Live" gives nullopt.
    for (Outcome outcome : {Outcome::live, Outcome::needsAttention, Outcome::failed}) {
        if (rawValue(outcome) == text)
            return outcome;
    }
    return std::nullopt;
}

QString ReleaseNotificationEvent::identifier() const
{
    // Ending in the outcome keeps a release's "failed" and a later "live" apart as two
    // identifiers.
    return uuidText(profileID) + QLatin1Char('-') + releaseID + QLatin1Char('-') + rawValue(outcome);
}

const QString &ReleaseNotificationEvent::notificationName()
{
    static const QString name = QStringLiteral("VellportReleaseNotificationEvent");
    return name;
}
