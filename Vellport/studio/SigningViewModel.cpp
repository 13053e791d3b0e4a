/*
 * Lists the keychain's signing identities and checks notary credentials in coroutines, and
 * publishes what they find through signals. Each run takes a marker that a later request replaces:
 * m_certScanGeneration for listings, m_verificationID for checks. After its co_await the coroutine
 * compares its marker and drops a result that was overtaken. Notary states go through
 * publishNotaryState, which keeps the shown state, its subject and the table of answers in step.
 * While tool runs are held, requests are only noted, and releaseToolRuns starts them.
 */
#include "SigningViewModel.h"

#include "StudioProfileLookup.h"
#include "StudioQmlValues.h"
#include "analytics/MonitoringRecorder.h"
#include "foundation/UserDefaults.h"
#include "foundation/VellportError.h"
#include "profiles/ProfileStore.h"
#include "tools/SigningCertificate.h"

#include <QPointer>
#include <algorithm>

// A null `guides` is replaced with FloatingGuides::none(), because the guide methods call through
// m_guides without testing it.
SigningViewModel::SigningViewModel(
    ProcessRunner runner, CertificateScanner certScanner, std::shared_ptr<FloatingGuides> guides, QObject *parent)
    : QObject(parent)
    , m_runner(std::move(runner))
    , m_certScanner(std::move(certScanner))
    , m_guides(guides ? std::move(guides) : FloatingGuides::none())
    , m_defaults(std::make_shared<InMemoryUserDefaults>())
{
}

QStringList SigningViewModel::readsInFlight() const
{
    QStringList reads;
    if (m_isScanningCerts)
        reads.append(QStringLiteral("keychain listing"));
    // A check held for releaseToolRuns counts too: its state is published as testing before the
    // tool starts.
    if (m_notaryTestStatus.isTesting())
        reads.append(QStringLiteral("notary check"));
    return reads;
}

void SigningViewModel::setScanningCerts(bool scanning)
{
    // Overlapping scans each set the flag to true; only a real change is signalled.
    if (m_isScanningCerts == scanning)
        return;
    m_isScanningCerts = scanning;
    Q_EMIT isScanningCertsChanged();
}

void SigningViewModel::setShowingCredentialsModal(bool showing)
{
    if (m_showingCredentialsModal == showing)
        return;
    m_showingCredentialsModal = showing;
    Q_EMIT showingCredentialsModalChanged();
}

void SigningViewModel::setShowingP12ImportModal(bool showing)
{
    if (m_showingP12ImportModal == showing)
        return;
    m_showingP12ImportModal = showing;
    Q_EMIT showingP12ImportModalChanged();
}

QString SigningViewModel::keychainProfileName(const ProjectProfile &profile)
{
    const QString &name = profile.notarization.keychainProfileName;
    return name.isEmpty() ? kDefaultKeychainProfileName : name;
}

SigningViewModel::NotarySubject SigningViewModel::subjectOf(const ProjectProfile &profile)
{
    return {profile.id, keychainProfileName(profile), profile.notarization.signingIdentity};
}

// The key under which m_answeredNotary keeps an answer. Editing the keychain profile name or the
// identity gives another key, so an answer for the old values is no longer found; changing back
// finds it again unless it was removed meanwhile.
QString SigningViewModel::subjectKey(const NotarySubject &subject)
{
    return subject.profileID.toString(QUuid::WithoutBraces) + QLatin1Char('\n') + subject.keychainProfileName
        + QLatin1Char('\n') + subject.signingIdentity;
}

NotaryTestState SigningViewModel::notaryTestStatus(const ProjectProfile &profile) const
{
    const NotarySubject subject = subjectOf(profile);
    // The published state goes before the table, which holds only finished answers and so could
    // not tell that a check is running.
    if (m_notarySubject && *m_notarySubject == subject)
        return m_notaryTestStatus;
    return m_answeredNotary.value(subjectKey(subject), NotaryTestState::idle());
}

