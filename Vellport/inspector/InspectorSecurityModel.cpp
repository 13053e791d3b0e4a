/*
 * Presents the signing and notarization state of the shown app to QML, keeping no copy of its own.
 * Each getter reads the profile and the studio's signing view model afresh, and InspectorRules
 * turns those values into the header, the menu and the hints. Signals of the signing view model
 * are relayed as the card's one change signal, on which QML reads the properties again. The two
 * actions go the other way, handing an identity choice or a scan to the signing view model.
 */
#include "InspectorSecurityModel.h"

#include "SigningViewModel.h"

InspectorSecurityModel::InspectorSecurityModel(QObject *parent)
    : InspectorCardModel(parent)
{
}

// Connects signal to signal, so no slot here has to work out what changed. A new property fed by
// the signing view model needs its signal added here, or QML keeps showing the old value.
void InspectorSecurityModel::followViewModel(StudioViewModel *viewModel)
{
    SigningViewModel *signing = viewModel->signingVM();
    connect(signing, &SigningViewModel::developerIDCertsChanged, this, &InspectorCardModel::changed);
    connect(signing, &SigningViewModel::otherSigningCertsChanged, this, &InspectorCardModel::changed);
    connect(signing, &SigningViewModel::isScanningCertsChanged, this, &InspectorCardModel::changed);
    connect(signing, &SigningViewModel::notaryTestStatusChanged, this, &InspectorCardModel::changed);
    // The keychain's verdict on the chosen certificate changes once a listing is applied, after its lists.
    connect(signing, &SigningViewModel::keychainListed, this, &InspectorCardModel::changed);
}

QString InspectorSecurityModel::signingIdentity() const
{
    const auto shown = profile();
    return shown ? shown->notarization.signingIdentity : QString();
}

NotaryTestState InspectorSecurityModel::notaryState() const
{
    const auto shown = profile();
    if (!shown || !viewModel())
        return NotaryTestState::idle();
    return viewModel()->signingVM()->notaryTestStatus(*shown);
}

InspectorRules::CardHeader InspectorSecurityModel::header() const
{
    const auto shown = profile();
    // With no app shown, a default configuration and an empty notary verdict stand in, so the
    // header can still be built.
    const NotarizationConfig notarization = shown ? shown->notarization : NotarizationConfig();
    // Without a studio there is no keychain listing to ask, and the verdict falls back to holds.
    const KeychainVerdict keychain = viewModel()
        ? viewModel()->signingVM()->keychainVerdict(notarization.signingIdentity)
        : KeychainVerdict::holds;
    const InspectorRules::SecurityHeader security = InspectorRules::securityHeader(notarization,
        shown && viewModel() ? viewModel()->signingVM()->notaryVerdict(*shown) : NotaryVerdict {}, keychain);
    return InspectorRules::cardHeader(QStringLiteral("Signing & Notarization"), QStringLiteral("lock.shield.fill"),
        QString(), security.statusColor, security.isConfigured, security.summary);
}

bool InspectorSecurityModel::certificatesKnown() const
{
    if (!viewModel())
        return false;
    const SigningViewModel *signing = viewModel()->signingVM();
    return !signing->developerIDCerts().isEmpty() || !signing->otherSigningCerts().isEmpty();
}

QList<InspectorRules::CertificateMenuItem> InspectorSecurityModel::certificateMenu() const
{
    if (!viewModel())
        return {};
    const SigningViewModel *signing = viewModel()->signingVM();
    return InspectorRules::certificateMenu(signingIdentity(), signing->developerIDCerts(), signing->otherSigningCerts());
}

QVariantList InspectorSecurityModel::certificateMenuValue() const
{
    QVariantList items;
    for (const InspectorRules::CertificateMenuItem &item : certificateMenu())
        items.append(item.toVariant());
    return items;
}

int InspectorSecurityModel::selectedCertificateIndex() const
{
    // The index counts rows of the menu built from the same identity and lists as the one QML
    // shows, so both must keep using certificateMenu().
    return int(InspectorRules::selectedCertificateIndex(certificateMenu(), signingIdentity()));
}

bool InspectorSecurityModel::isScanningCerts() const
{
    return viewModel() && viewModel()->signingVM()->isScanningCerts();
}

bool InspectorSecurityModel::isListingKeychain() const
{
    // Known certificates end the listing state even during a rescan. With both lists empty, it is
    // true before the first listing and while one runs, and false once a listing has finished and
    // found nothing.
    if (!viewModel() || certificatesKnown())
        return false;
    const SigningViewModel *signing = viewModel()->signingVM();
    return signing->isScanningCerts() || !signing->hasListedKeychain();
}

QList<InspectorRules::CertificateHint> InspectorSecurityModel::noCertificateHints() const
{
    return InspectorRules::noCertificateHints(isListingKeychain());
}

QVariantList InspectorSecurityModel::noCertificateHintValues() const
{
    QVariantList lines;
    for (const InspectorRules::CertificateHint &hint : noCertificateHints())
        lines.append(QVariantMap {{QStringLiteral("text"), hint.text}, {QStringLiteral("color"), hint.color}});
    return lines;
}

bool InspectorSecurityModel::showsNotarySection() const
{
    return InspectorRules::isDeveloperIDIdentity(signingIdentity());
}

void InspectorSecurityModel::chooseIdentity(const QString &identityName)
{
    const auto shown = profile();
    // The store is needed as well because the choice is written to it, not to the copy that
    // profile() returned.
    if (!shown || !viewModel() || !profileStore() || shown->notarization.signingIdentity == identityName)
        return;
    viewModel()->signingVM()->selectSigningIdentity(identityName, *shown, *profileStore());
}

void InspectorSecurityModel::scanCertificates()
{
    if (viewModel() && !viewModel()->signingVM()->isScanningCerts())
        viewModel()->signingVM()->scanCertificates();
}
