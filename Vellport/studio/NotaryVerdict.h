#pragma once

// What is known of an app's Apple Notary credentials, read from the state of their check: the one reading that
// every mark of the app asks (the readiness line, the stepper's Signing node, the inspector's signing card, the
// credentials card of the settings window and the Signing screen, and the review). A keychain profile that was
// never stored is not set up; it never failed.

#include "NotaryTestState.h"

#include <QString>

struct NotaryVerdict
{
    enum class Kind {
        // No check has answered for this app, keychain profile and identity.
        unchecked,
        checking,
        verified,
        // The keychain holds no credentials under the profile's name.
        notSetUp,
        // Apple refused the stored Apple ID or app-specific password.
        refused,
        // Apple's notary service could not be reached; the credentials may well be fine.
        unreachable,
        // The check ended another way.
        failed,
    };

    Kind kind = Kind::unchecked;
    // The keychain profile the check uses (the default name for an empty one).
    QString keychainProfile;
    // The check's message: its confirmation, or the tool's diagnostic as it wrote it.
    QString message;

    static NotaryVerdict of(const NotaryTestState &state, const QString &keychainProfile);

    bool isVerified() const { return kind == Kind::verified; }
    // A check answered and found something to put right.
    bool isProblem() const;
    // How the inspector's signing card ends its summary: "Notary verified", "Notary not set up", ...
    QString phrase() const;
    // One sentence for a tool tip: what was found, or what to do.
    QString sentence() const;

    friend bool operator==(const NotaryVerdict &, const NotaryVerdict &) = default;
};
