#pragma once

// The update-framework set-up of the studio: whether the update-signing key exists and its public key, the
// one-click injection of Sparkle into the app's Xcode project with its outcome line, and a cache of where each
// app's updater helper source file lies. Main thread only.

#include "profiles/ProjectProfile.h"

#include <QDir>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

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
    explicit SparkleViewModel(QString homeDirectory = QDir::homePath(), QObject *parent = nullptr);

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
    Q_INVOKABLE void refreshKeyState();
    // Where the profile's "SparkleUpdater.swift" lies; searched at most once per cache key until the cache is
    // emptied, a miss included.
    std::optional<QString> updaterFileURL(const ProjectProfile &profile);

Q_SIGNALS:
    void isSparkleFullyConfiguredChanged();
    void hasSparklePrivKeyChanged();
    void isInjectingSparkleChanged();
    void sparkleInjectionStatusChanged();
    void sparklePublicKeyChanged();

private:
    QString sparkleInjectionStatusText() const { return m_sparkleInjectionStatus.value_or(QString()); }
    void setHasSparklePrivKey(bool present);
    void setSparklePublicKey(const QString &key);
    void setInjectingSparkle(bool injecting);
    void setSparkleInjectionStatus(const std::optional<QString> &status);
    void setSparkleFullyConfigured(bool configured);

    QString m_homeDirectory;
    bool m_isSparkleFullyConfigured = false;
    bool m_hasSparklePrivKey = false;
    bool m_isInjectingSparkle = false;
    std::optional<QString> m_sparkleInjectionStatus;
    QString m_sparklePublicKey;
    QSet<QString> m_inspectedUpdaterPaths;
    QHash<QString, QString> m_updaterURLs;
};
