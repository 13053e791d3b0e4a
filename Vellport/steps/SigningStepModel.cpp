/*
 * Decides what the signing screen shows from two sources: the identity and notarization settings
 * of the shown profile, and the certificates, scan flag and notary check of the shared view model.
 * The static functions hold the rules on plain values, and the member functions of the same names
 * fetch the current values and pass them in. Actions go back the same two ways, as edits of the
 * profile or as calls on the view model, and the latter are dropped while there is none.
 */
#include "SigningStepModel.h"

#include "StudioWorkspace.h"
#include "profiles/VellportLocalization.h"

namespace {

// Searched for anywhere in the identity, case-sensitively, so "Developer ID Application: …"
// matches. Both the selection status and the subtitle depend on it.
const QString kDeveloperIDMark = QStringLiteral("Developer ID");

} // namespace

SigningStepModel::SigningStepModel(QObject *parent)
    : StepProfileModel(parent)
{
}

bool SigningStepModel::showsNotaryCard(const NotarizationConfig &notarization)
{
    // The identity is tested besides the flag, so a profile that holds "-" with notarization still
    // on shows no card.
    return notarization.enabled && notarization.signingIdentity != localTestIdentity;
}

bool SigningStepModel::isVerificationPending(const NotarizationConfig &notarization, const NotaryTestState &state)
{
    // A running or failed check counts as pending just like one never made; with notarization off
    // nothing is pending.
    return notarization.enabled && !state.isSuccess();
}

SigningStepModel::CertificateBody SigningStepModel::certificateBody(
    const QString &identity, bool hasIdentities, bool isScanning)
{
    if (identity == localTestIdentity)
        return CertificateBody::localTest;
    // Tested before the scan flag, so a rescan with certificates already listed keeps the menu in
    // place instead of swapping it for the scanning row.
    if (hasIdentities)
        return CertificateBody::picker;
    return isScanning ? CertificateBody::scanning : CertificateBody::assistant;
}

SigningStepModel::SelectionStatus SigningStepModel::selectionStatus(const QString &identity)
{
    // Has to come first, since a Developer ID name would also pass the next test. "Apple
    // Development: …" falls through to development, while "-" and an empty identity end as none.
    if (identity.contains(kDeveloperIDMark))
        return SelectionStatus::developerID;
    if (!identity.isEmpty() && identity != localTestIdentity)
        return SelectionStatus::development;
    return SelectionStatus::none;
}

// A certificate's name serves as both title and tag, and the tag is what gets compared with the
// profile's identity. A section without certificates leaves out its header too, but the testing
// rows are always added, so the list is never empty. One Developer ID certificate and no others
// gives four rows: header, certificate, header, local testing.
QList<SigningStepModel::IdentityRow> SigningStepModel::identityRows(
    const QList<SigningCertificate> &developerIDCerts, const QList<SigningCertificate> &otherSigningCerts)
{
    QList<IdentityRow> rows;
    const auto section = [&rows](const QString &header, const QList<SigningCertificate> &certificates) {
        if (certificates.isEmpty())
            return;
        rows.append({VellportLocalization::string(header), {}, true});
        for (const SigningCertificate &certificate : certificates)
            rows.append({certificate.name, certificate.name, false});
    };
    section(QStringLiteral("Developer ID (Recommended for Gatekeeper Notarization)"), developerIDCerts);
    section(QStringLiteral("Other Signing Certificates (Keychain)"), otherSigningCerts);
    rows.append({VellportLocalization::string(QStringLiteral("Testing Mode")), {}, true});
    rows.append({VellportLocalization::string(QStringLiteral("Local Testing / Bypass Notarization")), localTestIdentity,
        false});
    return rows;
}

// Lists the view model signals behind the getters below. A getter that starts to read another view
// model property needs its signal added here, or the views may keep an old value.
void SigningStepModel::watchSources()
{
    SigningViewModel *signing = m_viewModel.data();
    watch(signing, &SigningViewModel::developerIDCertsChanged);
    watch(signing, &SigningViewModel::otherSigningCertsChanged);
    watch(signing, &SigningViewModel::isScanningCertsChanged);
    watch(signing, &SigningViewModel::notaryTestStatusChanged);
}

// Empty both when no app is shown and when the app has no identity yet; callers treat the two
// alike.
QString SigningStepModel::identity() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown ? shown->notarization.signingIdentity : QString();
}

bool SigningStepModel::showsNotaryCard() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown && showsNotaryCard(shown->notarization);
}

bool SigningStepModel::isVerificationPending() const
{
    const std::optional<ProjectProfile> shown = profile();
    return shown && isVerificationPending(shown->notarization, notaryState());
}

NotaryTestState SigningStepModel::notaryState() const
{
    const std::optional<ProjectProfile> shown = profile();
    // Idle stands in when the profile or the view model is missing, which notaryStateText() words
    // as not checked.
    return shown && m_viewModel ? m_viewModel->notaryTestStatus(*shown) : NotaryTestState::idle();
}

QString SigningStepModel::notaryStateText() const
{
    const NotaryTestState state = notaryState();
    switch (state.kind) {
    case NotaryTestState::Kind::testing:
        return VellportLocalization::string(QStringLiteral("Checking the saved Apple Notary credentials…"));
    case NotaryTestState::Kind::success:
    case NotaryTestState::Kind::failure:
        // Both outcomes show the message carried by the state, trimmed but not localized here.
        return state.message.trimmed();
    case NotaryTestState::Kind::idle:
        break;
    }
    return VellportLocalization::string(QStringLiteral("The saved Apple Notary credentials have not been checked."));
}

