#pragma once

// The command bar's state for QML: the status line of the selected app worked out from the pipeline's published
// run state, the store's copy of the app and its readiness; whether a run is in progress; the accessible labels;
// and its two actions on the pipeline (stop, reveal the released disk image). Main thread.

#include "StudioCommandBarRules.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class StudioCommandBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PipelineManager *pipelineManager READ pipelineManager WRITE setPipelineManager NOTIFY inputsChanged)
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY inputsChanged)
    // The selected app; empty for none.
    Q_PROPERTY(QString profileID READ profileID WRITE setProfileID NOTIFY inputsChanged)
    Q_PROPERTY(QString targetVersion READ targetVersion WRITE setTargetVersion NOTIFY inputsChanged)
    Q_PROPERTY(QString readinessColor MEMBER m_readinessColor NOTIFY inputsChanged)
    Q_PROPERTY(QString readinessText MEMBER m_readinessText NOTIFY inputsChanged)
    Q_PROPERTY(QString readinessHelp MEMBER m_readinessHelp NOTIFY inputsChanged)
    Q_PROPERTY(bool readinessWebsiteFolderLost MEMBER m_readinessWebsiteFolderLost NOTIFY inputsChanged)
    // Whether the selected app's project is found, as the canvas reads it: a missing one is what the canvas shows in
    // place of the last run and its summary, and what the status line says.
    Q_PROPERTY(bool projectFound MEMBER m_projectFound NOTIFY inputsChanged)

    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY statusChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY statusChanged)
    // "noApp", "building", "completedRelease", "failedRun", "notOnWebsite", "websiteNotConfirmed",
    // "websiteNeedsAttention" or "readiness".
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY statusChanged)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(QString statusHelp READ statusHelp NOTIFY statusChanged)
    Q_PROPERTY(bool canRevealRelease READ canRevealRelease NOTIFY statusChanged)
    Q_PROPERTY(QString shipAccessibilityLabel READ shipAccessibilityLabel NOTIFY statusChanged)

public:
    explicit StudioCommandBarModel(QObject *parent = nullptr);

    PipelineManager *pipelineManager() const { return m_pipelineManager; }
    void setPipelineManager(PipelineManager *manager);
    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    const QString &profileID() const { return m_profileID; }
    void setProfileID(const QString &id);
    const QString &targetVersion() const { return m_targetVersion; }
    void setTargetVersion(const QString &version);
    void setReadiness(const CommandBarReadiness &readiness);

    const CommandBarStatus &status() const { return m_status; }
    bool hasProfile() const { return m_status.kind != CommandBarStatus::Kind::noApp; }
    bool isRunning() const;
    QString statusKind() const;
    const QString &statusText() const { return m_status.text; }
    const QString &statusSymbol() const { return m_status.symbol; }
    const QString &statusColor() const { return m_status.colorRole; }
    const QString &statusHelp() const { return m_status.help; }
    bool canRevealRelease() const { return m_status.revealPath.has_value(); }
    QString shipAccessibilityLabel() const;

    // Stop Build: cancels the run in progress (nothing when none or already stopping).
    Q_INVOKABLE void stop();
    // Reveal in Finder: the completed release's disk image in the file manager.
    Q_INVOKABLE void revealRelease();
    Q_INVOKABLE static QString consoleAccessibilityLabel(bool isConsoleExpanded);

Q_SIGNALS:
    void inputsChanged();
    void statusChanged();

private:
    void update();
    std::optional<ProjectProfile> profile() const;

    QPointer<PipelineManager> m_pipelineManager;
    QPointer<ProfileStore> m_profileStore;
    QString m_profileID;
    QString m_targetVersion;
    QString m_readinessColor;
    QString m_readinessText;
    QString m_readinessHelp;
    bool m_readinessWebsiteFolderLost = false;
    bool m_projectFound = true;
    CommandBarStatus m_status;
};
