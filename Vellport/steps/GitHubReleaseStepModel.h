#pragma once

// The hosting and distribution step over the app shown: the optional GitHub Releases mirror (switch, repository,
// draft), whether the repository set is the website's rather than the app's, the hint under the cards, whether the
// release review may be asked for, and linking an existing website folder. Every edit is saved at once.

#include "StepProfileModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class GitHubReleaseStepModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    // A website folder is linked and exists.
    Q_PROPERTY(bool isWebDeployConfigured READ isWebDeployConfigured WRITE setWebDeployConfigured NOTIFY inputsChanged)
    Q_PROPERTY(bool isPipelineRunning READ isPipelineRunning WRITE setPipelineRunning NOTIFY inputsChanged)
    Q_PROPERTY(bool isOnboardingPreview READ isOnboardingPreview WRITE setOnboardingPreview NOTIFY inputsChanged)
    // "owner/name" of the app's own source repository; null when none is detected.
    Q_PROPERTY(QVariant appRepository READ appRepositoryValue WRITE setAppRepositoryValue NOTIFY inputsChanged)

    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(bool mirrorEnabled READ mirrorEnabled NOTIFY changed)
    Q_PROPERTY(QString repository READ repository NOTIFY changed)
    Q_PROPERTY(bool createDraft READ createDraft NOTIFY changed)
    Q_PROPERTY(QString repositoryPlaceholder READ repositoryPlaceholder NOTIFY changed)
    Q_PROPERTY(bool usesWebsiteRepository READ usesWebsiteRepository NOTIFY changed)
    Q_PROPERTY(bool showsUseAppRepository READ showsUseAppRepository NOTIFY changed)
    Q_PROPERTY(QString useAppRepositoryTitle READ useAppRepositoryTitle NOTIFY changed)
    // The repository's releases page; empty when no address can be formed.
    Q_PROPERTY(QString releasesURL READ releasesURL NOTIFY changed)
    Q_PROPERTY(QString repositoryNote READ repositoryNote NOTIFY changed)
    Q_PROPERTY(bool showsWebsiteHint READ showsWebsiteHint NOTIFY changed)
    // The GitHub command-line tool's panel (status, install, sign-in) in the GitHub Releases card.
    Q_PROPERTY(bool showsGitHubCLIPanel READ showsGitHubCLIPanel NOTIFY changed)
    Q_PROPERTY(bool canReviewRelease READ canReviewRelease NOTIFY changed)
    Q_PROPERTY(QString reviewAccessibilityLabel READ reviewAccessibilityLabel NOTIFY changed)

public:
    using StepProfileModel::StepProfileModel;

    bool isWebDeployConfigured() const { return m_isWebDeployConfigured; }
    void setWebDeployConfigured(bool configured);
    bool isPipelineRunning() const { return m_isPipelineRunning; }
    void setPipelineRunning(bool running);
    bool isOnboardingPreview() const { return m_isOnboardingPreview; }
    void setOnboardingPreview(bool preview);
    const std::optional<QString> &appRepository() const { return m_appRepository; }
    void setAppRepository(const std::optional<QString> &repository);

    QString appName() const;
    bool mirrorEnabled() const;
    QString repository() const;
    bool createDraft() const;
    QString repositoryPlaceholder() const;
    // "owner/name" of the website folder's origin; none without a folder or such a remote.
    std::optional<QString> websiteRepository() const;
    // The mirror points at the website's repository while the app's own repository is another one (or unknown).
    bool usesWebsiteRepository() const;
    bool showsUseAppRepository() const;
    QString useAppRepositoryTitle() const;
    QString releasesURL() const;
    // The warning about the website's repository, else the field's description.
    QString repositoryNote() const;
    bool showsWebsiteHint() const;
    // While the app publishes through GitHub, which the coach mark's hint sends the user here to sign in for; never
    // in the onboarding preview, which runs no tool.
    bool showsGitHubCLIPanel() const;
    bool canReviewRelease() const;
    QString reviewAccessibilityLabel() const;

    static bool usesWebsiteRepository(const QString &repository, const std::optional<QString> &websiteRepository,
        const std::optional<QString> &appRepository);

    // The mirror switch: turning it on fills an empty repository with the app's own; off keeps the repository.
    Q_INVOKABLE void setMirrorEnabled(bool enabled);
    // Each change of the field, stored trimmed of white space and line breaks at both ends.
    Q_INVOKABLE void setRepository(const QString &text);
    Q_INVOKABLE void useAppRepository();
    Q_INVOKABLE void clearRepository();
    Q_INVOKABLE void setCreateDraft(bool draft);
    Q_INVOKABLE void openReleasesPage();
    // The folder chosen in the step's own panel: publishing to it, its feed file and the addresses derived from
    // the public site detected there. Anything but a local folder changes nothing.
    Q_INVOKABLE void applyWebsiteFolder(const QUrl &folder);

private:
    QVariant appRepositoryValue() const;
    void setAppRepositoryValue(const QVariant &value);

    bool m_isWebDeployConfigured = false;
    bool m_isPipelineRunning = false;
    bool m_isOnboardingPreview = false;
    std::optional<QString> m_appRepository;
};
