#pragma once

// The rules of the Signing & Notarization screen (SigningStepView.qml) and of the two parts it holds, the
// certificate choice (SigningDeveloperIDSection.qml) and the set-up assistant (SigningSetupAssistantView.qml), for
// the selected app over the shared signing model: which card and which certificate body show, the identity menu
// with its sections, the status under it, whether verification is still pending, and every action of the three
// (scan, check, choose an identity, local test mode on and off, import, the Developer ID guide and page).
//
// The notary check's state is the app's own: a result made for another app, keychain profile or identity reads
// as not checked, so a check never vouches for credentials it did not test.

#include "NotaryTestState.h"
#include "SigningViewModel.h"
#include "StepProfileModel.h"
#include "tools/SigningCertificate.h"

#include <QString>
#include <QVariantList>

class SigningStepModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SigningViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(bool refreshOnAppear MEMBER m_refreshOnAppear NOTIFY inputsChanged)

    // The screen.
    Q_PROPERTY(bool showsNotaryCard READ showsNotaryCard NOTIFY changed)
    Q_PROPERTY(bool isVerificationPending READ isVerificationPending NOTIFY changed)
    Q_PROPERTY(NotaryTestState notaryState READ notaryState NOTIFY changed)
    Q_PROPERTY(QString notaryStateText READ notaryStateText NOTIFY changed)

    // The certificate choice: "localTest", "picker", "scanning" or "assistant".
    Q_PROPERTY(QString certificateBody READ certificateBodyName NOTIFY changed)
    Q_PROPERTY(bool showsSubtitle READ showsSubtitle NOTIFY changed)
    Q_PROPERTY(bool showsSetUpDeveloperID READ showsSetUpDeveloperID NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    // [{title, tag, isHeader}], the row of the app's identity (-1 for none) and what the menu shows then.
    Q_PROPERTY(QVariantList identityRows READ identityRows NOTIFY changed)
    Q_PROPERTY(int selectedIdentityRow READ selectedIdentityRow NOTIFY changed)
    Q_PROPERTY(QString identityPlaceholder READ identityPlaceholder NOTIFY changed)
    // "developerID", "development" or "" (none).
    Q_PROPERTY(QString selectionStatus READ selectionStatusName NOTIFY changed)

public:
    enum class CertificateBody { localTest, picker, scanning, assistant };
    enum class SelectionStatus { none, developerID, development };
    struct IdentityRow
    {
        QString title;
        QString tag;
        bool isHeader = false;
        friend bool operator==(const IdentityRow &, const IdentityRow &) = default;
    };

    static inline const QString localTestIdentity = QStringLiteral("-");
    static inline const QString developerIDPage = QStringLiteral("https://developer.apple.com/developer-id/");

    explicit SigningStepModel(QObject *parent = nullptr);

    // The rules, on the core's values.
    static bool showsNotaryCard(const NotarizationConfig &notarization);
    static bool isVerificationPending(const NotarizationConfig &notarization, const NotaryTestState &state);
    // The ad hoc choice wins; then the menu while anything is listed; then the scanning row; else the assistant.
    static CertificateBody certificateBody(const QString &identity, bool hasIdentities, bool isScanning);
    static SelectionStatus selectionStatus(const QString &identity);
    static QList<IdentityRow> identityRows(
        const QList<SigningCertificate> &developerIDCerts, const QList<SigningCertificate> &otherSigningCerts);

    SigningViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(SigningViewModel *viewModel) { setInput(m_viewModel, viewModel); }

    bool showsNotaryCard() const;
    bool isVerificationPending() const;
    NotaryTestState notaryState() const;
    QString notaryStateText() const;
    CertificateBody certificateBody() const;
    bool showsSubtitle() const;
    bool showsSetUpDeveloperID() const;
    bool isScanning() const;
    QVariantList identityRows() const;
    int selectedIdentityRow() const;
    QString identityPlaceholder() const;
    SelectionStatus selectionStatus() const;

    // The screen came into view: with refreshOnAppear, a keychain scan and the app's notary check (none while one
    // runs).
    Q_INVOKABLE void appear();
    Q_INVOKABLE void scanKeychain();
    // The identity menu's choice: saved in the app with notarization and Team ID, and the check reset.
    Q_INVOKABLE void chooseIdentity(const QString &identity);
    // Leaves the local test mode: no identity yet, notarization on, and a scan.
    Q_INVOKABLE void switchToDeveloperID();
    // The ad hoc identity with notarization off; nothing else changes.
    Q_INVOKABLE void enableLocalTest();
    Q_INVOKABLE void importCertificate();
    Q_INVOKABLE void openDeveloperIDGuide();
    Q_INVOKABLE void learnAboutDeveloperID();

protected:
    void watchSources() override;

private:
    QString identity() const;
    QString certificateBodyName() const;
    QString selectionStatusName() const;

    QPointer<SigningViewModel> m_viewModel;
    bool m_refreshOnAppear = false;
};
