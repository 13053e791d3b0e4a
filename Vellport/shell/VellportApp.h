#pragma once

// The program's entry object: runs the start-up sequence (the window-restoration default, consent and monitoring,
// release notifications, the window icon) and holds for the whole process, created on first use, the program's
// own updater model, the one profile store and the one pipeline manager (both reporting through the consent
// model's recorder), and the menu commands. The windows read them through the QML singleton.

#include "AlertPresenter.h"
#include "FeatureTipCenter.h"
#include "FloatingGuideControllers.h"
#include "MonitoringSettingsViewModel.h"
#include "ReleaseNotificationsViewModel.h"
#include "SigningViewModel.h"
#include "SparkleUpdaterViewModel.h"
#include "VellportCommands.h"
#include "foundation/UserDefaults.h"
#include "pipeline/PipelineManager.h"
#include "profiles/ProfileStore.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QJSEngine;
class QPainter;
class QQmlEngine;

class VellportApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ProfileStore *profileStore READ profileStore CONSTANT)
    Q_PROPERTY(PipelineManager *pipelineManager READ pipelineManager CONSTANT)
    Q_PROPERTY(SparkleUpdaterViewModel *updaterVM READ updaterVM CONSTANT)
    Q_PROPERTY(ReleaseNotificationsViewModel *releaseNotifications READ releaseNotifications CONSTANT)
    Q_PROPERTY(MonitoringSettingsViewModel *monitoring READ monitoring CONSTANT)
    Q_PROPERTY(VellportCommands *commands READ commands CONSTANT)
    Q_PROPERTY(AlertPresenter *alerts READ alerts CONSTANT)
    Q_PROPERTY(QString homeDirectory READ homeDirectory CONSTANT)
    // The main window's signing model, which the settings window shows too; null without a main window.
    Q_PROPERTY(SigningViewModel *studioSigning READ studioSigning NOTIFY studioSigningChanged)

public:
    struct Environment
    {
        std::shared_ptr<UserDefaults> defaults;
        MonitoringSettingsViewModel *monitoring = nullptr;
        ReleaseNotificationsViewModel *releaseNotifications = nullptr;
        AlertPresenter *alerts = nullptr;
        ProfileStoreEnvironment profileStore;
        PipelineEnvironment pipeline;
        // Builds the updater model; one on the program's own bundle when null.
        std::function<std::unique_ptr<SparkleUpdaterViewModel>()> makeUpdater;
        // Where the window icon's pictures are looked for, in order.
        QStringList iconCandidates;
        // The floating set-up guides; controllers of the application's own (over its defaults) when null.
        std::shared_ptr<FloatingGuideControllers> guides;
        // Times the tips' daily frequency; the system clock when null.
        std::shared_ptr<Clock> clock;
        // Times how long the windows' buttons that came up in another's place take no press; the system clock when
        // null.
        std::shared_ptr<Clock> interactionClock;
        // Times the time-outs of the tools the main window's studio runs (the notary check); the system clock when
        // null.
        std::shared_ptr<Clock> toolClock;
        // The process environment's "XCODE_RUNNING_FOR_PREVIEWS"; read from the process when absent.
        std::optional<QString> previewsVariable;

        // The standard defaults, the shared consent and notification models, the user's home folder, the
        // process's floating guides.
        static Environment standard();
    };

    static const QString &quitAlwaysKeepsWindowsKey(); // "NSQuitAlwaysKeepsWindows"
    // The look of every window, set once before any is made: the Fusion style, which follows the palette, and
    // Inter as the system font.
    static void applyLook();
    // A relaunch after quitting opens a fresh main window, unless a stored value says otherwise.
    static void registerWindowRestorationDefault(UserDefaults &defaults);

    // Runs the start-up sequence. One instance at a time; it is the QML singleton while it lives.
    explicit VellportApp(Environment environment, QObject *parent = nullptr);
    ~VellportApp() override;

    static VellportApp *instance();
    static VellportApp *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    // Created on first use, then kept.
    SparkleUpdaterViewModel *updaterVM();
    ProfileStore *profileStore();
    PipelineManager *pipelineManager();
    VellportCommands *commands();
    ReleaseNotificationsViewModel *releaseNotifications() const { return m_environment.releaseNotifications; }
    MonitoringSettingsViewModel *monitoring() const { return m_environment.monitoring; }
    AlertPresenter *alerts() const;
    const std::shared_ptr<UserDefaults> &defaults() const { return m_environment.defaults; }
    const std::shared_ptr<Clock> &interactionClock() const { return m_environment.interactionClock; }
    const std::shared_ptr<Clock> &toolClock() const { return m_environment.toolClock; }
    // The floating set-up guides, which the windows and the settings hand to their signing models.
    const std::shared_ptr<FloatingGuideControllers> &guides() const { return m_environment.guides; }
    // The centre of the app-wide notifications the windows and models share.
    AppNotificationCenter *notifications() const
    {
        return m_environment.profileStore.notifications ? m_environment.profileStore.notifications
                                                        : &AppNotificationCenter::defaultCenter();
    }
    // What "~" stands for in the profiles.
    QString homeDirectory() const { return m_environment.profileStore.homeDirectory; }
    bool hasCreatedProfileStore() const { return m_profileStore != nullptr; }
    bool hasCreatedPipelineManager() const { return m_pipelineManager != nullptr; }

    SigningViewModel *studioSigning() const { return m_studioSigning; }
    // The main window gives its signing model, so that every window says the same of certificates and notary
    // credentials.
    void setStudioSigning(SigningViewModel *signing);

    // The discovery tips, set up at start-up (configured unless running for design previews).
    const std::shared_ptr<FeatureTipCenter> &featureTips() const { return m_featureTips; }

    // Runs the application's event loop until the program quits (its Quit, a signal, or the display going away,
    // which quits it as the Quit does), then ends the tools it started and waits for what it is saving; returns the
    // exit code. The program's entry, once.
    int exec();

    // The standard About item: the program's name, version and build.
    Q_INVOKABLE void showAbout();

    // The window icon.
    void applyApplicationIcon();
    // The named pictures first (":/shell/<name>.png"), then the installed program's resource folder.
    static QStringList iconCandidatePaths(const QString &bundleResourceFolder);
    // The first picture that loads, or a null image.
    static QImage loadApplicationIconImage(const QStringList &candidates);
    // The picture inset by 8% of the size, in a rounded square (radius 22.4% of its width) over a soft shadow.
    static void drawApplicationIcon(QPainter &painter, const QRectF &destination, const QImage &picture, qreal size);
    static QImage renderApplicationIcon(const QImage &picture, int size = 512);

Q_SIGNALS:
    void studioSigningChanged();

private:
    void configureFeatureTips();

    Environment m_environment;
    std::shared_ptr<FeatureTipCenter> m_featureTips;
    std::unique_ptr<SparkleUpdaterViewModel> m_updater;
    std::unique_ptr<ProfileStore> m_profileStore;
    std::unique_ptr<PipelineManager> m_pipelineManager;
    QPointer<SigningViewModel> m_studioSigning;
    std::unique_ptr<VellportCommands> m_commands;
};
