#include "SparkleViewModel.h"

#include "profiles/ProjectPaths.h"
#include "updates/XcodeProjectConfigurator.h"

#include <QFileInfo>

namespace {

std::optional<QString> linkedProject(const ProjectProfile &profile)
{
    // An empty path would make the search walk the working folder.
    if (!profile.sourceProjectPath || profile.sourceProjectPath->isEmpty())
        return std::nullopt;
    return profile.sourceProjectPath;
}

} // namespace

SparkleViewModel::SparkleViewModel(QString homeDirectory, QObject *parent)
    : QObject(parent)
    , m_homeDirectory(std::move(homeDirectory))
{
    refreshKeyState();
}

QString SparkleViewModel::keyFilePath() const
{
    return expandTildeInPath(QStringLiteral("~/.sparkle/ed25519_priv"), m_homeDirectory);
}

std::optional<QString> SparkleViewModel::cacheKey(const ProjectProfile &profile) const
{
    const std::optional<QString> project = linkedProject(profile);
    if (!project)
        return std::nullopt;
    return expandTildeInPath(*project, m_homeDirectory) + QLatin1Char('|') + profile.appName;
}

void SparkleViewModel::rememberUpdaterURL(const std::optional<QString> &url, const ProjectProfile &profile)
{
    const std::optional<QString> key = cacheKey(profile);
    if (!key)
        return;
    m_inspectedUpdaterPaths.insert(*key);
    if (url)
        m_updaterURLs.insert(*key, *url);
    else
        m_updaterURLs.remove(*key);
}

void SparkleViewModel::resetUpdaterCache()
{
    m_inspectedUpdaterPaths.clear();
    m_updaterURLs.clear();
}

void SparkleViewModel::refreshKeyState()
{
    setHasSparklePrivKey(QFileInfo::exists(keyFilePath()));
}

std::optional<QString> SparkleViewModel::updaterFileURL(const ProjectProfile &profile)
{
    const std::optional<QString> key = cacheKey(profile);
    if (!key)
        return std::nullopt;
    if (m_inspectedUpdaterPaths.contains(*key)) {
        const auto found = m_updaterURLs.constFind(*key);
        return found == m_updaterURLs.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    const std::optional<QString> url = XcodeProjectConfigurator::findSparkleUpdaterFile(
        expandTildeInPath(*linkedProject(profile), m_homeDirectory), profile.appName);
    rememberUpdaterURL(url, profile);
    return url;
}

void SparkleViewModel::setHasSparklePrivKey(bool present)
{
    if (m_hasSparklePrivKey == present)
        return;
    m_hasSparklePrivKey = present;
    Q_EMIT hasSparklePrivKeyChanged();
}

void SparkleViewModel::setSparklePublicKey(const QString &key)
{
    if (m_sparklePublicKey == key)
        return;
    m_sparklePublicKey = key;
    Q_EMIT sparklePublicKeyChanged();
}

void SparkleViewModel::setInjectingSparkle(bool injecting)
{
    if (m_isInjectingSparkle == injecting)
        return;
    m_isInjectingSparkle = injecting;
    Q_EMIT isInjectingSparkleChanged();
}

void SparkleViewModel::setSparkleInjectionStatus(const std::optional<QString> &status)
{
    if (m_sparkleInjectionStatus == status)
        return;
    m_sparkleInjectionStatus = status;
    Q_EMIT sparkleInjectionStatusChanged();
}

void SparkleViewModel::setSparkleFullyConfigured(bool configured)
{
    if (m_isSparkleFullyConfigured == configured)
        return;
    m_isSparkleFullyConfigured = configured;
    Q_EMIT isSparkleFullyConfiguredChanged();
}
