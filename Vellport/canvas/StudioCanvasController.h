#pragma once

// The center canvas's state and actions for QML: what it shows for the selected app (by the canvas rules), the
// screen of the current step, the record of a completed release, the coach-mark scroll target, and what its run
// view, release summary, empty state and unlinked placeholder ask for (dismiss, done, reveal, open the website or
// the releases page, check the website, relink, accept a dropped project). Main thread; holds no state of its own
// beyond its inputs.

#include "StudioCanvasRules.h"
#include "StudioRouter.h"
#include "StudioViewModel.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class StudioCanvasController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY inputsChanged)
    Q_PROPERTY(PipelineManager *pipelineManager READ pipelineManager WRITE setPipelineManager NOTIFY inputsChanged)
    Q_PROPERTY(StudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY inputsChanged)
    Q_PROPERTY(StudioRouter *router READ router WRITE setRouter NOTIFY inputsChanged)
    // The selected app; empty for none.
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY inputsChanged)
    Q_PROPERTY(bool isProjectValid MEMBER m_isProjectValid NOTIFY inputsChanged)
    Q_PROPERTY(bool isStudioUnifiedMode MEMBER m_isStudioUnifiedMode NOTIFY inputsChanged)
    Q_PROPERTY(bool isOnboardingPreview MEMBER m_isOnboardingPreview NOTIFY inputsChanged)
    // The onboarding guide's active stage (0 to 6) and action; -1 for none.
    Q_PROPERTY(int guideStage MEMBER m_guideStage NOTIFY inputsChanged)
    Q_PROPERTY(int guideAction MEMBER m_guideAction NOTIFY inputsChanged)
    // The active stage's actions: {targetIndex, isScreenContinuation} each.
    Q_PROPERTY(QVariantList guideStageActions MEMBER m_guideStageActions NOTIFY inputsChanged)

    // "emptyState", "unlinkedProject", "pipelineRun", "releaseSuccess", "fullOverview" or "stepScreen".
    Q_PROPERTY(QString content READ content NOTIFY stateChanged)
    Q_PROPERTY(bool showsStepperHeader READ showsStepperHeader NOTIFY stateChanged)
    // The selected app: {id, appName, bundleIdentifier, sourceProjectPath}; empty for none.
    Q_PROPERTY(QVariantMap profile READ profileValue NOTIFY stateChanged)
    // The folder that held the selected app's project, where relinking starts; empty without a project path.
    Q_PROPERTY(QString projectFolder READ projectFolder NOTIFY stateChanged)
    // The current step's screen ("BuildStepView"...); empty for the release-complete step, which shows nothing.
    Q_PROPERTY(QString stepScreenName READ stepScreenName NOTIFY stateChanged)
    Q_PROPERTY(bool stepScreenPadded READ stepScreenPadded NOTIFY stateChanged)
    // The completed release shown by the run view and the summary: the store's copy when it has one.
    Q_PROPERTY(QVariantMap matchingRelease READ matchingRelease NOTIFY stateChanged)
    // The release of a run that failed after an address of the website took its push, as the store keeps it
    // (StudioPipelineState::publishedUnfinishedRun); empty for none.
    Q_PROPERTY(QVariantMap publishedRunRelease READ publishedRunRelease NOTIFY stateChanged)
    // The version the run view shows until a release record is known: the one the run releases while it runs, as
    // the command bar's, else the editor's.
    Q_PROPERTY(QString runTargetVersion READ runTargetVersion NOTIFY stateChanged)
    Q_PROPERTY(bool isCheckingWebsite READ isCheckingWebsite NOTIFY stateChanged)
    // The completed run is a local test build: its summary shows what it made and nothing about publishing.
    Q_PROPERTY(bool isLocalTestBuild READ isLocalTestBuild NOTIFY stateChanged)
    Q_PROPERTY(QString guideScrollTargetID READ guideScrollTargetID NOTIFY stateChanged)
    Q_PROPERTY(QString guideScrollTaskKey READ guideScrollTaskKey NOTIFY stateChanged)

public:
    explicit StudioCanvasController(QObject *parent = nullptr);

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    PipelineManager *pipelineManager() const { return m_pipelineManager; }
    void setPipelineManager(PipelineManager *manager);
    StudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StudioViewModel *viewModel);
    StudioRouter *router() const { return m_router; }
    void setRouter(StudioRouter *router);
    const QString &profileID() const { return m_profileID; }
    void setProfileID(const QString &id);

    std::optional<ProjectProfile> profile() const;
    CanvasLayout layout() const;
    QString content() const;
    bool showsStepperHeader() const { return layout().showsStepperHeader; }
    QVariantMap profileValue() const;
    QString projectFolder() const;
    QString stepScreenName() const;
    bool stepScreenPadded() const;
    std::optional<ReleaseManifest> matchingReleaseRecord() const;
    QVariantMap matchingRelease() const;
    QVariantMap publishedRunRelease() const;
    QString runTargetVersion() const;
    bool isCheckingWebsite() const;
    bool isLocalTestBuild() const { return pipelineState().completedLocalTestBuild; }
    std::optional<QString> guideTarget() const;
    QString guideScrollTargetID() const { return guideTarget().value_or(QString()); }
    QString guideScrollTaskKey() const;

    // The run view's Dismiss: resets the pipeline and leaves the studio on the overview (all-in-one mode) or
    // the disk-image step.
    Q_INVOKABLE void dismissPipelineRun();
    // The summary's Done: marks the stored app as set up, resets the pipeline, moves the router as Dismiss does
    // and asks for the all-in-one mode.
    Q_INVOKABLE void closeReleaseSummary();
    Q_INVOKABLE void revealReleaseInFinder();
    // Opens the app's site address, only an http or https one.
    Q_INVOKABLE void openPublishedWebsite();
    Q_INVOKABLE void openGitHubReleasesPage();
    Q_INVOKABLE void recheckWebsite();
    // Points the app at the project at (or in) the chosen location; nothing when none is found there.
    Q_INVOKABLE bool relinkProject(const QUrl &chosen);
    // A drop on the empty state: refused without items; otherwise the first item's address goes to
    // addXcodeProjectURL in a later turn of the event loop.
    Q_INVOKABLE bool acceptProjectDrop(const QList<QUrl> &urls);
    // The overview's notes generation, which does nothing in the onboarding preview.
    Q_INVOKABLE void generateNotesUnlessPreview();
    Q_INVOKABLE void generateNotes();
    // "owner/name" of the code-hosting repository of the app's project (its origin remote); null for an app
    // without a project path or without such a remote.
    Q_INVOKABLE QVariant autoDetectGitHubRepo(const QString &profileID) const;
    // The remove action of the unlinked placeholder: the container asks for the confirmation.
    Q_INVOKABLE void requestProfileRemoval();

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();
    void switchToUnified();
    void addXcodeProjectURL(const QUrl &url);
    void requestProfileRemovalOf(const QString &profileID);

private:
    void update() { Q_EMIT stateChanged(); }
    StudioPipelineState pipelineState() const;
    // The router's step; the first step without a router.
    StudioStep currentStep() const;
    void moveRouterAfterRun();

    QPointer<ProfileStore> m_profileStore;
    QPointer<PipelineManager> m_pipelineManager;
    QPointer<StudioViewModel> m_viewModel;
    QPointer<StudioRouter> m_router;
    QString m_profileID;
    bool m_isProjectValid = true;
    bool m_isStudioUnifiedMode = false;
    bool m_isOnboardingPreview = false;
    int m_guideStage = -1;
    int m_guideAction = -1;
    QVariantList m_guideStageActions;
};
