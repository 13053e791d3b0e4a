/*
 * Looks for known phrases in a fixed order where the first match wins, so a message with both
 * "401" and "network" counts as invalid credentials, not as a connection failure.
 */
#include "NotaryFailure.h"

NotaryFailure NotaryFailureClassifier::classify(const QString &message)
{
    // The phrases below must be written in lower case to match this text.
    const QString text = message.toLower();
    auto has = [&text](const char *phrase) { return text.contains(QLatin1String(phrase)); };
    if (has("401") || has("invalid credentials") || has("username or password is incorrect"))
        return NotaryFailure::invalidCredentials;
    // "Could not find profile" matches through the pair: "profile" alone is not enough.
    if (has("no keychain password item") || has("credentials not found in keychain")
        || (has("profile") && (has("not found") || has("could not find"))))
        return NotaryFailure::missingProfile;
    for (const char *phrase : {"timed out", "did not finish within", "timeout", "network", "connection", "offline",
             "could not resolve host", "internet"}) {
        if (has(phrase))
            return NotaryFailure::connection;
    }
    return NotaryFailure::unknown;
}
