#pragma once

// The GitHub releases card: whether each release is also published as a GitHub release, to which repository
// ("owner/name") and as a draft or not. The app's own repository and the website's are detected from their
// local git configuration whenever the card is read: the first is offered, the second warned about. The dot
// turns orange while GitHub CLI can't publish or the last release failed to publish on GitHub.

#include "InspectorCardModel.h"
#include "InspectorRules.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class InspectorGitHubModel : public InspectorCardModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap header READ headerValue NOTIFY changed)
    Q_PROPERTY(bool publishesReleases READ publishesReleases NOTIFY changed)
    Q_PROPERTY(QString repoOwnerAndName READ repoOwnerAndName NOTIFY changed)
    Q_PROPERTY(bool createDraft READ createDraft NOTIFY changed)
    Q_PROPERTY(QString repositoryPlaceholder READ repositoryPlaceholder NOTIFY changed)
    Q_PROPERTY(bool offersAppRepository READ offersAppRepository NOTIFY changed)
    Q_PROPERTY(bool showsReleasesLink READ showsReleasesLink NOTIFY changed)
    Q_PROPERTY(bool pointsAtWebsiteRepository READ pointsAtWebsiteRepository NOTIFY changed)

public:
    explicit InspectorGitHubModel(QObject *parent = nullptr);

    // "owner/name" of the origin of the repository holding the app's project; of the website folder's.
    std::optional<QString> appRepository() const;
    std::optional<QString> websiteRepository() const;
    InspectorRules::CardHeader header() const;
    bool publishesReleases() const;
    QString repoOwnerAndName() const;
    bool createDraft() const;
    QString repositoryPlaceholder() const;
    bool offersAppRepository() const;
    bool showsReleasesLink() const;
    bool pointsAtWebsiteRepository() const;

    // Switching on fills an empty repository with the app's own when one is found.
    Q_INVOKABLE void setPublishesReleases(bool publishes);
    // Each change of the field, stored without surrounding white space.
    Q_INVOKABLE void setRepoOwnerAndName(const QString &text);
    Q_INVOKABLE void useAppRepository();
    // Empties the repository; publishing stays on.
    Q_INVOKABLE void clearRepository();
    Q_INVOKABLE void setCreateDraft(bool draft);
    Q_INVOKABLE void openReleasesPage();
    // What the field stores for its text.
    Q_INVOKABLE static QString storedRepository(const QString &text) { return text.trimmed(); }

protected:
    void followViewModel(StudioViewModel *viewModel) override;

private:
    QVariantMap headerValue() const { return header().toVariant(); }
    std::optional<QString> detectRepository(const QString &path) const;
};
