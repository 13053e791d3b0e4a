/*
 * Supplies the settings window with values computed on demand from the selected app's profile and
 * a signing model, and decides when the Signing tab is refreshed. Changes of tab, store or
 * selected app meet in identityMayHaveChanged, which compares a text key with the last one and
 * starts a refresh if it differs and the window is shown. The refresh works through the signing
 * model, whose signals come back as signingTabChanged, the shared notification for the derived
 * properties. Methods use the signing model without a null check, so setSigning has to leave one
 * in place.
 */
#include "SettingsViewModel.h"

#include "ReleaseNotificationsViewModel.h"
#include "VellportApp.h"
#include "profiles/JsonDecoding.h"
#include "profiles/ProfileStore.h"
#include "profiles/VellportLocalization.h"

SettingsViewModel::SettingsViewModel(QObject *parent)
    : SettingsViewModel(nullptr, parent)
{
}

SettingsViewModel::SettingsViewModel(SigningViewModel *signing, QObject *parent)
    : QObject(parent)
{
    setSigning(signing);
    connect(this, &SettingsViewModel::selectedTabChanged, this, &SettingsViewModel::identityMayHaveChanged);
    // Recorded at the end of construction, so the starting state ("0-none-") does not count as a
    // change later.
    m_lastIdentity = refreshIdentity();
}

void SettingsViewModel::setSigning(SigningViewModel *signing)
{
    if (!signing) {
        // Made at first need and then reused, so its state survives a switch to a given model and
        // back. As a child of this object it is deleted with it.
        if (!m_ownSigning) {
            m_ownSigning = new SigningViewModel(ProcessRunner(), CertificateScanner(),
                VellportApp::instance() ? VellportApp::instance()->guides() : FloatingGuides::none(), this);
            // The Apple ID saved with the credentials sheet is the application's, shared with the main window: a
            // model of the window's own keeps it in the application's defaults, not in memory.
            if (VellportApp::instance())
                m_ownSigning->setDefaults(VellportApp::instance()->defaults());
        }
        signing = m_ownSigning;
    }
    if (m_signing == signing)
        return;
    // Without this the former model would go on triggering updates here, and its destruction would
    // throw out the model that replaced it.
    for (const auto &connection : std::as_const(m_signingConnections))
        disconnect(connection);
    m_signingConnections.clear();
    m_signing = signing;
    for (auto signal : {&SigningViewModel::developerIDCertsChanged, &SigningViewModel::isScanningCertsChanged})
        m_signingConnections.append(connect(m_signing, signal, this, &SettingsViewModel::signingTabChanged));
    // A given model belongs to someone else and may be destroyed first; falling back to the own
    // one keeps m_signing usable. The own model needs no such guard, as it goes away with this
    // object.
    if (signing != m_ownSigning) {
        m_signingConnections.append(connect(signing, &QObject::destroyed, this, [this] { setSigning(nullptr); }));
    }
    Q_EMIT signingChanged();
    Q_EMIT signingTabChanged();
}

void SettingsViewModel::openDeveloperIDGuide()
{
    m_signing->openDeveloperIDGuideUnrecorded();
}

SettingsViewModel::~SettingsViewModel() = default;

