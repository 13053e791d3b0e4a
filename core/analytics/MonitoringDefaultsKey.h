#pragma once

// The user-defaults keys of usage analytics: the consent, the invitation, the anonymous sender id and the
// recorder's follow-up state. All begin "monitoring.".

#include <QString>

namespace MonitoringDefaultsKey {
inline const QString shareUsage = QStringLiteral("monitoring.shareUsage");
inline const QString shareCrashes = QStringLiteral("monitoring.shareCrashes");
inline const QString consentInvitationDismissed = QStringLiteral("monitoring.consentInvitationDismissed");
inline const QString distinctID = QStringLiteral("monitoring.distinctID");
inline const QString releaseAttempts = QStringLiteral("monitoring.releaseAttempts");
inline const QString runningReleaseID = QStringLiteral("monitoring.runningReleaseID");
inline const QString updateID = QStringLiteral("monitoring.updateID");
inline const QString updateTarget = QStringLiteral("monitoring.updateTarget");
inline const QString setupAttemptID = QStringLiteral("monitoring.setupAttemptID");
inline const QString setupStages = QStringLiteral("monitoring.setupStages");
} // namespace MonitoringDefaultsKey
