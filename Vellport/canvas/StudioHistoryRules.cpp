/*
 * Turns an app's releases into what its release history shows, keeping nothing between calls but
 * two compiled patterns. A release's status and its note both test for an unconfirmed push before
 * they look at how far the publication got, so the two agree. Dates take two steps: dateFormats
 * edits the locale's patterns and formatDate applies them to one moment, so a caller with many
 * dates can do the first step once.
 */
#include "StudioHistoryRules.h"

#include "StudioColors.h"
#include "StudioProfileValues.h"
#include "profiles/VellportLocalization.h"

#include <QDateTime>
#include <QRegularExpression>

QList<ReleaseManifest> StudioHistoryRules::releases(
    const QList<ProjectProfile> &storeProfiles, const ProjectProfile &copy)
{
    // A stored profile wins even when its own list of releases is empty; the copy's list serves
    // only when no stored profile has its id.
    const auto stored = StudioProfileValues::find(storeProfiles, copy.id);
    return stored ? stored->releases() : copy.releases();
}

std::optional<QString> StudioHistoryRules::initialSelectedVersion(
    const std::optional<QString> &givenVersion, const QList<ReleaseManifest> &releases)
{
    // A given version is not checked against the list: "1.2" stays the answer even when the list
    // holds only "2.0".
    if (givenVersion)
        return givenVersion;
    if (releases.isEmpty())
        return std::nullopt;
    return releases.first().version;
}

std::optional<QString> StudioHistoryRules::selectionKey(
    const std::optional<QString> &selectedVersion, const QList<ReleaseManifest> &releases)
{
    return initialSelectedVersion(selectedVersion, releases);
}

PublicationStatus StudioHistoryRules::publicationStatus(WebsitePublicationState state)
{
    switch (state) {
    case WebsitePublicationState::live:
        return {VellportLocalization::string(QStringLiteral("Website live")), StudioColor::green,
            QStringLiteral("checkmark.circle.fill"), false};
    case WebsitePublicationState::needsAttention:
        return {VellportLocalization::string(QStringLiteral("Website needs attention")), StudioColor::orange,
            QStringLiteral("globe"), true};
    case WebsitePublicationState::pending:
        // Pending shares the return below the switch, which also answers for a value outside the
        // three cases.
        break;
    }
    return {VellportLocalization::string(QStringLiteral("Website publishing")), StudioColor::accent,
        QStringLiteral("globe"), true};
}

PublicationStatus StudioHistoryRules::publicationStatus(const ReleaseManifest &release)
{
    // Tested first, so it hides whatever shownState would give. Past this test the publication is
    // dereferenced: the release must have one.
    if (release.isUnconfirmedPush()) {
        return {VellportLocalization::string(QStringLiteral("Website not confirmed")), StudioColor::orange,
            QStringLiteral("globe"), true};
    }
    // A push that reached only some of the website folder's addresses is the warning, however the public site looks.
    return publicationStatus(release.websitePublication->shownState());
}

QString StudioHistoryRules::publicationNote(const ReleaseManifest &release)
{
    if (!release.websitePublication)
        return {};
    if (release.isUnconfirmedPush())
        return release.publicationStatusMessage();
    return release.websitePublication->notReachedSentence();
}

QString StudioHistoryRules::notOnWebsiteNote(const ProjectProfile &profile)
{
    return profile.releaseNotOnWebsite ? profile.releaseNotOnWebsite->explanation(profile.unfinishedGitHubRelease)
                                       : QString();
}

QString StudioHistoryRules::abbreviatedDate(Instant instant, const QLocale &locale, const QTimeZone &zone)
{
    return formatDate(instant, dateFormats(locale), true, locale, zone);
}

QString StudioHistoryRules::longDate(Instant instant, const QLocale &locale, const QTimeZone &zone)
{
    return formatDate(instant, dateFormats(locale), false, locale, zone);
}

StudioHistoryRules::DateFormats StudioHistoryRules::dateFormats(const QLocale &locale)
{
    DateFormats formats;
    // The locale's long date without its weekday; the month abbreviated for the rows.
    QString date = locale.dateFormat(QLocale::LongFormat);
    // Four d's are the weekday's name, and the separators after it go too: "dddd, MMMM d, yyyy"
    // becomes "MMMM d, yyyy". A single "d", the day's number, stays.
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy]*"));
    date.remove(weekday);
    formats.longDate = date.trimmed();
    formats.abbreviatedDate = QString(formats.longDate).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // A shortened time: hours and minutes, whatever the locale's short form adds.
    formats.time = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes with the seconds: "HH:mm:ss" becomes "HH:mm".
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    formats.time.remove(seconds);
    return formats;
}

QString StudioHistoryRules::formatDate(
    Instant instant, const DateFormats &formats, bool abbreviated, const QLocale &locale, const QTimeZone &zone)
{
    // Rounded to the nearest millisecond, not cut: 1.9996 seconds becomes 2000. Date and time are
    // both read from this one moment in the given zone.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qRound64(instantToUnixSeconds(instant) * 1000.0), zone);
    return locale.toString(moment.date(), abbreviated ? formats.abbreviatedDate : formats.longDate)
        + QStringLiteral(", ") + locale.toString(moment.time(), formats.time);
}
