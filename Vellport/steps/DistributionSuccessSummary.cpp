/*
 * Translates a release record into the headline, facts and rows of the release summary. of()
 * handles a release and adds website and GitHub rows when the record mentions them or the profile
 * is set up for them; ofLocalTestBuild() shows the notarization row alone. Each row builder
 * accepts a missing record and keeps "not recorded" apart from "failed". Texts are looked up by
 * their English wording, so changing a literal here also changes its lookup key.
 */
#include "DistributionSuccessSummary.h"

#include "profiles/ByteCountText.h"
#include "profiles/VellportLocalization.h"

namespace {

QString summaryText(const char *key)
{
    return VellportLocalization::string(QString::fromUtf8(key));
}

QString lastCheckedSuffix(const WebsitePublication &publication, const QLocale &locale, const QTimeZone &zone)
{
    // An empty result lets callers append the suffix without a test of their own. It brings its
    // own separator and shows the time of day without the date: a check at 14:05 UTC reads 16:05
    // in a zone two hours ahead.
    if (!publication.lastCheckedAt)
        return {};
    const QTime time = instantToDateTime(*publication.lastCheckedAt).toTimeZone(zone).time();
    return QStringLiteral(" · ") + summaryText("Last checked") + QLatin1Char(' ')
        + locale.toString(time, QLocale::ShortFormat);
}

QString headlineOf(const std::optional<ReleaseManifest> &manifest)
{
    if (!manifest)
        return summaryText("Release Status Unavailable");
    return VellportLocalization::string(manifest->publicationStatusTitle());
}

// Fills the parts that do not depend on the outcome; the row builders then set detail, isGood and
// trailing.
ReleaseSummaryRow summaryRow(const QString &id, const QString &symbol, const QString &title)
{
    ReleaseSummaryRow row;
    row.id = id;
    row.symbol = symbol;
    row.title = title;
    return row;
}

ReleaseSummaryRow notarizationRow(const std::optional<ReleaseManifest> &manifest)
{
    ReleaseSummaryRow row = summaryRow(QStringLiteral("notarization"), QStringLiteral("lock.shield.fill"),
        summaryText("Apple Notarization & Stapling"));
    // Three states: true, false and not recorded. A missing record counts as not recorded.
    const std::optional<bool> notarized = manifest ? manifest->wasNotarized : std::nullopt;
    // An empty optional compares unequal to true, so only a recorded success is good. The detail
    // below tests for emptiness before it reads the value.
    row.isGood = notarized == true;
    row.detail = !notarized ? summaryText("Notarization status was not recorded")
        : *notarized        ? summaryText("Accepted and stapled by Apple")
                            : summaryText("Notarization skipped for this release");
    row.trailing = row.isGood ? ReleaseSummaryRow::Trailing::checkMark : ReleaseSummaryRow::Trailing::circle;
    return row;
}

ReleaseSummaryRow websiteRow(const std::optional<ReleaseManifest> &manifest, bool isCheckingWebsite,
    const QLocale &locale, const QTimeZone &zone)
{
    ReleaseSummaryRow row
        = summaryRow(QStringLiteral("website"), QStringLiteral("network"), summaryText("Website & Update Feed"));
    const std::optional<WebsitePublication> publication = manifest ? manifest->websitePublication : std::nullopt;
    // Without a recorded publication the row is not good, so it still offers the check button, or
    // the progress sign while a check runs.
    if (!publication) {
        row.detail = summaryText("Website publication was not confirmed");
    } else {
        switch (publication->state) {
        case WebsitePublicationState::pending:
            row.detail
                = summaryText("Publishing; live files not confirmed") + lastCheckedSuffix(*publication, locale, zone);
            break;
        case WebsitePublicationState::live:
            row.isGood = true;
            // No time of the last check is added here, unlike in the two unconfirmed states, where
            // it tells how old the answer is.
            row.detail = summaryText("Live appcast.xml and DMG verified");
            break;
        case WebsitePublicationState::needsAttention:
            row.detail
                = summaryText("Uploaded; live website needs checking") + lastCheckedSuffix(*publication, locale, zone);
            break;
        }
    }
    // Success is tested first, so a live website keeps its check mark even while another check
    // runs. Otherwise a running check replaces the button with progress.
    row.trailing = row.isGood   ? ReleaseSummaryRow::Trailing::checkMark
        : isCheckingWebsite ? ReleaseSummaryRow::Trailing::progress
                            : ReleaseSummaryRow::Trailing::checkButton;
    return row;
}

ReleaseSummaryRow gitHubRow(const std::optional<ReleaseManifest> &manifest)
{
    ReleaseSummaryRow row = summaryRow(
        QStringLiteral("github"), QStringLiteral("arrow.triangle.branch"), summaryText("GitHub Release Tag"));
    const std::optional<bool> succeeded = manifest ? manifest->githubPublicationSucceeded : std::nullopt;
    row.isGood = succeeded == true;
    // This only chooses the wording. A release that already existed is good when this build's DMG
    // was put into it and not good when it was not; without a recorded outcome the flag has no
    // effect.
    const bool existed = manifest && manifest->githubReleaseAlreadyExisted == true;
    if (!succeeded)
        row.detail = summaryText("Publication was not verified.");
    else if (*succeeded && existed)
        row.detail = summaryText(
            "This build's DMG was put into the version's existing GitHub release. Public availability not checked.");
    else if (*succeeded)
        row.detail = summaryText("Release created on GitHub. Public availability not checked.");
    else if (existed)
        // Records of older versions, which left a release GitHub had as it was.
        row.detail = summaryText("GitHub already had this version's release from an earlier attempt or build; this "
                                 "build's DMG was not put into it.");
    else
        row.detail = summaryText("Publication failed. Check the logs and GitHub settings.");
    row.trailing = row.isGood ? ReleaseSummaryRow::Trailing::checkMark : ReleaseSummaryRow::Trailing::circle;
    return row;
}

// Version, build and size of the record; "Unknown" for each without one.
void setSummaryFacts(
    DistributionSuccessSummary &summary, const std::optional<ReleaseManifest> &manifest, const QLocale &locale)
{
    const QString unknown = summaryText("Unknown");
    summary.builtVersion = QLatin1Char('v') + (manifest ? manifest->version : unknown);
    summary.build = manifest ? manifest->buildNumber : unknown;
    // A size below 1 byte counts as unknown, so a record with size 0 does not show an empty file.
    summary.artifactSize
        = manifest && manifest->dmgFileSize >= 1 ? ByteCountText::file(manifest->dmgFileSize, locale) : unknown;
}

QString trailingName(ReleaseSummaryRow::Trailing trailing)
{
    // These names go out through toVariant() as the row's "trailing" value, so renaming one
    // changes what readers of the map must compare with. The circle is also the result for a value
    // outside the enum.
    switch (trailing) {
    case ReleaseSummaryRow::Trailing::checkMark:
        return QStringLiteral("checkMark");
    case ReleaseSummaryRow::Trailing::checkButton:
        return QStringLiteral("checkButton");
    case ReleaseSummaryRow::Trailing::progress:
        return QStringLiteral("progress");
    case ReleaseSummaryRow::Trailing::circle:
        break;
    }
    return QStringLiteral("circle");
}

} // namespace

