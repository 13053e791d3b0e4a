// The version rules of a release: dotted-version comparison, validation against what was published, bumps.

#include "VersionManager.h"

#include "VersionNumbers.h"

#include <QStringList>

namespace {

// The integer pieces between dots; empty pieces and pieces that are not plain integers are dropped.
QList<qint64> versionComponents(const QString &version)
{
    QList<qint64> components;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        // A dropped piece leaves no gap: "1.x.3" yields 1 and 3, not 1, 0 and 3.
        if (const auto value = parseDecimalInt64(piece))
            components.append(*value);
    }
    return components;
}

} // namespace

int VersionManager::compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = versionComponents(a);
    const QList<qint64> right = versionComponents(b);
    // Pieces compare as numbers, not as text: "1.10" is above "1.9.5" because 10 > 9 decides at
    // the second piece. "1.2" equals "1.2.0".
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

VersionValidation VersionManager::validate(const VersionInfo &info, const QString &targetVersion, qint64 targetBuild)
{
    const qint64 current = info.currentBuild;
    const auto &published = info.lastPublishedBuild;
    const auto &publishedVersion = info.lastPublishedVersion;

    // Comes first because a blocker outranks the warnings below. An equal build is blocked too:
    // with 42 published, a target of 42 is refused and 43 recommended.
    if (published && targetBuild <= *published) {
        const QString known = publishedVersion ? QStringLiteral(" (v%1)").arg(*publishedVersion) : QString();
        return {VersionValidation::Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
            QStringLiteral("Build %1 is \u2264 highest known published build (%2%3). Sparkle clients already on build "
                           "%2 will ignore this release. Set build to at least %4.")
                .arg(QString::number(targetBuild), QString::number(*published), known,
                    QString::number(saturatingPlusOne(*published))),
            saturatingPlusOne(*published), std::nullopt};
    }
    // Keeping the project's current build is allowed. From here on the target is above any
    // published build, so a lower version text earns only a warning, with the published version as
    // the recommendation.
    if (targetBuild >= current) {
        if (publishedVersion && !publishedVersion->isEmpty() && !targetVersion.isEmpty()
            && compareVersions(targetVersion, *publishedVersion) == -1) {
            return {VersionValidation::Severity::warning, QStringLiteral("Marketing Version Regression"),
                QStringLiteral("Target version v%1 is lower than published v%2. Sparkle will deliver it via Build %3, "
                               "but users will see an older version string.")
                    .arg(targetVersion, *publishedVersion, QString::number(targetBuild)),
                std::nullopt, *publishedVersion};
        }
        return {};
    }
    // Reached when the target is below the project's build but above any published one. With 40
    // published, target 41 and current 45, this is max(41, 45) = 45; with nothing published it is
    // at least 1.
    const qint64 recommended = std::max(saturatingPlusOne(published.value_or(0)), current);
    return {VersionValidation::Severity::warning, QStringLiteral("Build Number Decreased"),
        QStringLiteral("Build %1 is lower than current Xcode project build (%2). Recommended build: %3.")
            .arg(QString::number(targetBuild), QString::number(current), QString::number(recommended)),
        recommended, std::nullopt};
}

QString VersionManager::bumpedVersion(const QString &version, BumpType kind) const
{
    QList<qint64> components = versionComponents(version);
    // Padding to three pieces makes the fixed indexes below valid, even for an empty version,
    // which counts as 0.0.0.
    while (components.size() < 3)
        components.append(0);
    // Raising a piece resets the lower ones among the first three: from "1.4.9", patch gives
    // 1.4.10, minor 1.5.0 and major 2.0.0.
    switch (kind) {
    case BumpType::patch:
        components[2] = saturatingPlusOne(components[2]);
        break;
    case BumpType::minor:
        components[1] = saturatingPlusOne(components[1]);
        components[2] = 0;
        break;
    case BumpType::major:
        components[0] = saturatingPlusOne(components[0]);
        components[1] = 0;
        components[2] = 0;
        break;
    }
    // The text is rebuilt from the parsed numbers, so leading zeros disappear: a patch bump turns
    // "1.02" into "1.2.1".
    QStringList pieces;
    for (qint64 component : components)
        pieces.append(QString::number(component));
    return pieces.join(QLatin1Char('.'));
}
