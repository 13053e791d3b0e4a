#pragma once

// The signing state shared by the signing step, the inspector and the credential sheets: the keychain's
// identities (Developer ID Application first list, all others second), the notary credential check and its
// state, the identity choice written into the app's profile, and the floating Developer ID guide.
// Main thread only. The notary state carries the app and identity it was checked for, so a result is never
// shown for another app, keychain profile or identity; each app keeps the last answer of its check for the
// session, so the marks of an app that is not shown stay true too.

#include "FloatingGuides.h"
#include "KeychainVerdict.h"
#include "NotaryTestState.h"
#include "NotaryVerdict.h"
#include "foundation/ReadsInFlight.h"
#include "profiles/ProjectProfile.h"
#include "tools/CertificateScanner.h"
#include "tools/ProcessRunner.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class MonitoringRecorder;
class UserDefaults;
class ProfileStore;

class SigningViewModel : public QObject, public ReadsInFlight
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList developerIDCerts READ developerIDCertValues NOTIFY developerIDCertsChanged)
    Q_PROPERTY(QVariantList otherSigningCerts READ otherSigningCertValues NOTIFY otherSigningCertsChanged)
    Q_PROPERTY(bool isScanningCerts READ isScanningCerts WRITE setScanningCerts NOTIFY isScanningCertsChanged)
    Q_PROPERTY(NotaryTestState notaryTestStatus READ notaryTestStatus NOTIFY notaryTestStatusChanged)
    Q_PROPERTY(bool showingCredentialsModal READ showingCredentialsModal WRITE setShowingCredentialsModal NOTIFY
            showingCredentialsModalChanged)
    Q_PROPERTY(bool showingP12ImportModal READ showingP12ImportModal WRITE setShowingP12ImportModal NOTIFY
            showingP12ImportModalChanged)
    Q_PROPERTY(int keychainListingRevision READ keychainListingRevision NOTIFY keychainListed)

public:
    // Who a notary state belongs to.
    struct NotarySubject
    {
        QUuid profileID;
        QString keychainProfileName;
        QString signingIdentity;
        friend bool operator==(const NotarySubject &, const NotarySubject &) = default;
    };

    static constexpr double notaryCheckTimeout = 20;

    // `runner` runs the notary tool; `certScanner` lists the keychain.
    explicit SigningViewModel(ProcessRunner runner = ProcessRunner(),
        CertificateScanner certScanner = CertificateScanner(),
        std::shared_ptr<FloatingGuides> guides = FloatingGuides::none(), QObject *parent = nullptr);

    const QList<SigningCertificate> &developerIDCerts() const { return m_developerIDCerts; }
    const QList<SigningCertificate> &otherSigningCerts() const { return m_otherSigningCerts; }
    bool isScanningCerts() const { return m_isScanningCerts; }
    // The keychain listing and the notary check, while they run.
    QStringList readsInFlight() const override;
    void setScanningCerts(bool scanning);
    // What the keychain says of a chosen identity (its name or SHA-1 hash): a listing that runs changes the
    // verdict only once it is applied, so the marks that follow it don't flicker at every rescan (the floating
    // guide rescans every 1.5 seconds).
    KeychainVerdict keychainVerdict(const QString &identity) const;
    bool keychainLacksIdentity(const QString &identity) const
    {
        return keychainVerdict(identity) == KeychainVerdict::lacks;
    }
    // Grows with each listing applied, so that what reads keychainVerdict can follow it.
    int keychainListingRevision() const { return m_keychainListingRevision; }
    // A listing of the keychain has been applied; until then an empty list means nothing yet.
    bool hasListedKeychain() const { return m_listedGeneration != 0; }
    const NotaryTestState &notaryTestStatus() const { return m_notaryTestStatus; }
    // The state made for this profile as it is now (same app, keychain profile and identity): the published one
    // when it is this profile's, else the last answer a check gave it; idle when none did.
    NotaryTestState notaryTestStatus(const ProjectProfile &profile) const;
    // What every mark of the app says of its notary credentials.
    NotaryVerdict notaryVerdict(const ProjectProfile &profile) const;
    const std::optional<NotarySubject> &notaryTestSubject() const { return m_notarySubject; }
    bool showingCredentialsModal() const { return m_showingCredentialsModal; }
    void setShowingCredentialsModal(bool showing);
    bool showingP12ImportModal() const { return m_showingP12ImportModal; }
    void setShowingP12ImportModal(bool showing);
    const std::shared_ptr<MonitoringRecorder> &monitoring() const { return m_monitoring; }
    void setMonitoring(std::shared_ptr<MonitoringRecorder> monitoring) { m_monitoring = std::move(monitoring); }
    const CertificateScanner &certScanner() const { return m_certScanner; }
    QUuid verificationID() const { return m_verificationID; }

    // The keychain profile the check uses: the profile's name, or "JM_DBOFBHGY" when it has none.
    static QString keychainProfileName(const ProjectProfile &profile);
    static NotarySubject subjectOf(const ProjectProfile &profile);

    Q_INVOKABLE void openDeveloperIDGuide();
    // The same from a window that records no usage (the settings window).
    void openDeveloperIDGuideUnrecorded();
    // Sets the scanning flag and lists the keychain in a task; returns at once.
    Q_INVOKABLE void scanCertificates();
    // Lists the identities and fills both lists; clears the scanning flag. Never fails. While listings are held,
    // only notes that one is wanted. A scan that a newer one overtook changes nothing.
    QCoro::Task<void> loadCertificates();
    // At start the window draws before any tool runs: the listings asked for meanwhile wait, and one listing
    // answers them all when they are let go; a notary check asked for meanwhile shows as running and starts then.
    void holdToolRuns() { m_holdingLoads = true; }
    void releaseToolRuns();
    // Starts a check for the profile unless one is running; returns at once.
    void testNotaryCredentials(const ProjectProfile &profile);
    // Runs a check and publishes its state, unless a newer check, a reset or an identity choice came since;
    // returns the state now published. Never fails.
    QCoro::Task<NotaryTestState> verifyNotaryCredentials(ProjectProfile profile);
    // Abandons a running check and forgets the answer of the one shown: it reads as not checked.
    Q_INVOKABLE void resetNotaryTest();
    // Abandons a running check; the answers already given stay (the studio switched to another app).
    void abandonNotaryCheck();
    static inline const QString credentialsSavedMessage = QStringLiteral("Credentials verified and saved in Keychain.");
    // New credentials were saved and verified for this profile (as saved): its check reads success at once.
    void credentialsSaved(const ProjectProfile &savedProfile);
    // The floating app-specific password guide, opened at the Apple Account page; `onReturn` runs when the
    // user comes back from it.
    void openAppPasswordGuide(std::function<void()> onReturn);
    void closeAppPasswordGuide();
    // Where the Apple ID last saved with the credentials sheet is kept ("apple_notary_email"); until the window
    // hands its defaults over, a store of the model's own.
    const std::shared_ptr<UserDefaults> &defaults() const { return m_defaults; }
    void setDefaults(std::shared_ptr<UserDefaults> defaults);
    static inline const QString savedAppleIDKey = QStringLiteral("apple_notary_email");
    // The text inside the name's last parentheses, or an empty text.
    Q_INVOKABLE static QString extractTeamID(const QString &identityName);
    // Writes the identity into the profile (notarization on for Developer ID Application, Team ID from the
    // name when it has one), saves it through the store and resets the check.
    void selectSigningIdentity(const QString &identityName, const ProjectProfile &profile, ProfileStore &store);

    // QML: the same by profile id, on the store's current copy of the app; nothing for an app the store lacks.
    void setProfileStore(ProfileStore *store);
    Q_INVOKABLE void testNotaryCredentials(const QString &profileID);
    Q_INVOKABLE void selectSigningIdentity(const QString &identityName, const QString &profileID);

