/*
 * Turns the state of a credentials check into a verdict and words it for the user. of() maps idle,
 * testing and success directly, while a failure is sorted by what NotaryFailureClassifier reads in
 * its message. phrase() and sentence() work from the stored verdict alone and start no check.
 */
#include "NotaryVerdict.h"

#include "profiles/VellportLocalization.h"
#include "tools/NotaryFailure.h"

namespace {

// The English text itself is the look-up key, so changing a wording here also changes the key its
// translations are found by.
QString verdictText(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

} // namespace

NotaryVerdict NotaryVerdict::of(const NotaryTestState &state, const QString &keychainProfile)
{
    NotaryVerdict verdict;
    verdict.keychainProfile = keychainProfile;
    verdict.message = state.message;
    switch (state.kind) {
    case NotaryTestState::Kind::idle:
        verdict.kind = Kind::unchecked;
        return verdict;
    case NotaryTestState::Kind::testing:
        verdict.kind = Kind::checking;
        return verdict;
    case NotaryTestState::Kind::success:
        verdict.kind = Kind::verified;
        return verdict;
    // Only a failure leaves this switch without returning; its message then decides the kind
    // below.
    case NotaryTestState::Kind::failure:
        break;
    }
    switch (NotaryFailureClassifier::classify(state.message)) {
    case NotaryFailure::invalidCredentials:
        verdict.kind = Kind::refused;
        break;
    case NotaryFailure::missingProfile:
        verdict.kind = Kind::notSetUp;
        break;
    case NotaryFailure::connection:
        verdict.kind = Kind::unreachable;
        break;
    case NotaryFailure::unknown:
        verdict.kind = Kind::failed;
        break;
    }
    return verdict;
}

bool NotaryVerdict::isProblem() const
{
    // Unchecked and checking are left out because no answer has come yet, so neither may be marked
    // as a problem.
    return kind == Kind::notSetUp || kind == Kind::refused || kind == Kind::unreachable || kind == Kind::failed;
}

QString NotaryVerdict::phrase() const
{
    switch (kind) {
    case Kind::verified:
        return verdictText("Notary verified");
    case Kind::checking:
        return verdictText("Checking Notary");
    case Kind::notSetUp:
        return verdictText("Notary not set up");
    case Kind::refused:
        return verdictText("Notary refused");
    case Kind::unreachable:
        return verdictText("Notary unreachable");
    // Both share the general phrase after the switch, so a check that never ran and one that
    // failed for an unknown reason read the same here; sentence() tells them apart.
    case Kind::unchecked:
    case Kind::failed:
        break;
    }
    return verdictText("Notary not verified");
}

QString NotaryVerdict::sentence() const
{
    const QString quotedProfile = QStringLiteral("“") + keychainProfile + QStringLiteral("”");
    switch (kind) {
    case Kind::unchecked:
        return verdictText("Verify Apple Notary credentials before shipping");
    case Kind::checking:
        // The name is filled in after the look-up, so the key stays the same for any profile and a
        // translation can place %1 where it needs it.
        return verdictText("Checking the Apple Notary credentials in %1 with Apple.").arg(quotedProfile);
    case Kind::verified:
        return message.trimmed();
    case Kind::notSetUp:
        return verdictText("No Apple Notary credentials are stored in %1. Add them in Signing & Notarization.")
            .arg(quotedProfile);
    case Kind::refused:
    case Kind::unreachable:
    case Kind::failed:
        break;
    }
    // The tool's own words; an empty diagnostic still says what happened.
    const QString diagnostic = message.trimmed();
    return diagnostic.isEmpty() ? verdictText("The Apple Notary credentials could not be verified.") : diagnostic;
}