SigningStepModel::CertificateBody SigningStepModel::certificateBody() const
{
    // Either list is enough for the menu. Without a view model nothing is listed or scanning, so
    // the body is the assistant unless the identity is "-".
    const bool listed
        = m_viewModel && (!m_viewModel->developerIDCerts().isEmpty() || !m_viewModel->otherSigningCerts().isEmpty());
    return certificateBody(identity(), listed, isScanning());
}

QString SigningStepModel::certificateBodyName() const
{
    switch (certificateBody()) {
    case CertificateBody::localTest:
        return QStringLiteral("localTest");
    case CertificateBody::picker:
        return QStringLiteral("picker");
    case CertificateBody::scanning:
        return QStringLiteral("scanning");
    case CertificateBody::assistant:
        break;
    }
    return QStringLiteral("assistant");
}

bool SigningStepModel::showsSubtitle() const
{
    return !identity().contains(kDeveloperIDMark);
}

bool SigningStepModel::showsSetUpDeveloperID() const
{
    // Only Developer ID certificates count, so the offer stays while just other signing
    // certificates are listed.
    return !m_viewModel || m_viewModel->developerIDCerts().isEmpty();
}

bool SigningStepModel::isScanning() const
{
    return m_viewModel && m_viewModel->isScanningCerts();
}

QVariantList SigningStepModel::identityRows() const
{
    QVariantList rows;
    // Without a view model the list is empty, without even the testing rows the static function
    // would add.
    if (!m_viewModel)
        return rows;
    for (const IdentityRow &row : identityRows(m_viewModel->developerIDCerts(), m_viewModel->otherSigningCerts())) {
        // The views read these maps by key, so the key names have to match those used in QML.
        rows.append(QVariantMap {{QStringLiteral("title"), row.title}, {QStringLiteral("tag"), row.tag},
            {QStringLiteral("isHeader"), row.isHeader}});
    }
    return rows;
}

int SigningStepModel::selectedIdentityRow() const
{
    if (!m_viewModel)
        return -1;
    const QString chosen = identity();
    const QList<IdentityRow> rows = identityRows(m_viewModel->developerIDCerts(), m_viewModel->otherSigningCerts());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Headers have an empty tag, as does an identity not yet chosen, so without the header
        // test row 0 would count as selected. With one Developer ID certificate listed, "-"
        // selects row 3. If two certificates share a name, the first is taken.
        if (!rows.at(index).isHeader && rows.at(index).tag == chosen)
            return int(index);
    }
    return -1;
}

QString SigningStepModel::identityPlaceholder() const
{
    // A saved identity the keychain no longer lists is still named; none chosen yet asks for one.
    const QString chosen = identity();
    return chosen.isEmpty() ? VellportLocalization::string(QStringLiteral("Choose a signing certificate…")) : chosen;
}

SigningStepModel::SelectionStatus SigningStepModel::selectionStatus() const
{
    return selectionStatus(identity());
}

QString SigningStepModel::selectionStatusName() const
{
    switch (selectionStatus()) {
    case SelectionStatus::developerID:
        return QStringLiteral("developerID");
    case SelectionStatus::development:
        return QStringLiteral("development");
    case SelectionStatus::none:
        break;
    }
    return {};
}

void SigningStepModel::appear()
{
    const std::optional<ProjectProfile> shown = profile();
    // An app must be shown even for the scan, and the flag is off by default, so the view has to
    // turn it on.
    if (!m_refreshOnAppear || !m_viewModel || !shown)
        return;
    m_viewModel->scanCertificates();
    m_viewModel->testNotaryCredentials(*shown);
}

void SigningStepModel::scanKeychain()
{
    if (m_viewModel)
        m_viewModel->scanCertificates();
}

void SigningStepModel::chooseIdentity(const QString &identity)
{
    // Goes through the view model rather than edit(), with the profile's ID to say which app the
    // choice belongs to.
    if (m_viewModel)
        m_viewModel->selectSigningIdentity(identity, profileID());
}

void SigningStepModel::switchToDeveloperID()
{
    const bool edited = edit([](ProjectProfile &profile) {
        // Clearing is what leaves the test mode: while the identity is "-", certificateBody()
        // keeps answering localTest whatever the keychain holds.
        profile.notarization.signingIdentity.clear();
        profile.notarization.enabled = true;
    });
    // No scan follows when edit() returns false.
    if (edited)
        scanKeychain();
}

void SigningStepModel::enableLocalTest()
{
    // Identity and flag change in one edit. With notarization off, neither the notary card nor the
    // pending state shows.
    edit([](ProjectProfile &profile) {
        profile.notarization.signingIdentity = localTestIdentity;
        profile.notarization.enabled = false;
    });
}

void SigningStepModel::importCertificate()
{
    if (m_viewModel)
        m_viewModel->setShowingP12ImportModal(true);
}

void SigningStepModel::openDeveloperIDGuide()
{
    if (m_viewModel)
        m_viewModel->openDeveloperIDGuide();
}

void SigningStepModel::learnAboutDeveloperID()
{
    // Needs neither a profile nor a view model, unlike the guide above, which the view model
    // opens.
    StudioWorkspace::shared()->openURL(QUrl(developerIDPage));
}