NotaryVerdict SigningViewModel::notaryVerdict(const ProjectProfile &profile) const
{
    return NotaryVerdict::of(notaryTestStatus(profile), keychainProfileName(profile));
}

void SigningViewModel::publishNotaryState(const NotaryTestState &state, const std::optional<NotarySubject> &subject)
{
    // Testing and idle are not stored, so a check that starts or is abandoned leaves the subject's
    // earlier answer in place.
    if (subject && (state.isSuccess() || state.isFailure()))
        m_answeredNotary.insert(subjectKey(*subject), state);
    // A new subject with an equal state still changes what notaryTestStatus(profile) answers.
    if (m_notaryTestStatus == state && m_notarySubject == subject)
        return;
    // Both fields are set before the signal, so that a slot asking for a profile's status sees a
    // matching pair.
    m_notarySubject = subject;
    m_notaryTestStatus = state;
    Q_EMIT notaryTestStatusChanged();
}

void SigningViewModel::credentialsSaved(const ProjectProfile &savedProfile)
{
    // A check still running was made against the credentials before the save: it publishes nothing.
    m_verificationID = QUuid::createUuid();
    m_heldNotaryCheck.reset();
    // The subject comes from the profile as saved, so the success is filed under the keychain
    // profile name it has now.
    publishNotaryState(NotaryTestState::success(credentialsSavedMessage), subjectOf(savedProfile));
}

void SigningViewModel::setDefaults(std::shared_ptr<UserDefaults> defaults)
{
    m_defaults = defaults ? std::move(defaults) : std::make_shared<InMemoryUserDefaults>();
}

void SigningViewModel::openAppPasswordGuide(std::function<void()> onReturn)
{
    m_guides->showAppPasswordGuide(true, std::move(onReturn));
}

void SigningViewModel::closeAppPasswordGuide()
{
    m_guides->closeAppPasswordGuide();
}

void SigningViewModel::openDeveloperIDGuide()
{
    openGuide(true);
}

void SigningViewModel::openDeveloperIDGuideUnrecorded()
{
    openGuide(false);
}

void SigningViewModel::openGuide(bool recordUsage)
{
    // The recorder is optional: m_monitoring stays null until setMonitoring hands one over.
    if (recordUsage && m_monitoring)
        m_monitoring->helpOpened(QStringLiteral("signing"), QStringLiteral("developer_id"));
    const std::optional<QString> firstName
        = m_developerIDCerts.isEmpty() ? std::nullopt : std::optional<QString>(m_developerIDCerts.first().name);
    // The guide may call back after this model is gone; the QPointer is null by then and the
    // rescan is skipped.
    QPointer<SigningViewModel> weakSelf(this);
    m_guides->showDeveloperIDGuide(!m_developerIDCerts.isEmpty(), firstName, [weakSelf] {
        if (!weakSelf)
            return;
        weakSelf->scanCertificates();
    });
}

void SigningViewModel::scanCertificates()
{
    // Raised here and not in loadCertificates, which returns early while listings are held: the
    // flag then stays up until the released listing is applied.
    setScanningCerts(true);
    loadCertificates();
}

void SigningViewModel::releaseToolRuns()
{
    // Cleared first, otherwise loadCertificates below would only note the request again.
    m_holdingLoads = false;
    if (std::exchange(m_loadWanted, false))
        loadCertificates();
    // Unless a reset, an identity choice or another check came meanwhile.
    if (const auto held = std::exchange(m_heldNotaryCheck, std::nullopt); held && held->second == m_verificationID)
        verifyNotaryCredentials(held->first);
}