Q_SIGNALS:
    void developerIDCertsChanged();
    void otherSigningCertsChanged();
    void isScanningCertsChanged();
    void notaryTestStatusChanged();
    void showingCredentialsModalChanged();
    void showingP12ImportModalChanged();
    void keychainListed();

private:
    std::optional<ProjectProfile> storedProfile(const QString &profileID) const;
    QVariantList developerIDCertValues() const;
    QVariantList otherSigningCertValues() const;
    void publishNotaryState(const NotaryTestState &state, const std::optional<NotarySubject> &subject);
    static QString subjectKey(const NotarySubject &subject);
    void openGuide(bool recordUsage);

    QList<SigningCertificate> m_developerIDCerts;
    QList<SigningCertificate> m_otherSigningCerts;
    bool m_isScanningCerts = false;
    NotaryTestState m_notaryTestStatus;
    std::optional<NotarySubject> m_notarySubject;
    // The last answer (success or failure) of a check, by subject.
    QHash<QString, NotaryTestState> m_answeredNotary;
    // The check asked for while tool runs are held, with the token it was given.
    std::optional<std::pair<ProjectProfile, QUuid>> m_heldNotaryCheck;
    bool m_showingCredentialsModal = false;
    bool m_showingP12ImportModal = false;
    std::shared_ptr<MonitoringRecorder> m_monitoring;
    ProcessRunner m_runner;
    CertificateScanner m_certScanner;
    bool m_holdingLoads = false;
    bool m_loadWanted = false;
    std::shared_ptr<FloatingGuides> m_guides;
    QPointer<ProfileStore> m_profileStore;
    quint64 m_certScanGeneration = 0;
    // The generation whose listing fills the lists; 0 before any.
    quint64 m_listedGeneration = 0;
    int m_keychainListingRevision = 0;
    QUuid m_verificationID = QUuid::createUuid();
    std::shared_ptr<UserDefaults> m_defaults;
};
