/*
 * Words the note about a release that missed the website and converts it to and from JSON. The
 * text is built in layers: explanation() joins sentence(), which depends on the note alone, to
 * nextStep(), which also takes a GitHub note and uses it only when isOnGitHub() finds the versions
 * equal. The two record templates must agree on the key names, or a saved note would not read
 * back.
 */
#include "ReleaseNotOnWebsite.h"

#include "JsonRecordCoding.h"

QString ReleaseNotOnWebsite::sentence() const
{
    // Stands for both an absent runEnd and `quit`. Comparing an empty optional with a value is
    // simply false, so no separate check is needed.
    QString why = QStringLiteral("Vellport was closed before its website push landed");
    if (runEnd == UnfinishedGitHubRelease::RunEnd::stopped)
        why = QStringLiteral("its release was stopped during its website push");
    else if (runEnd == UnfinishedGitHubRelease::RunEnd::failed)
        why = QStringLiteral("its website push failed");
    // Passing the three texts to one arg() call fills the places in a single pass, so a "%2"
    // inside the version would not be expanded again.
    return QStringLiteral("v%1 (build %2) did not reach the website: %3, so the website was not updated.")
        .arg(version, buildNumber, why);
}

QString ReleaseNotOnWebsite::explanation(const std::optional<UnfinishedGitHubRelease> &gitHub) const
{
    return sentence() + QLatin1Char(' ') + nextStep(gitHub);
}

bool ReleaseNotOnWebsite::isOnGitHub(const std::optional<UnfinishedGitHubRelease> &gitHub) const
{
    // Only the version is compared, not the build: a GitHub note left by build 41 also counts for
    // build 42 of the same version.
    return gitHub && gitHub->version == version;
}

QString ReleaseNotOnWebsite::nextStep(const std::optional<UnfinishedGitHubRelease> &gitHub) const
{
    // False for an empty `gitHub`, so the code after this return may dereference it.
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
    if (record.runEnd)
        json.string(QStringLiteral("runEnd"), rawValue(*record.runEnd));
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
    // Unlike the version and build, an unreadable runEnd does not reject the note: an unknown text
    // gives nullopt, and sentence() then uses its default wording.
    try {
        if (const auto end = reader.optionalString(QStringLiteral("runEnd")))
            record.runEnd = runEndFromRawValue(*end);
    } catch (const JsonDecodingError &) {
        // Left out, as another version's text is: it only words the sentence.
    }
}

VELLPORT_JSON_RECORD(ReleaseNotOnWebsite)
