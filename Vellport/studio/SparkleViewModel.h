#pragma once

// The update-framework set-up of the studio: whether the update-signing key exists and its public key, the
// one-click injection of Sparkle into the app's Xcode project with its outcome line, and a cache of where each
// app's updater helper source file lies. Main thread only.

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"
#include "updates/SparkleKeyManager.h"

#include <QCoroTask>
#include <QDir>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The project integrator's two operations the set-up needs; the defaults are ProjectIntegrator's.
struct SparkleIntegration
{
    // Loads the update-signing key or creates it; throws VellportError when it can't.
    std::function<SparkleKeyPair()> ensureKeys;
    // Writes the updater helper into the project, wires it into the app and adds the package; false when the
    // project has no source folder to put it in. Throws with the sentence to show.
    std::function<QCoro::Task<bool>(QString projectURL, QString appName)> installUpdaterHelper;

    // The integrator's operations, with "~" meaning `homeDirectory`.
    static SparkleIntegration projectIntegrator(const QString &homeDirectory);
};

class SparkleViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The studio owns the update set-up model.")
    Q_PROPERTY(bool isSparkleFullyConfigured READ isSparkleFullyConfigured NOTIFY isSparkleFullyConfiguredChanged)
    Q_PROPERTY(bool hasSparklePrivKey READ hasSparklePrivKey NOTIFY hasSparklePrivKeyChanged)
    Q_PROPERTY(bool isInjectingSparkle READ isInjectingSparkle NOTIFY isInjectingSparkleChanged)
    Q_PROPERTY(QString sparkleInjectionStatus READ sparkleInjectionStatusText NOTIFY sparkleInjectionStatusChanged)
    Q_PROPERTY(QString sparklePublicKey READ sparklePublicKey NOTIFY sparklePublicKeyChanged)

public:
    // `homeDirectory` is where "~" of the key file and of project paths points.
    explicit SparkleViewModel(QString homeDirectory = QDir::homePath(),
        SparkleIntegration integration = SparkleIntegration(), QObject *parent = nullptr);

    bool isSparkleFullyConfigured() const { return m_isSparkleFullyConfigured; }
    bool hasSparklePrivKey() const { return m_hasSparklePrivKey; }
    bool isInjectingSparkle() const { return m_isInjectingSparkle; }
    const std::optional<QString> &sparkleInjectionStatus() const { return m_sparkleInjectionStatus; }
    const QString &sparklePublicKey() const { return m_sparklePublicKey; }

    // "~/.sparkle/ed25519_priv", expanded.
    QString keyFilePath() const;
    // The project path with "~" expanded, "|", the app name; nothing without a project.
    std::optional<QString> cacheKey(const ProjectProfile &profile) const;

    // Records a look-up made elsewhere so updaterFileURL need not search again.
    void rememberUpdaterURL(const std::optional<QString> &url, const ProjectProfile &profile);
    Q_INVOKABLE void resetUpdaterCache();
    // Whether the key file exists and, when it does, its public key.
    Q_INVOKABLE void refreshKeyState();
    // Loads or creates the key; a failure changes nothing. True when a key is there now.
    Q_INVOKABLE bool generateKeys();
    // Where the profile's "SparkleUpdater.swift" lies; searched at most once per cache key until the cache is
    // emptied, a miss included.
    std::optional<QString> updaterFileURL(const ProjectProfile &profile);
    // The one-click set-up: a key when there is none, then the injection.
    void setUpSparkle(const ProjectProfile &profile);
    // Adds the Sparkle package and the updater helper to the app's project in a task and reports the outcome
    // in sparkleInjectionStatus. A request while an injection runs is ignored.
    void injectSparkle(const ProjectProfile &profile);

    // QML: the same by profile id, on the profiles of the store the studio uses.
    void setProfileStore(ProfileStore *store) { m_profileStore = store; }
    Q_INVOKABLE QString updaterFileURL(const QString &profileID);
    Q_INVOKABLE void setUpSparkle(const QString &profileID);
    Q_INVOKABLE void injectSparkle(const QString &profileID);

Q_SIGNALS:
    void isSparkleFullyConfiguredChanged();
    void hasSparklePrivKeyChanged();
    void isInjectingSparkleChanged();
    void sparkleInjectionStatusChanged();
    void sparklePublicKeyChanged();

private:
    std::optional<ProjectProfile> storedProfile(const QString &profileID) const;
    void runInjection(const ProjectProfile &profile, const std::optional<QString> &keyFailure);
    QCoro::Task<void> injectInTask(QString projectURL, QString appName, std::optional<QString> keyFailure);
    QString sparkleInjectionStatusText() const { return m_sparkleInjectionStatus.value_or(QString()); }
    void setHasSparklePrivKey(bool present);
    void setSparklePublicKey(const QString &key);
    void setInjectingSparkle(bool injecting);
    void setSparkleInjectionStatus(const std::optional<QString> &status);
    void setSparkleFullyConfigured(bool configured);

    QString m_homeDirectory;
    SparkleIntegration m_integration;
    QPointer<ProfileStore> m_profileStore;
    // Why the last attempt to create the key failed.
    std::optional<QString> m_keyFailure;
    bool m_isSparkleFullyConfigured = false;
    bool m_hasSparklePrivKey = false;
    bool m_isInjectingSparkle = false;
    std::optional<QString> m_sparkleInjectionStatus;
    QString m_sparklePublicKey;
    QSet<QString> m_inspectedUpdaterPaths;
    QHash<QString, QString> m_updaterURLs;
};
