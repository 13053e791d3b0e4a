#pragma once

// The rules of the release history sheet: which releases it lists (the store's current copy of the app, else
// the sheet's own), the selection keyed on the version text, the publication status of a release and the dates
// as the sheet writes them.

#include "profiles/ProjectProfile.h"
#include "profiles/ReleaseManifest.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

struct PublicationStatus
{
    QString text;
    // A colour role of the design tokens.
    QString colorRole;
    // The symbol of the publication strip.
    QString symbol;
    // Pending and needing attention offer "Check now" (or a spinner while a check runs).
    bool offersCheck = false;
};

class StudioHistoryRules
{
public:
    // The releases of the store's profile with the copy's id, else those of the copy; in the store's order.
    static QList<ReleaseManifest> releases(const QList<ProjectProfile> &storeProfiles, const ProjectProfile &copy);
    // The version the sheet starts on: the given one, else the newest release's, else none.
    static std::optional<QString> initialSelectedVersion(
        const std::optional<QString> &givenVersion, const QList<ReleaseManifest> &releases);
    // The selected version, else the first release's version, else none.
    static std::optional<QString> selectionKey(
        const std::optional<QString> &selectedVersion, const QList<ReleaseManifest> &releases);

    static PublicationStatus publicationStatus(WebsitePublicationState state);
    // The release's own (it has a publication): a record saved before its push whose push is not confirmed is
    // "Website not confirmed", in orange, with "Check now"; one whose push reached only some of the website folder's
    // addresses needs attention; any other by its state.
    static PublicationStatus publicationStatus(const ReleaseManifest &release);
    // What the strip says below the status: why a push is not confirmed, or which of the website's push addresses
    // don't hold the release; empty otherwise.
    static QString publicationNote(const ReleaseManifest &release);
    // What the sheet says above the list of an app whose last release never reached the website; empty otherwise.
    static QString notOnWebsiteNote(const ProjectProfile &profile);

    // The row's date: abbreviated month, no weekday, short time. The detail's: full month.
    static QString abbreviatedDate(Instant instant, const QLocale &locale, const QTimeZone &zone);
    static QString longDate(Instant instant, const QLocale &locale, const QTimeZone &zone);

    // The locale's date and time patterns as the sheet writes them, worked out once for many dates.
    struct DateFormats
    {
        QString abbreviatedDate;
        QString longDate;
        QString time;
    };
    static DateFormats dateFormats(const QLocale &locale);
    static QString formatDate(Instant instant, const DateFormats &formats, bool abbreviated, const QLocale &locale,
        const QTimeZone &zone);
};
