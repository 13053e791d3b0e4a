#pragma once

// The kinds of failure a notary tool message tells of, so the credential screens can give advice that fits.

#include <QString>

enum class NotaryFailure { invalidCredentials, missingProfile, connection, unknown };

namespace NotaryFailureClassifier {
// Sorts a diagnostic text of a notary tool run; ignores letter case.
NotaryFailure classify(const QString &message);
}
