#include "ReleaseNotOnWebsite.h"

#include "JsonRecordCoding.h"

QString ReleaseNotOnWebsite::sentence() const
{
    return QStringLiteral("v%1 (build %2) did not reach the website: Vellport was closed before its website push "
                          "landed, so the website was not updated.")
        .arg(version, buildNumber);
}

QString ReleaseNotOnWebsite::explanation(const std::optional<UnfinishedGitHubRelease> &gitHub) const
{
    return sentence() + QLatin1Char(' ') + nextStep(gitHub);
}

bool ReleaseNotOnWebsite::isOnGitHub(const std::optional<UnfinishedGitHubRelease> &gitHub) const
{
    return gitHub && gitHub->version == version;
}

QString ReleaseNotOnWebsite::nextStep(const std::optional<UnfinishedGitHubRelease> &gitHub) const
{
    if (!isOnGitHub(gitHub))
        return QStringLiteral("Ship v%1 again to publish it.").arg(version);
    // How GitHub's release came to be there is the sentence's story: only what it holds is added.
    return QStringLiteral("The GitHub release v") + version + gitHubReleaseHoldingClause(gitHub->holding)
        + QStringLiteral(". Shipping v%1 again publishes it on the website and ").arg(version)
        + gitHub->nextReleasePredicate();
}

QJsonObject ReleaseNotOnWebsite::toJson() const
{
    return JsonObjectWriter::of(*this);
}

template<typename Writer> void encodeRecord(Writer &json, const ReleaseNotOnWebsite &record)
{
    json.string(QStringLiteral("buildNumber"), record.buildNumber);
    json.string(QStringLiteral("version"), record.version);
}

ReleaseNotOnWebsite ReleaseNotOnWebsite::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<ReleaseNotOnWebsite>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, ReleaseNotOnWebsite &record)
{
    record.version = reader.string(QStringLiteral("version"));
    record.buildNumber = reader.string(QStringLiteral("buildNumber"));
}

VELLPORT_JSON_RECORD(ReleaseNotOnWebsite)
