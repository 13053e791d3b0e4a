#pragma once

// The signing and notarization card: how the app will be signed and whether its notary credentials were
// verified (the check counts only when it was made for this app, keychain profile and identity), the menu of the
// keychain's identities with the stored one first when no listed certificate has its name, the identity choice
// and the keychain scan. All certificate and notary state is the studio's one signing view model's.

#include "InspectorCardModel.h"
#include "InspectorRules.h"
#include "NotaryTestState.h"

#include <QVariantList>
#include <QVariantMap>

class InspectorSecurityModel : public InspectorCardModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap header READ headerValue NOTIFY changed)
    Q_PROPERTY(bool certificatesKnown READ certificatesKnown NOTIFY changed)
    // {"kind": "current" | "header" | "certificate", "title", "tag" (the value), "isHeader", "help"} each.
    Q_PROPERTY(QVariantList certificateMenu READ certificateMenuValue NOTIFY changed)
    Q_PROPERTY(int selectedCertificateIndex READ selectedCertificateIndex NOTIFY changed)
    Q_PROPERTY(bool isScanningCerts READ isScanningCerts NOTIFY changed)
    // In place of the menu while no certificate is known: [{text, color}], the first line beside the scan button.
    Q_PROPERTY(QVariantList noCertificateHints READ noCertificateHintValues NOTIFY changed)
    Q_PROPERTY(bool showsNotarySection READ showsNotarySection NOTIFY changed)

public:
    explicit InspectorSecurityModel(QObject *parent = nullptr);

    // The notary check's state for the app as it is now; idle when it was made for anything else.
    NotaryTestState notaryState() const;
    InspectorRules::CardHeader header() const;
    bool certificatesKnown() const;
    QList<InspectorRules::CertificateMenuItem> certificateMenu() const;
    int selectedCertificateIndex() const;
    bool isScanningCerts() const;
    // No certificate is known, and the keychain is being listed or has not been yet.
    bool isListingKeychain() const;
    QList<InspectorRules::CertificateHint> noCertificateHints() const;
    // A Developer ID identity, notarized or not.
    bool showsNotarySection() const;

    // Stores the identity in the store's copy of the app (notarization on for Developer ID Application, the
    // team from its name) and resets the notary check; choosing the stored identity again changes nothing.
    Q_INVOKABLE void chooseIdentity(const QString &identityName);
    // Disables the scan button at once and lists the keychain in a task.
    Q_INVOKABLE void scanCertificates();

protected:
    void followViewModel(StudioViewModel *viewModel) override;

private:
    QVariantMap headerValue() const { return header().toVariant(); }
    QVariantList certificateMenuValue() const;
    QVariantList noCertificateHintValues() const;
    QString signingIdentity() const;
};