QCoro::Task<void> SigningViewModel::loadCertificates()
{
    if (m_holdingLoads) {
        m_loadWanted = true;
        co_return;
    }
    QPointer<SigningViewModel> self(this);
    // Scans overlap (the floating guide asks for one at every poll) and can end in any order: only the newest
    // one's list is applied.
    const quint64 generation = ++m_certScanGeneration;
    // Copies in this frame: the model may go away while the keychain is listed.
    const CertificateScanner scanner = m_certScanner;
    auto scan = scanner.scan();
    const QList<SigningCertificate> identities = co_await scan;
    // `self` is tested before any member is read, since the model may have been destroyed during
    // the wait. With scans 4 and 5 running, 4 finds the generation at 5 and returns, leaving the
    // scanning flag for 5 to clear.
    if (!self || self->m_certScanGeneration != generation)
        co_return;
    QList<SigningCertificate> developerID;
    QList<SigningCertificate> others;
    for (const SigningCertificate &identity : identities)
        (identity.name.contains(kDeveloperIDApplication) ? developerID : others).append(identity);
    m_developerIDCerts = developerID;
    Q_EMIT developerIDCertsChanged();
    m_otherSigningCerts = others;
    Q_EMIT otherSigningCertsChanged();
    // From here keychainVerdict stops answering "checking". The lists, this generation and the
    // revision are all in place before keychainListed tells its followers to read them.
    m_listedGeneration = generation;
    ++m_keychainListingRevision;
    setScanningCerts(false);
    Q_EMIT keychainListed();
}

KeychainVerdict SigningViewModel::keychainVerdict(const QString &identity) const
{
    // "-" asks codesign for an ad hoc signature, which needs no certificate, so there is nothing
    // to look up.
    if (identity.isEmpty() || identity == QLatin1String("-"))
        return KeychainVerdict::holds;
    // Before the first listing both lists are empty, which must not read as a missing identity.
    if (m_listedGeneration == 0)
        return KeychainVerdict::checking;
    // codesign takes an identity by its name or by its SHA-1 hash.
    const auto holds = [&identity](const SigningCertificate &certificate) {
        return certificate.name == identity || certificate.hash.compare(identity, Qt::CaseInsensitive) == 0;
    };
    if (std::any_of(m_developerIDCerts.cbegin(), m_developerIDCerts.cend(), holds)
        || std::any_of(m_otherSigningCerts.cbegin(), m_otherSigningCerts.cend(), holds))
        return KeychainVerdict::holds;
    return KeychainVerdict::lacks;
}

void SigningViewModel::testNotaryCredentials(const ProjectProfile &profile)
{
    // The test ignores whose check it is: while one runs or is held, a request for another profile
    // is dropped as well.
    if (m_notaryTestStatus.isTesting())
        return;
    if (m_holdingLoads) {
        m_verificationID = QUuid::createUuid();
        // The profile is copied as it is now. A reset or an identity choice replaces
        // m_verificationID, and releaseToolRuns then finds the tokens unequal and starts nothing.
        m_heldNotaryCheck = std::make_pair(profile, m_verificationID);
        publishNotaryState(NotaryTestState::testing(), subjectOf(profile));
        return;
    }
    verifyNotaryCredentials(profile);
}

// `profile` is taken by value so that the coroutine owns it across the co_await, when a caller's
// reference could be gone.
QCoro::Task<NotaryTestState> SigningViewModel::verifyNotaryCredentials(ProjectProfile profile)
{
    const QUuid token = QUuid::createUuid();
    m_verificationID = token;
    m_heldNotaryCheck.reset();
    const NotarySubject subject = subjectOf(profile);
    publishNotaryState(NotaryTestState::testing(), subject);

    const QString name = keychainProfileName(profile);
    ProcessRunOptions options;
    options.timeout = notaryCheckTimeout;
    QPointer<SigningViewModel> self(this);
    std::optional<ProcessResult> result;
    std::optional<NotaryTestState> failed;
    const ProcessRunner runner = m_runner;
    try {
        // Asking for the submission history needs working credentials but submits nothing, so exit
        // code 0 is enough to call the profile connected.
        auto run = runner.run(QStringLiteral("xcrun"),
            {QStringLiteral("notarytool"), QStringLiteral("history"), QStringLiteral("--keychain-profile"), name},
            options);
        result = co_await run;
    } catch (const CancellationError &) {
        // A cancelled run says nothing about the credentials, so it becomes idle and not a
        // failure.
        failed = NotaryTestState::idle();
    } catch (const std::exception &error) {
        failed = NotaryTestState::failure(QString::fromUtf8(error.what()));
    }
    // A newer check, a reset or an identity choice took over: this result is void.
    if (!self || self->m_verificationID != token)
        co_return NotaryTestState::idle();

    NotaryTestState state;
    if (failed) {
        state = *failed;
    } else if (result->exitCode == 0) {
        state = NotaryTestState::success(
            QStringLiteral("Connected to Apple Notary ('") + name + QStringLiteral("' active in Keychain)"));
    } else if (!result->errorOutput.isEmpty()) {
        state = NotaryTestState::failure(result->errorOutput);
    } else if (!result->output.isEmpty()) {
        state = NotaryTestState::failure(result->output);
    } else {
        state = NotaryTestState::failure(QStringLiteral("notarytool returned no diagnostic."));
    }
    // An idle state is published without a subject, so the profile falls back to its last stored
    // answer.
    publishNotaryState(state, state.isIdle() ? std::nullopt : std::optional<NotarySubject>(subject));
    co_return state;
}

