#pragma once

// How a release ended (live, needs attention, failed), posted on the app-wide notification centre under
// "VellportReleaseNotificationEvent" with the event as the object.

#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

struct ReleaseNotificationEvent
{
    enum class Outcome { live, needsAttention, failed };

    QUuid profileID;
    QString releaseID;
    QString appName;
    QString version;
    Outcome outcome = Outcome::failed;

    // "<PROFILE-ID>-<release id>-<outcome>": the system notification's identifier.
    QString identifier() const;

    static const QString &notificationName();

    friend bool operator==(const ReleaseNotificationEvent &, const ReleaseNotificationEvent &) = default;
};

QString rawValue(ReleaseNotificationEvent::Outcome outcome);
std::optional<ReleaseNotificationEvent::Outcome> releaseNotificationOutcomeFromRawValue(const QString &text);

Q_DECLARE_METATYPE(ReleaseNotificationEvent)
