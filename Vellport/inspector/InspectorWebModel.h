#pragma once

// The website hosting card: whether the app has a website repository a release publishes to, linked or found in the
// app's output folder as the review finds it (and, when the release can't publish to it, why, as the review and the
// Distribution mark say), its folder and publishing branch,
// how far the newest published release has got (read from the store's copy, with a check the store runs), the
// local checkout's state, and its actions. The repository status refresh runs when the card is first shown and
// again whenever the app, the folder or the branch changes; each one starts at once and supersedes the one
// before, so the card always ends with the status of what it shows.

#include "InspectorCardModel.h"
#include "InspectorRules.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

class InspectorWebModel : public InspectorCardModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap header READ headerValue NOTIFY changed)
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY changed)
    // The callout's two lines while no folder is linked or found: never set up, or a folder no longer found.
    Q_PROPERTY(QString notLinkedTitle READ notLinkedTitle NOTIFY changed)
    Q_PROPERTY(QString notLinkedMessage READ notLinkedMessage NOTIFY changed)
    // Why the folder can't be published to (the review's blocker); empty when it can.
    Q_PROPERTY(QString linkProblem READ linkProblemText NOTIFY changed)
    // The line under the folder's name: the link problem, else where the folder comes from.
    Q_PROPERTY(QString linkLine READ linkLine NOTIFY changed)
    Q_PROPERTY(QString linkSymbol READ linkSymbol NOTIFY changed)
    Q_PROPERTY(QString folderName READ folderName NOTIFY changed)
    Q_PROPERTY(bool commitsAndPushes READ commitsAndPushes NOTIFY changed)
    Q_PROPERTY(QString publishingBranch READ publishingBranch NOTIFY changed)
    Q_PROPERTY(bool hasPublicationRow READ hasPublicationRow NOTIFY changed)
    Q_PROPERTY(QVariantMap publicationRow READ publicationRowValue NOTIFY changed)
    Q_PROPERTY(bool isCheckingPublication READ isCheckingPublication NOTIFY changed)
    Q_PROPERTY(bool canOpenSite READ canOpenSite NOTIFY changed)
    Q_PROPERTY(QString detailsPath READ detailsPath NOTIFY changed)
    // Empty while the line is hidden.
    Q_PROPERTY(QString localCheckoutLine READ localCheckoutText NOTIFY changed)

public:
    explicit InspectorWebModel(QObject *parent = nullptr);

    // A release publishes to a website folder: the one set, or one found in the app's output folder
    // (StudioViewModel::websiteFolder).
    bool isLinked() const;
    // No folder is set (or nothing is at the one set): the release publishes to the one found in the output folder.
    std::optional<QString> foundFolder() const;
    QString notLinkedTitle() const;
    QString notLinkedMessage() const;
    // The review's blocker of the folder, as the Distribution mark shows it; none without a folder.
    std::optional<QString> linkProblem() const;
    QString linkLine() const;
    QString linkSymbol() const;
    QString folderName() const;
    bool commitsAndPushes() const;
    QString publishingBranch() const;
    std::optional<ReleaseManifest> latestPublishedRelease() const;
    InspectorRules::CardHeader header() const;
    // The app's last release, when it never reached the website (its record went).
    std::optional<ReleaseNotOnWebsite> notOnWebsite() const;
    bool hasPublicationRow() const { return notOnWebsite() || latestPublishedRelease(); }
    std::optional<InspectorRules::PublicationRow> publicationRow() const;
    bool isCheckingPublication() const;
    // The site address opens only as an http or https address.
    bool canOpenSite() const;
    QString detailsPath() const;
    std::optional<QString> localCheckoutLine() const;

    // Asks the store to check the newest published release again.
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void openSite();
    // Shows the website folder ("~" expanded) selected in the file manager.
    Q_INVOKABLE void showInFinder();
    // Reads the repository status again; overlapping refreshes are allowed.
    Q_INVOKABLE void refreshStatus();

    // The refresh of the card's current key; none before the card has an app.
    std::optional<QCoro::Task<void>> &keyedRefresh() { return m_keyedRefresh; }

protected:
    void followViewModel(StudioViewModel *viewModel) override;
    void followStore(ProfileStore *store) override;

private:
    QVariantMap headerValue() const { return header().toVariant(); }
    QVariantMap publicationRowValue() const;
    QString localCheckoutText() const { return localCheckoutLine().value_or(QString()); }
    QString linkProblemText() const { return linkProblem().value_or(QString()); }
    std::optional<WebsiteRepositoryStatus> websiteStatus() const;
    void refreshForKey();

    std::optional<QString> m_refreshKey;
    std::optional<QCoro::Task<void>> m_keyedRefresh;
};
