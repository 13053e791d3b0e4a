#pragma once

// The settings window's state and rules: the shown tab and the certificate list's expansion (view state only),
// the Signing tab's texts and certificate rows for the app selected in the main window, choosing a certificate
// as that app's identity, the four installed-tool rows, and the refresh that runs whenever the shown tab, the
// selected app or its keychain profile changes while the Signing tab is shown (a certificate scan and a check of
// the saved notary credentials). It shows the main window's signing model when it is given one, so the notary
// state and the keychain's certificates read the same in both windows; else a model of its own. Main thread.

#include "MonitoringSettingsViewModel.h"
#include "ReleaseNotificationsViewModel.h"
#include "SigningViewModel.h"
#include "profiles/ProfileStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileStore *profileStore READ profileStore WRITE setProfileStore NOTIFY profileStoreChanged)
    Q_PROPERTY(SigningViewModel *signing READ signing WRITE setSigning NOTIFY signingChanged)
    Q_PROPERTY(ReleaseNotificationsViewModel *notifications READ notifications WRITE setNotifications NOTIFY
            notificationsChanged)
    Q_PROPERTY(MonitoringSettingsViewModel *monitoring READ monitoring WRITE setMonitoring NOTIFY monitoringChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool showsCertificateDetails READ showsCertificateDetails WRITE setShowsCertificateDetails NOTIFY
            showsCertificateDetailsChanged)
    Q_PROPERTY(bool hasSelectedProfile READ hasSelectedProfile NOTIFY signingTabChanged)
    Q_PROPERTY(QString shownProfileID READ shownProfileID NOTIFY signingTabChanged)
    Q_PROPERTY(QString signingSectionTitle READ signingSectionTitle NOTIFY signingTabChanged)
    Q_PROPERTY(QString certificateText READ certificateText NOTIFY signingTabChanged)
    Q_PROPERTY(bool showsNoCertificateMessage READ showsNoCertificateMessage NOTIFY signingTabChanged)
    Q_PROPERTY(QVariantList certificateRows READ certificateRows NOTIFY signingTabChanged)
    Q_PROPERTY(QVariantList toolRows READ toolRows CONSTANT)
    Q_PROPERTY(QString refreshIdentity READ refreshIdentity NOTIFY refreshIdentityChanged)

public:
    enum Tab { GeneralTab = 0, SigningTab = 1, AdvancedTab = 2 };
    Q_ENUM(Tab)

    struct ToolRow
    {
        QString name;
        QString command;
        QStringList arguments;
        bool isGitHubCLI = false;
    };

    // A signing model of the window's own (no usage recorder; the application's floating guides and defaults),
    // unless one is given.
    explicit SettingsViewModel(QObject *parent = nullptr);
    explicit SettingsViewModel(SigningViewModel *signing, QObject *parent = nullptr);
    ~SettingsViewModel() override;

    ProfileStore *profileStore() const { return m_profileStore; }
    void setProfileStore(ProfileStore *store);
    SigningViewModel *signing() const { return m_signing; }
    // The main window's model; none goes back to the window's own.
    void setSigning(SigningViewModel *signing);
    ReleaseNotificationsViewModel *notifications() const { return m_notifications; }
    void setNotifications(ReleaseNotificationsViewModel *notifications);
    MonitoringSettingsViewModel *monitoring() const { return m_monitoring; }
    void setMonitoring(MonitoringSettingsViewModel *monitoring);

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    bool showsCertificateDetails() const { return m_showsCertificateDetails; }
    void setShowsCertificateDetails(bool shows);

    std::optional<ProjectProfile> shownProfile() const;
    bool hasSelectedProfile() const { return shownProfile().has_value(); }
    QString shownProfileID() const;
    // "Signing for " and the app name.
    QString signingSectionTitle() const;
    // The app's signing identity, or "None selected" for the ad hoc identity.
    QString certificateText() const;
    // No Developer ID certificate listed and no scan running.
    bool showsNoCertificateMessage() const;
    // One row per Developer ID certificate: name, hash, isSelected, buttonTitle.
    QVariantList certificateRows() const;
    static const QList<ToolRow> &tools();
    QVariantList toolRows() const;

    // "<tab>-<app id or none>-<keychain profile name>"; a change restarts the refresh.
    QString refreshIdentity() const;

    // Makes the named certificate the app's identity and its team the app's team, and saves.
    Q_INVOKABLE void useCertificate(const QString &certificateName);
    Q_INVOKABLE void refreshCertificates();
    // The floating Developer ID guide; this window records no usage.
    Q_INVOKABLE void openDeveloperIDGuide();
    // The window is shown: the refresh starts; while shown, it restarts whenever its identity changes.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The refresh itself; exposed so a test can await it.
    QCoro::Task<void> refreshSigningTab();
    int refreshesStarted() const { return m_refreshesStarted; }

Q_SIGNALS:
    void profileStoreChanged();
    void signingChanged();
    void notificationsChanged();
    void monitoringChanged();
    void selectedTabChanged();
    void showsCertificateDetailsChanged();
    void signingTabChanged();
    void refreshIdentityChanged();

private:
    void identityMayHaveChanged();
    void restartRefresh();

    QPointer<ProfileStore> m_profileStore;
    QPointer<SigningViewModel> m_signing;
    // Made when no model is given, kept for the window's life.
    QPointer<SigningViewModel> m_ownSigning;
    QList<QMetaObject::Connection> m_signingConnections;
    QPointer<ReleaseNotificationsViewModel> m_notifications;
    QPointer<MonitoringSettingsViewModel> m_monitoring;
    int m_selectedTab = GeneralTab;
    bool m_showsCertificateDetails = false;
    bool m_isShown = false;
    QString m_lastIdentity;
    int m_refreshesStarted = 0;
    QList<QMetaObject::Connection> m_storeConnections;
};