void SigningViewModel::resetNotaryTest()
{
    // Must come before abandonNotaryCheck, which clears m_notarySubject and with it the key to
    // remove.
    if (m_notarySubject)
        m_answeredNotary.remove(subjectKey(*m_notarySubject));
    abandonNotaryCheck();
}

void SigningViewModel::abandonNotaryCheck()
{
    // The new token voids the running check's result; the tool itself is not stopped here and may
    // run until its timeout.
    m_verificationID = QUuid::createUuid();
    m_heldNotaryCheck.reset();
    publishNotaryState(NotaryTestState::idle(), std::nullopt);
}

QString SigningViewModel::extractTeamID(const QString &identityName)
{
    const qsizetype open = identityName.lastIndexOf(QLatin1Char('('));
    const qsizetype close = identityName.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open)
        return {};
    // For "A (B) (XY12)" the last parentheses are at 6 and 11, so mid(7, 4) gives "XY12".
    return identityName.mid(open + 1, close - open - 1);
}

void SigningViewModel::selectSigningIdentity(
    const QString &identityName, const ProjectProfile &profile, ProfileStore &store)
{
    ProjectProfile copy = profile;
    copy.notarization.signingIdentity = identityName;
    // Choosing any other kind of identity turns notarization off; a Team ID already in the profile
    // stays when the new name has none.
    copy.notarization.enabled = identityName.contains(kDeveloperIDApplication);
    const QString teamID = extractTeamID(identityName);
    if (!teamID.isEmpty())
        copy.notarization.developerTeamID = teamID;
    // The choice is checked afresh, whatever an earlier check said of either identity; reset before the save, so
    // that a check the saved choice starts is not void.
    m_answeredNotary.remove(subjectKey(subjectOf(profile)));
    m_answeredNotary.remove(subjectKey(subjectOf(copy)));
    resetNotaryTest();
    store.setSelectedProfile(copy);
}

void SigningViewModel::setProfileStore(ProfileStore *store)
{
    // Held through a QPointer: the store is not owned and reads as null once it is destroyed.
    m_profileStore = store;
}

std::optional<ProjectProfile> SigningViewModel::storedProfile(const QString &profileID) const
{
    return StudioProfileLookup::find(m_profileStore, QUuid::fromString(profileID));
}

void SigningViewModel::testNotaryCredentials(const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        testNotaryCredentials(*profile);
}

void SigningViewModel::selectSigningIdentity(const QString &identityName, const QString &profileID)
{
    if (const std::optional<ProjectProfile> profile = storedProfile(profileID))
        selectSigningIdentity(identityName, *profile, *m_profileStore);
}

QVariantList SigningViewModel::developerIDCertValues() const
{
    return StudioQmlValues::toVariantList(m_developerIDCerts);
}

QVariantList SigningViewModel::otherSigningCertValues() const
{
    return StudioQmlValues::toVariantList(m_otherSigningCerts);
}
