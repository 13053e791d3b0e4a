#pragma once

// What the pre-flight sheets show for a review: the item cards' variant, consequence heading and buttons, the
// release footer's hint and buttons, the headers, count pills and strips, the website notice and the app source
// summary's sentences. Pure functions of the review and the profile; the views only draw them.

#include "ReleasePreFlightCheck.h"
#include "publishing/WebsiteRepositoryStatus.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct PreFlightCardStyle
{
    // "callout" (tinted with `tint`) or "secondary".
    QString variant;
    QString tint;
    QString consequenceHeading;
    // A colour role of StudioColor.
    QString consequenceColor;
    QString stepButtonLabel;
    bool prominentStepButton = false;
    // A colour role of StudioColor: a blocker's or a warning's explanation reads as body text on its tinted card.
    QString explanationColor = QStringLiteral("secondary");
};

struct PreFlightButton
{
    // "cancel", "fix", "configure", "main" (Build Local DMG or Ship Release, by the website), "ship" (always
    // Ship Release with its symbol), "buildTestDMG".
    QString kind;
    QString label;
    // The step a Fix or Configure button opens (raw value); 0 for the others.
    int step = 0;
    // The one button Return presses.
    bool isDefault = false;
    // An SF Symbols name drawn before the label; empty for none.
    QString symbol;
    // The control of that step a Fix or Configure button brings into view and focuses (the item's); empty for none.
    QString control = {};

    friend bool operator==(const PreFlightButton &, const PreFlightButton &) = default;
};

struct PreFlightFooter
{
    QString hintSymbol;
    QString hintColor;
    QString hintText;
    // Cancel first, then the buttons of the review's state.
    QList<PreFlightButton> buttons;
};

struct PreFlightHeader
{
    QString title;
    QString subtitle;
    bool hasBlocker = false;
    // The badge: "danger" with "xmark.octagon.fill", or "accent" with the sheet's own symbol.
    QString badgeTint;
    QString badgeSymbol;
};

struct PreFlightPill
{
    // "ready", "blockers", "warnings", "skipped".
    QString id;
    QString text;
    QString color;
    // "semibold", "bold", "medium".
    QString weight;

    friend bool operator==(const PreFlightPill &, const PreFlightPill &) = default;
};

struct PreFlightChangesList
{
    // "Review N app changes"; empty when there are no changes.
    QString title;
    QStringList shownPaths;
    // "and N more…"; empty when every path is shown.
    QString moreText;
};

class PreFlightRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PreFlightRules(QObject *parent = nullptr);

    // The most paths the summary lays out.
    static constexpr qsizetype shownChangedPathLimit = 100;

    static PreFlightCardStyle cardStyle(const ReleasePreFlightItem &item);
    // Present only with a recommended build and an Auto-Fix action.
    static std::optional<QString> autoFixLabel(const ReleasePreFlightItem &item, bool hasAutoFixAction);

    // "first" is the first in the review's own order, not the order the cards are shown in.
    static PreFlightFooter releaseFooter(const ReleasePreFlightCheck &check, const QString &websiteRepoPath);
    static PreFlightHeader releaseHeader(const ReleasePreFlightCheck &check, bool isChecking, const QString &appName);
    static QList<PreFlightPill> releasePills(const ReleasePreFlightCheck &check);
    // While checking, the signing step's items are left out: their check is the slow one still running.
    static QList<ReleasePreFlightItem> listedItems(const ReleasePreFlightCheck &check, bool isChecking);
    static bool websiteNoticeShown(bool isChecking, bool websitePublishingSkipped, bool gitCommitAndPush,
        const std::optional<WebsiteRepositoryStatus> &status);
    static QString websiteNoticeText(const QString &publishingBranch);

    static QString sourceSentence(const std::optional<AppSourceStatus> &source, const AppSourceSelection &selection);
    // What the summary says without a source: that there is no branch only once the review has read the source;
    // that it is being read while the review runs; that it wasn't read, and why (`failure`), when git gave no
    // answer or the review ended without it, so nothing is built; and, when the review found the project gone,
    // where it was.
    static QString sourceAbsentText(
        bool isSourceRead, bool isChecking, const QString &missingProject = {}, const QString &failure = {});
    // The colour role of that text: what says nothing is built (unread, or the project gone) reads as body text.
    static QString sourceAbsentColor(
        bool isSourceRead, bool isChecking, const QString &missingProject = {}, const QString &failure = {});
    static PreFlightChangesList changesList(const QStringList &changedPaths);
    // "systemOrange" when the working copy has changes, whatever the selection; else "accent".
    static QString sourceTint(const std::optional<AppSourceStatus> &source);

    static PreFlightHeader localTestHeader(const ReleasePreFlightCheck &check, const QString &appName);
    static QList<PreFlightPill> localTestCounts(const ReleasePreFlightCheck &check);
    static PreFlightButton localTestPrimary(const ReleasePreFlightCheck &check);

    // "" for one, "s" for any other number.
    static QString pluralSuffix(qsizetype count);

    // QML: a check is the review value the studio publishes (undefined for none, which reads as an empty review).
    // {"variant", "tint", "consequenceHeading", "consequenceColor", "stepButtonLabel", "prominentStepButton",
    // "explanationColor", "autoFixLabel" (empty for none)}.
    Q_INVOKABLE static QVariantMap card(const QVariant &item, bool hasAutoFixAction);
    // {"hintSymbol", "hintColor", "hintText", "buttons": [{"kind", "label", "step", "isDefault", "symbol"}]}.
    Q_INVOKABLE static QVariantMap footer(const QVariant &check, const QString &websiteRepoPath);
    // {"title", "subtitle", "hasBlocker", "badgeTint", "badgeSymbol", "pills", "items"}.
    Q_INVOKABLE static QVariantMap releaseSheet(const QVariant &check, bool isChecking, const QString &appName);
    // The app's facts the sheet shows: {"shown", "text"} of the website notice for the website status the studio
    // holds for `profileID`, "appName" and "websiteRepoPath" (the folder the release publishes to, set or found, as
    // every mark names it: StudioViewModel::shownWebsiteFolder).
    Q_INVOKABLE static QVariantMap websiteNotice(
        QObject *studioViewModel, const QString &profileID, bool isChecking, bool websitePublishingSkipped);
    // {"sentence", "absentText", "absentColor", "changesTitle", "shownPaths", "moreText", "tint"}; `source`
    // undefined for none.
    Q_INVOKABLE static QVariantMap sourceSummary(const QVariant &source, const QVariantMap &selection,
        bool isSourceRead = true, bool isChecking = false, const QString &missingProject = {},
        const QString &failure = {});
    // {"title", "subtitle", "hasBlocker", "badgeTint", "badgeSymbol", "counts", "items", "primary"}.
    Q_INVOKABLE static QVariantMap localTestSheet(const QVariant &check, const QString &appName);

    // The name of the app `profileID` names in `profileStore` (a ProfileStore); empty when there is none.
    Q_INVOKABLE static QString appNameOf(QObject *profileStore, const QString &profileID);

    static ReleasePreFlightCheck checkFromVariant(const QVariant &value);
};