// Null is allowed: shownProfile then returns nothing and the derived texts fall back to their
// values for no app.
void SettingsViewModel::setProfileStore(ProfileStore *store)
{
    if (m_profileStore == store)
        return;
    for (const auto &connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    m_profileStore = store;
    if (store) {
        for (auto signal : {&ProfileStore::profilesChanged, &ProfileStore::selectedProfileIDChanged}) {
            m_storeConnections.append(connect(store, signal, this, [this] {
                // Texts are announced for any store change, while the refresh depends on the
                // identity. A renamed app thus gets a new section title without another
                // certificate scan.
                Q_EMIT signingTabChanged();
                identityMayHaveChanged();
            }));
        }
    }
    Q_EMIT profileStoreChanged();
    Q_EMIT signingTabChanged();
    // Replacing the store can change the selected app without either store signal firing, so the
    // comparison is made here as well.
    identityMayHaveChanged();
}

void SettingsViewModel::setNotifications(ReleaseNotificationsViewModel *notifications)
{
    if (m_notifications == notifications)
        return;
    m_notifications = notifications;
    Q_EMIT notificationsChanged();
}

void SettingsViewModel::setMonitoring(MonitoringSettingsViewModel *monitoring)
{
    if (m_monitoring == monitoring)
        return;
    m_monitoring = monitoring;
    Q_EMIT monitoringChanged();
}

void SettingsViewModel::setSelectedTab(int tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    // Through the connection made in the constructor this also reaches identityMayHaveChanged, and
    // may start a refresh.
    Q_EMIT selectedTabChanged();
}

void SettingsViewModel::setShowsCertificateDetails(bool shows)
{
    if (m_showsCertificateDetails == shows)
        return;
    m_showsCertificateDetails = shows;
    Q_EMIT showsCertificateDetailsChanged();
}

// Returns a copy: edits to it reach the store only through setSelectedProfile, as in
// useCertificate.
std::optional<ProjectProfile> SettingsViewModel::shownProfile() const
{
    return m_profileStore ? m_profileStore->selectedProfile() : std::nullopt;
}

QString SettingsViewModel::shownProfileID() const
{
    const std::optional<ProjectProfile> profile = shownProfile();
    return profile ? profile->id.toString(QUuid::WithoutBraces) : QString();
}

QString SettingsViewModel::signingSectionTitle() const
{
    const std::optional<ProjectProfile> profile = shownProfile();
    // Just the leading words are looked up for translation, and their key includes the trailing
    // space. With no app selected the title ends there.
    return VellportLocalization::string(QStringLiteral("Signing for ")) + (profile ? profile->appName : QString());
}

QString SettingsViewModel::certificateText() const
{
    const std::optional<ProjectProfile> profile = shownProfile();
    if (!profile)
        return {};
    const QString identity = profile->notarization.signingIdentity;
    return identity == QLatin1String("-") ? VellportLocalization::string(QStringLiteral("None selected")) : identity;
}

bool SettingsViewModel::showsNoCertificateMessage() const
{
    // The refresh methods raise the scanning flag before loading, which keeps this message hidden
    // while an empty list is still being filled.
    return !m_signing->isScanningCerts() && m_signing->developerIDCerts().isEmpty();
}

QVariantList SettingsViewModel::certificateRows() const
{
    const std::optional<ProjectProfile> profile = shownProfile();
    const QString identity = profile ? profile->notarization.signingIdentity : QString();
    QVariantList rows;
    for (const SigningCertificate &certificate : m_signing->developerIDCerts()) {
        // The profile stores its identity as a name, so names are compared, not hashes. The test
        // for a profile keeps an empty certificate name from matching the empty identity used when
        // no app is selected.
        const bool selected = profile && identity == certificate.name;
        rows.append(QVariantMap {
            {QStringLiteral("name"), certificate.name},
            {QStringLiteral("hash"), certificate.hash},
            {QStringLiteral("isSelected"), selected},
            {QStringLiteral("buttonTitle"),
                VellportLocalization::string(
                    selected ? QStringLiteral("Selected") : QStringLiteral("Use Certificate"))},
        });
    }
    return rows;
}

// The last row asks "which" for the location of gh, where the other rows ask the tools for a
// version or a path.
const QList<SettingsViewModel::ToolRow> &SettingsViewModel::tools()
{
    static const QList<ToolRow> rows {
        {QStringLiteral("Xcode (xcodebuild)"), QStringLiteral("xcodebuild"), {QStringLiteral("-version")}},
        {QStringLiteral("Active Developer Path"), QStringLiteral("xcode-select"), {QStringLiteral("-p")}},
        {QStringLiteral("Apple Notary Tool"), QStringLiteral("xcrun"),
            {QStringLiteral("notarytool"), QStringLiteral("--version")}},
        {QStringLiteral("GitHub CLI"), QStringLiteral("which"), {QStringLiteral("gh")}},
    };
    return rows;
}

QVariantList SettingsViewModel::toolRows() const
{
    QVariantList rows;
    for (const ToolRow &tool : tools()) {
        rows.append(QVariantMap {
            {QStringLiteral("name"), VellportLocalization::string(tool.name)},
            {QStringLiteral("command"), tool.command},
            {QStringLiteral("arguments"), tool.arguments},
            {QStringLiteral("isGitHubCLI"),
                tool.command == QLatin1String("which") && tool.arguments.value(0) == QLatin1String("gh")},
        });
    }
    return rows;
}

// With the Signing tab shown and a keychain profile called "notary" the text is "1-<id>-notary".
// Whatever should restart the refresh has to be part of it.
QString SettingsViewModel::refreshIdentity() const
{
    const std::optional<ProjectProfile> profile = shownProfile();
    return QString::number(m_selectedTab) + QLatin1Char('-')
        + (profile ? uuidText(profile->id) : QStringLiteral("none")) + QLatin1Char('-')
        + (profile ? profile->notarization.keychainProfileName : QString());
}

void SettingsViewModel::identityMayHaveChanged()
{
    const QString identity = refreshIdentity();
    if (identity == m_lastIdentity)
        return;
    // Stored before the signal, so a slot that leads back here finds the texts equal and stops. It
    // is stored while the window is hidden too, as appear starts a refresh regardless.
    m_lastIdentity = identity;
    Q_EMIT refreshIdentityChanged();
    if (m_isShown)
        restartRefresh();
}

void SettingsViewModel::appear()
{
    // A repeated call without disappear in between starts no second refresh.
    if (m_isShown)
        return;
    m_isShown = true;
    restartRefresh();
}

void SettingsViewModel::disappear()
{
    // Stops later restarts; a check already under way runs on.
    m_isShown = false;
}

void SettingsViewModel::restartRefresh()
{
    // The task before has nothing left to do once its check is under way; the new one starts afresh.
    refreshSigningTab();
}

QCoro::Task<void> SettingsViewModel::refreshSigningTab()
{
    // Counts starts on other tabs too, where the refresh ends right below.
    ++m_refreshesStarted;
    if (m_selectedTab != SigningTab)
        co_return;
    // The certificates do not depend on an app, so they are loaded even when none is selected; the
    // credentials check below does need one.
    m_signing->setScanningCerts(true);
    m_signing->loadCertificates();
    const std::optional<ProjectProfile> profile = shownProfile();
    if (!profile)
        co_return;
    // The model publishes the outcome in its notary state, which the credentials section shows.
    auto check = m_signing->verifyNotaryCredentials(*profile);
    // The profile is a local copy that lasts through the wait. Nothing of this object is used
    // afterwards, so no guard against its destruction is needed here.
    co_await check;
}

void SettingsViewModel::useCertificate(const QString &certificateName)
{
    std::optional<ProjectProfile> profile = shownProfile();
    if (!profile || !m_profileStore)
        return;
    // Identity and team are both taken from the same certificate name and saved in one step, so
    // the store does not receive one without the other.
    profile->notarization.signingIdentity = certificateName;
    profile->notarization.developerTeamID = SigningViewModel::extractTeamID(certificateName);
    m_profileStore->setSelectedProfile(profile);
}

// Repeats the scan alone: the notary credentials are not checked and refreshesStarted stays the
// same.
void SettingsViewModel::refreshCertificates()
{
    m_signing->setScanningCerts(true);
    m_signing->loadCertificates();
}
