#pragma once

// The website download page card of the hosting step: where the next release is published and whether that place
// is ready. Without a usable folder (none set that exists, none found in the app's output folder) it offers to
// choose, locate or create one; with one it names a folder found in the output folder, and shows the publishing
// branch, the version about to ship, the last publication, notices about local changes a release would leave out
// or about what blocks publishing, and the publishing details. It asks the studio to inspect the website
// repository again whenever it comes on screen and whenever the app, the folder or the branch changes.

#include "StepProfileModel.h"
#include "StudioViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The line about the last published release.
struct WebsitePublicationLine
{
    Q_GADGET
    QML_VALUE_TYPE(websitePublicationLine)
    Q_PROPERTY(bool isShown MEMBER isShown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString color MEMBER color)

public:
    bool isShown = false;
    QString text;
    QString symbol;
    // A colour role of StudioColor.
    QString color;

    // The newest release that has a website publication, none when no release has one.
    static WebsitePublicationLine of(const QList<ReleaseManifest> &releases);

    friend bool operator==(const WebsitePublicationLine &, const WebsitePublicationLine &) = default;
};

// The card's two notices: local website changes a release would leave out, and what blocks publishing.
struct WebsiteCardNotices
{
    bool showsLocalChanges = false;
    QString localChangesMessage;
    // The local branch, the uncommitted changes and the commits origin lacks, as far as there are any.
    QStringList localChangesLines;
    QString localChangesAdvice;
    bool showsAttention = false;
    QString blocker;

    static WebsiteCardNotices of(bool gitPublishing, const std::optional<WebsiteRepositoryStatus> &status);
};

class GitHubReleaseWebsiteCardModel : public StepProfileModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(bool isWebDeployConfigured READ isWebDeployConfigured WRITE setWebDeployConfigured NOTIFY inputsChanged)
    // The onboarding guide's current action; -1 for none.
    Q_PROPERTY(int guideAction READ guideAction WRITE setGuideAction NOTIFY inputsChanged)
    // The control a move to the step asked for (StudioRouter::focusedControl); empty for none.
    Q_PROPERTY(QString focusedControl READ focusedControl WRITE setFocusedControl NOTIFY inputsChanged)
    Q_PROPERTY(bool showingPublishingDetails READ showingPublishingDetails WRITE setShowingPublishingDetails NOTIFY
            showingPublishingDetailsChanged)

    Q_PROPERTY(QString notLinkedMessage READ notLinkedMessage NOTIFY changed)
    Q_PROPERTY(QString chooseFolderTitle READ chooseFolderTitle NOTIFY changed)
    // Names the folder found in the app's output folder that a release publishes to; empty for the folder set.
    Q_PROPERTY(QString foundFolderLine READ foundFolderLine NOTIFY changed)
    Q_PROPERTY(QString branchLine READ branchLine NOTIFY changed)
    // Empty when git publishing is off.
    Q_PROPERTY(QString pushedContentLine READ pushedContentLine NOTIFY changed)
    Q_PROPERTY(QString targetVersion READ targetVersion NOTIFY changed)
    Q_PROPERTY(WebsitePublicationLine publicationLine READ publicationLine NOTIFY changed)
    Q_PROPERTY(bool showsOpenSite READ showsOpenSite NOTIFY changed)
    Q_PROPERTY(bool showsLocalChanges READ showsLocalChanges NOTIFY changed)
    Q_PROPERTY(QString localChangesMessage READ localChangesMessage NOTIFY changed)
    Q_PROPERTY(QStringList localChangesLines READ localChangesLines NOTIFY changed)
    Q_PROPERTY(QString localChangesAdvice READ localChangesAdvice NOTIFY changed)
    Q_PROPERTY(bool showsAttention READ showsAttention NOTIFY changed)
    Q_PROPERTY(QString blocker READ blocker NOTIFY changed)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)
    // Empty when hidden (no git publishing or no status).
    Q_PROPERTY(QString localCheckoutLine READ localCheckoutLine NOTIFY changed)

public:
    // Starts the studio's refresh of the app's website status; the default awaits nothing and calls
    // StudioViewModel::refreshWebsiteStatus.
    using RefreshStarter = std::function<void(StudioViewModel &, const ProjectProfile &)>;

    explicit GitHubReleaseWebsiteCardModel(QObject *parent = nullptr);

    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel);
    bool isWebDeployConfigured() const { return m_isWebDeployConfigured; }
    void setWebDeployConfigured(bool configured);
    int guideAction() const { return m_guideAction; }
    void setGuideAction(int action);
    const QString &focusedControl() const { return m_focusedControl; }
    void setFocusedControl(const QString &control);
    bool showingPublishingDetails() const { return m_showingPublishingDetails; }
    void setShowingPublishingDetails(bool showing);
    void setRefreshStarter(RefreshStarter starter) { m_startRefresh = std::move(starter); }

    QString notLinkedMessage() const;
    QString chooseFolderTitle() const;
    QString foundFolderLine() const;
    QString branchLine() const;
    QString pushedContentLine() const;
    QString targetVersion() const;
    WebsitePublicationLine publicationLine() const;
    bool showsOpenSite() const;
    WebsiteCardNotices notices() const;
    bool showsLocalChanges() const { return notices().showsLocalChanges; }
    QString localChangesMessage() const { return notices().localChangesMessage; }
    QStringList localChangesLines() const { return notices().localChangesLines; }
    QString localChangesAdvice() const { return notices().localChangesAdvice; }
    bool showsAttention() const { return notices().showsAttention; }
    QString blocker() const { return notices().blocker; }
    QString folderPath() const;
    QString localCheckoutLine() const;
    // The refresh task's key: the app's id, "-", the stored folder path, "-", the stored branch.
    QString refreshKey() const;
    std::optional<WebsiteRepositoryStatus> status() const;

    // The card came on screen: the refresh runs now and again whenever its key changes; the guide may open the
    // details.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void showInFinder();
    // Opens the site address, only a web one (http or https).
    Q_INVOKABLE void openSite();

Q_SIGNALS:
    void showingPublishingDetailsChanged();

private:
    void followKey();
    void applyGuideRule();
    // A release writes into no website folder, though the app had one (StudioViewModel::websiteFolderLost).
    bool websiteFolderLost() const;
    // The app's website folder as its marks show it (StudioViewModel::shownWebsiteFolder).
    QString shownFolder() const;
    std::optional<QString> foundFolder() const;

    QPointer<StudioViewModel> m_viewModel;
    bool m_isWebDeployConfigured = false;
    int m_guideAction = -1;
    QString m_focusedControl;
    bool m_showingPublishingDetails = false;
    bool m_onScreen = false;
    std::optional<QString> m_refreshedKey;
    RefreshStarter m_startRefresh;
};
