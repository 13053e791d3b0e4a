#include "StudioHistoryRules.h"

#include "StudioColors.h"
#include "StudioProfileValues.h"
#include "profiles/VellportLocalization.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

QString dateAndTime(Instant instant, const QLocale &locale, const QTimeZone &zone, bool abbreviated)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qRound64(instantToUnixSeconds(instant) * 1000.0), zone);
    // The locale's long date without its weekday; the month abbreviated when asked.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy]*"));
    format.remove(weekday);
    if (abbreviated)
        format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // A shortened time: hours and minutes, whatever the locale's short form adds.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    time.remove(seconds);
    return locale.toString(moment.date(), format.trimmed()) + QStringLiteral(", ")
        + locale.toString(moment.time(), time);
}

} // namespace

QList<ReleaseManifest> StudioHistoryRules::releases(
    const QList<ProjectProfile> &storeProfiles, const ProjectProfile &copy)
{
    const auto stored = StudioProfileValues::find(storeProfiles, copy.id);
    return stored ? stored->releases() : copy.releases();
}

std::optional<QString> StudioHistoryRules::initialSelectedVersion(
    const std::optional<QString> &givenVersion, const QList<ReleaseManifest> &releases)
{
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

std::optional<qsizetype> StudioHistoryRules::selectedIndex(
    const std::optional<QString> &key, const QList<ReleaseManifest> &releases)
{
    if (!key)
        return std::nullopt;
    for (qsizetype index = 0; index < releases.size(); ++index) {
        if (releases.at(index).version == *key)
            return index;
    }
    return std::nullopt;
}

std::optional<QString> StudioHistoryRules::versionAbove(
    const std::optional<QString> &key, const QList<ReleaseManifest> &releases)
{
    const auto index = selectedIndex(key, releases);
    if (!index || *index == 0)
        return std::nullopt;
    return releases.at(*index - 1).version;
}

std::optional<QString> StudioHistoryRules::versionBelow(
    const std::optional<QString> &key, const QList<ReleaseManifest> &releases)
{
    // From the first release of a version: two releases of one version keep the keyboard on the first.
    const auto index = selectedIndex(key, releases);
    if (!index || *index + 1 >= releases.size())
        return std::nullopt;
    return releases.at(*index + 1).version;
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
        break;
    }
    return {VellportLocalization::string(QStringLiteral("Website publishing")), StudioColor::accent,
        QStringLiteral("globe"), true};
}

QString StudioHistoryRules::abbreviatedDate(Instant instant, const QLocale &locale, const QTimeZone &zone)
{
    return dateAndTime(instant, locale, zone, true);
}

QString StudioHistoryRules::longDate(Instant instant, const QLocale &locale, const QTimeZone &zone)
{
    return dateAndTime(instant, locale, zone, false);
}