QVariantMap ReleaseSummaryRow::toVariant() const
{
    // The keys are the ones DistributionSuccessModel::rows() hands on, so they must stay in step
    // with whatever reads those maps.
    return {{QStringLiteral("id"), id}, {QStringLiteral("symbol"), symbol}, {QStringLiteral("title"), title},
        {QStringLiteral("detail"), detail}, {QStringLiteral("isGood"), isGood},
        {QStringLiteral("trailing"), trailingName(trailing)}};
}

DistributionSuccessSummary DistributionSuccessSummary::of(const ProjectProfile &profile,
    const std::optional<ReleaseManifest> &manifest, bool isCheckingWebsite, const QLocale &locale,
    const QTimeZone &zone)
{
    DistributionSuccessSummary summary;
    summary.headline = headlineOf(manifest);
    summary.explanation = manifest ? manifest->publicationStatusMessage()
                                   : summaryText("No completed release was recorded. Check the pipeline logs.");
    // Stays unset when the record has no website publication, even if the profile has a website
    // configured.
    if (manifest && manifest->websitePublication)
        summary.publicationState = rawValue(manifest->websitePublication->state);
    summary.showsGuidance = manifest.has_value();
    setSummaryFacts(summary, manifest, locale);

    summary.rows.append(notarizationRow(manifest));
    // A recorded publication keeps its row after the website is removed from the profile, and a
    // configured website gets a row before anything is recorded.
    if ((manifest && manifest->websitePublication) || !profile.webDeploy.websiteRepoPath.isEmpty())
        summary.rows.append(websiteRow(manifest, isCheckingWebsite, locale, zone));
    // Needs both the switch and a repository name; a name left over from a disabled setup does not
    // count.
    const bool gitHubConfigured
        = profile.githubRelease.enabled && !profile.githubRelease.repoOwnerAndName.isEmpty();
    // This asks whether an outcome was recorded, not whether it was a success: a recorded failure
    // holds a value too and gets its row, even when GitHub is now switched off.
    if ((manifest && manifest->githubPublicationSucceeded) || gitHubConfigured)
        summary.rows.append(gitHubRow(manifest));

    // The two actions follow the present profile, not the record. A past GitHub result can thus
    // show its row while showsGitHubRelease is false, and opening the website needs its address as
    // well as the repository path.
    summary.showsOpenInBrowser = !profile.webDeploy.websiteRepoPath.isEmpty() && !profile.webDeploy.siteURL.isEmpty();
    summary.showsGitHubRelease = gitHubConfigured;
    return summary;
}

DistributionSuccessSummary DistributionSuccessSummary::ofLocalTestBuild(
    const ReleaseManifest &manifest, const QLocale &locale)
{
    DistributionSuccessSummary summary;
    summary.headline = summaryText("Local Release Ready");
    summary.explanation = manifest.publicationStatusMessage();
    summary.showsGuidance = true;
    setSummaryFacts(summary, manifest, locale);
    // The only row, since nothing of a local test build is published; publicationState and the two
    // action flags keep their initial values.
    summary.rows.append(notarizationRow(manifest));
    return summary;
}
