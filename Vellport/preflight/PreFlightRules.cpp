/*
 * Turns the result of a pre-flight check into what the release sheet, the local test sheet and
 * their cards show: titles, counts, colours, button labels and notices. One layer takes typed
 * values and returns typed presentations; a second layer unwraps QVariant input, calls the first
 * and packs the result into maps keyed by name. Nothing is kept between calls, so each result
 * depends on the arguments and, for the website notice and the app name, on the profiles the
 * passed object holds at that moment. Blockers outrank warnings, and warnings outrank skipped
 * steps, wherever a single hint or button has to be picked.
 */
#include "PreFlightRules.h"

#include "StudioColors.h"
#include "StudioQmlValues.h"
#include "StudioViewModel.h"
#include "profiles/ProfileStore.h"
#include "profiles/VellportLocalization.h"

namespace {

// The English sentence is itself the lookup key, so changing a literal at a call site also changes
// the key. Placeholders such as %1 are still in the returned text; callers fill them after the
// lookup, never before, or the key would vary with the data.
QString preFlightText(const char *key)
{
    // Several keys hold characters outside ASCII, such as the arrow and the ellipsis, so the bytes
    // have to be read as UTF-8.
    return VellportLocalization::string(QString::fromUtf8(key));
}

// For a step titled "Signing" the English label reads "Fix Signing →". Used for blockers, while
// configureLabel words the same link for warnings and skipped steps.
QString fixLabel(const ReleasePreFlightItem &item)
{
    return preFlightText("Fix %1 \u2192").arg(item.stepTitle);
}

QString configureLabel(const ReleasePreFlightItem &item)
{
    return preFlightText("Configure %1 \u2192").arg(item.stepTitle);
}

// Both footer() and localTestSheet() hand out buttons in this shape, so a key renamed here changes
// for both.
QVariantMap preFlightButtonValue(const PreFlightButton &button)
{
    return {
        {QStringLiteral("kind"), button.kind},
        {QStringLiteral("label"), button.label},
        {QStringLiteral("step"), button.step},
        {QStringLiteral("isDefault"), button.isDefault},
        {QStringLiteral("symbol"), button.symbol},
        {QStringLiteral("control"), button.control},
    };
}

QVariantList preFlightPillValues(const QList<PreFlightPill> &pills)
{
    QVariantList list;
    for (const PreFlightPill &pill : pills) {
        list.append(QVariantMap {
            {QStringLiteral("id"), pill.id},
            {QStringLiteral("text"), pill.text},
            {QStringLiteral("color"), pill.color},
            {QStringLiteral("weight"), pill.weight},
        });
    }
    return list;
}

// Each item stays a whole ReleasePreFlightItem inside its QVariant instead of becoming a map. That
// is what lets card() convert an entry of this list back to the typed item.
QVariantList preFlightItemValues(const QList<ReleasePreFlightItem> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const ReleasePreFlightItem &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

// The returned map is the base of both sheets: releaseSheet() and localTestSheet() insert their
// own entries beside these keys, so a new key here must not share a name with one of theirs.
QVariantMap preFlightHeaderValue(const PreFlightHeader &header)
{
    return {
        {QStringLiteral("title"), header.title},
        {QStringLiteral("subtitle"), header.subtitle},
        {QStringLiteral("hasBlocker"), header.hasBlocker},
        {QStringLiteral("badgeTint"), header.badgeTint},
        {QStringLiteral("badgeSymbol"), header.badgeSymbol},
    };
}

// A sentence with the app's name in it. An app can be nameless (a hand-edited profile file, or an unreadable
// project named only ".xcodeproj"): its sentence then closes the gap the name leaves, in whatever language.
QString withAppName(const QString &sentence, const QString &appName)
{
    // With an empty name, "plan for  v1.2 (Build 7)." has two spaces in a row, and simplified()
    // makes them one. A name of white space alone takes the same path. With a real name the
    // sentence is returned untouched, so spaces inside the name survive.
    return appName.trimmed().isEmpty() ? sentence.simplified() : sentence;
}

// Reads header.hasBlocker, so the caller must set that first. The given symbol shows only without
// a blocker; a blocker replaces both tint and symbol.
void setPreFlightBadge(PreFlightHeader &header, const QString &symbol)
{
    header.badgeTint = header.hasBlocker ? QStringLiteral("danger") : QStringLiteral("accent");
    header.badgeSymbol = header.hasBlocker ? QStringLiteral("xmark.octagon.fill") : symbol;
}

} // namespace

PreFlightRules::PreFlightRules(QObject *parent)
    : QObject(parent)
{
}

QString PreFlightRules::pluralSuffix(qsizetype count)
{
    // Zero takes the plural too: 0 and 2 give "s", only 1 gives nothing. The suffix fills %2
    // directly after the noun, as in "1 Blocker" and "2 Blockers".
    return count == 1 ? QString() : QStringLiteral("s");
}

// Works in two independent passes: the status picks the colours and heading, then the label of the
// step button is chosen from status, action and step in that order.
PreFlightCardStyle PreFlightRules::cardStyle(const ReleasePreFlightItem &item)
{
    PreFlightCardStyle style;
    // There is no default case, so a compiler that checks enum switches can point here when a
    // status is added.
    switch (item.status) {
    case ReleasePreFlightStatus::blocker:
        style.variant = QStringLiteral("callout");
        style.tint = StudioColor::red;
        style.consequenceHeading = QStringLiteral("Distribution Blocker");
        style.consequenceColor = StudioColor::red;
        style.prominentStepButton = true;
        style.explanationColor = StudioColor::primary;
        break;
    case ReleasePreFlightStatus::warning:
        style.variant = QStringLiteral("callout");
        style.tint = StudioColor::orange;
        style.consequenceHeading = QStringLiteral("Gatekeeper & Distribution Impact");
        style.consequenceColor = StudioColor::orange;
        style.prominentStepButton = true;
        style.explanationColor = StudioColor::primary;
        break;
    case ReleasePreFlightStatus::ready:
    case ReleasePreFlightStatus::skipped:
        // Ready and skipped items set neither tint, prominence nor explanation colour; those keep
        // the defaults of PreFlightCardStyle.
        style.variant = QStringLiteral("secondary");
        style.consequenceHeading = QStringLiteral("Notice");
        style.consequenceColor = StudioColor::secondary;
        break;
    }
    // Ready is tested before the item's own action, so a ready item reads "Review" even when it
    // carries an action text. For the other statuses the action wins, and the step decides only
    // when the action is empty.
    if (item.status == ReleasePreFlightStatus::ready) {
        style.stepButtonLabel = QStringLiteral("Review");
    } else if (!item.action.isEmpty()) {
        style.stepButtonLabel = item.action;
    } else {
        switch (item.step) {
        case StudioStep::codeSigning:
            style.stepButtonLabel = QStringLiteral("Resolve in Signing");
            break;
        case StudioStep::sparkle:
            style.stepButtonLabel = QStringLiteral("Review Updates");
            break;
        case StudioStep::githubRelease:
            style.stepButtonLabel = QStringLiteral("Review Distribution");
            break;
        default:
            style.stepButtonLabel = QStringLiteral("Configure");
            break;
        }
    }
    return style;
}

// Needs both a recommended build and a caller able to apply it; either one missing gives no label.
// card() passes that absence on as an empty string.
std::optional<QString> PreFlightRules::autoFixLabel(const ReleasePreFlightItem &item, bool hasAutoFixAction)
{
    if (!item.recommendedBuild || !hasAutoFixAction)
        return std::nullopt;
    return preFlightText("Auto-Fix (Build %1)").arg(*item.recommendedBuild);
}

// Cancel comes first, then one branch adds the rest by the worst kind of item present. Exactly one
// button is the default in every branch: the fix, the main button or the ship button.
PreFlightFooter PreFlightRules::releaseFooter(const ReleasePreFlightCheck &check, const QString &websiteRepoPath)
{
    PreFlightFooter footer;
    // Button values are given by position: kind, label, step, default flag, symbol, control.
    // Buttons not built from an item, such as this one, pass 0 as their step.
    footer.buttons.append({QStringLiteral("cancel"), preFlightText("Cancel"), 0, false, {}});
    const QList<ReleasePreFlightItem> blockers = check.blockers();
    const QList<ReleasePreFlightItem> warnings = check.warnings();
    const QList<ReleasePreFlightItem> skipped = check.skippedItems();
    // Without a website folder the main button offers a local DMG in place of a release. It is
    // built up front because the warning and skipped branches share it.
    const PreFlightButton mainButton {QStringLiteral("main"),
        websiteRepoPath.isEmpty() ? preFlightText("Build Local DMG") : preFlightText("Ship Release"), 0, true, {}};
    // The main button is left out here, so a blocked release offers only Cancel and the way to the
    // first blocker.
    if (!blockers.isEmpty()) {
        footer.hintSymbol = QStringLiteral("info.circle.fill");
        footer.hintColor = StudioColor::red;
        footer.hintText = preFlightText("Resolve all blockers above to build and ship this release.");
        const ReleasePreFlightItem &first = blockers.first();
        // The empty symbol has to be written out, because the control that follows it is matched
        // by position.
        footer.buttons.append({QStringLiteral("fix"), fixLabel(first), rawValue(first.step), true, {}, first.control});
    } else if (!warnings.isEmpty()) {
        footer.hintSymbol = QStringLiteral("info.circle.fill");
        footer.hintColor = StudioColor::orange;
        footer.hintText = preFlightText("Review the notice above before shipping.");
        const ReleasePreFlightItem &first = warnings.first();
        // Not the default, since the main button appended next is: warnings and skipped steps
        // don't stop a release.
        footer.buttons.append(
            {QStringLiteral("configure"), configureLabel(first), rawValue(first.step), false, {}, first.control});
        footer.buttons.append(mainButton);
    } else if (!skipped.isEmpty()) {
        footer.hintSymbol = QStringLiteral("info.circle.fill");
        footer.hintColor = StudioColor::secondary;
        footer.hintText = preFlightText("Skipped steps are optional. DMG will be built and signed locally.");
        const ReleasePreFlightItem &first = skipped.first();
        footer.buttons.append(
            {QStringLiteral("configure"), configureLabel(first), rawValue(first.step), false, {}, first.control});
        footer.buttons.append(mainButton);
    } else {
        footer.hintSymbol = QStringLiteral("checkmark.seal.fill");
        footer.hintColor = StudioColor::green;
        footer.hintText = preFlightText("All release steps configured and ready.");
        footer.buttons.append(
            {QStringLiteral("ship"), preFlightText("Ship Release"), 0, true, QStringLiteral("paperplane.fill")});
    }
    return footer;
}

PreFlightHeader PreFlightRules::releaseHeader(
    const ReleasePreFlightCheck &check, bool isChecking, const QString &appName)
{
    PreFlightHeader header;
    // Must come before the badge call, which picks tint and symbol from this flag.
    header.hasBlocker = check.hasBlockers();
    setPreFlightBadge(header, QStringLiteral("paperplane.fill"));
    // Checking takes precedence over the title only. The blocker flag and badge set above still
    // follow the check as passed, so a blocker already found shows its danger badge under
    // "Checking Release".
    if (isChecking) {
        header.title = preFlightText("Checking Release");
        header.subtitle = preFlightText("Wait while Vellport checks your release settings.");
    } else if (header.hasBlocker) {
        const qsizetype count = check.blockers().size();
        header.title = preFlightText("Cannot Ship Release Yet");
        // The first arg() fills %1 and the second %2: a count of 1 gives "1 blocking issue", 3
        // gives "3 blocking issues".
        header.subtitle
            = preFlightText("Vellport identified %1 blocking issue%2 that will prevent this release from completing.")
                  .arg(count)
                  .arg(pluralSuffix(count));
    } else {
        header.title = preFlightText("Pre-Flight Release Check");
        // All three values go into one arg() call, which replaces the markers in a single pass.
        // With chained calls, an app name containing "%2" would have the version put inside it.
        // The build becomes a string first because this form of arg() takes strings.
        header.subtitle = withAppName(preFlightText("Review the release plan for %1 v%2 (Build %3).")
                                          .arg(appName, check.targetVersion, QString::number(check.targetBuild)),
            appName);
    }
    return header;
}

// The ready pill is present even at zero; each other pill appears only when its count is above
// zero. With 3 ready items out of 5 and 2 warnings, the result is "3 of 5 Steps Ready" and "2
// Warnings".
QList<PreFlightPill> PreFlightRules::releasePills(const ReleasePreFlightCheck &check)
{
    QList<PreFlightPill> pills;
    pills.append(
        {QStringLiteral("ready"), preFlightText("%1 of %2 Steps Ready").arg(check.readyCount()).arg(check.items.size()),
            StudioColor::green, QStringLiteral("semibold")});
    if (const qsizetype count = check.blockers().size(); count > 0) {
        pills.append({QStringLiteral("blockers"), preFlightText("%1 Blocker%2").arg(count).arg(pluralSuffix(count)),
            StudioColor::red, QStringLiteral("bold")});
    }
    if (const qsizetype count = check.warnings().size(); count > 0) {
        pills.append({QStringLiteral("warnings"), preFlightText("%1 Warning%2").arg(count).arg(pluralSuffix(count)),
            StudioColor::orange, QStringLiteral("semibold")});
    }
    if (const qsizetype count = check.skippedItems().size(); count > 0) {
        pills.append({QStringLiteral("skipped"), preFlightText("%1 Skipped").arg(count), StudioColor::secondary,
            QStringLiteral("medium")});
    }
    return pills;
}

// Takes the check's sorted order and, while checking, drops the code signing items without
// disturbing the order of the rest. Only the list is filtered: releaseHeader() and releasePills()
// read the whole check, so their counts still include a hidden item.
QList<ReleasePreFlightItem> PreFlightRules::listedItems(const ReleasePreFlightCheck &check, bool isChecking)
{
    QList<ReleasePreFlightItem> items = check.sortedItems();
    if (isChecking)
        items.removeIf([](const ReleasePreFlightItem &item) { return item.step == StudioStep::codeSigning; });
    return items;
}

// Tells whether local website work would stay behind when the release publishes. The first test
// rules out the cases with nothing to say: still checking, publishing skipped, no commit and push,
// no status read, or a status that has a blocker. A true result therefore guarantees that status
// holds a value, which websiteNotice() relies on.
bool PreFlightRules::websiteNoticeShown(bool isChecking, bool websitePublishingSkipped, bool gitCommitAndPush,
    const std::optional<WebsiteRepositoryStatus> &status)
{
    if (isChecking || websitePublishingSkipped || !gitCommitAndPush || !status || status->blocker)
        return false;
    // One changed file or one excluded commit is enough. An unknown commit count is treated as
    // none, so the notice then depends on changed files alone.
    return status->changedFileCount > 0 || (status->excludedCommitCount && *status->excludedCommitCount >= 1);
}

QString PreFlightRules::websiteNoticeText(const QString &publishingBranch)
{
    return preFlightText("This release will publish website content from origin/%1. Your local website edits and "
                         "unpublished commits will stay on your computer.")
        .arg(publishingBranch);
}

// The two kinds take their details from different places: a working copy is described by the
// branch and commit read from disk, a snapshot by those stored in the selection. Without a source
// the result is empty even if a snapshot is selected, and sourceAbsentText() supplies the wording.
QString PreFlightRules::sourceSentence(
    const std::optional<AppSourceStatus> &source, const AppSourceSelection &selection)
{
    if (!source)
        return {};
    if (selection.kind == AppSourceSelection::Kind::workingCopy)
        return preFlightText("Builds the files currently on disk on %1 at %2.").arg(source->branch, source->commit);
    // Shortens the selected commit to 7 characters: "0123456789ab" shows as "0123456". A shorter
    // value is shown whole.
    return preFlightText("Builds a clean snapshot of %1 at %2.").arg(selection.branch, selection.commit.left(7));
}

// Explains a missing source, most specific reason first. Once the source was read, a failure comes
// before a missing project, and with neither the project simply has no Git branch. Before that,
// failure and missingProject are ignored, and only isChecking separates "still looking" from "not
// read in time".
QString PreFlightRules::sourceAbsentText(
    bool isSourceRead, bool isChecking, const QString &missingProject, const QString &failure)
{
    if (isSourceRead && !failure.isEmpty()) {
        return preFlightText("The app’s Git branch could not be read. %1 Nothing is built until a review reads it.")
            .arg(failure);
    }
    if (isSourceRead && !missingProject.isEmpty()) {
        return preFlightText("Nothing exists at %1, so there is no app source to build. Move the project back or "
                             "relink the app.")
            .arg(missingProject);
    }
    if (isSourceRead)
        return preFlightText("No Git branch was detected. Xcode will build the current project files.");
    if (isChecking)
        return preFlightText("Checking the app’s Git branch…");
    return preFlightText("The app’s Git branch could not be read in time. Nothing is built until a review reads it.");
}

// Has to follow the same cases as sourceAbsentText(): primary for the texts that say nothing can
// be built, secondary for the two that don't.
QString PreFlightRules::sourceAbsentColor(
    bool isSourceRead, bool isChecking, const QString &missingProject, const QString &failure)
{
    // The conditional covers the whole right side. Once read, a failure or a missing project means
    // nothing is built; when not read, it is the end of checking that does. So unread and still
    // checking gives false, unread and no longer checking gives true.
    const bool nothingBuilt = isSourceRead ? !failure.isEmpty() || !missingProject.isEmpty() : !isChecking;
    return nothingBuilt ? StudioColor::primary : StudioColor::secondary;
}

// The title counts all changed paths while the list stops at the limit, and the remainder goes
// into moreText. If the limit were 20, 25 paths would give a title with 25, 20 shown paths and
// "and 5 more…".
PreFlightChangesList PreFlightRules::changesList(const QStringList &changedPaths)
{
    PreFlightChangesList list;
    // No changes leave the title, paths and extra text at their defaults, with no "0 app changes"
    // title.
    if (changedPaths.isEmpty())
        return list;
    list.title = preFlightText("Review %1 app changes").arg(changedPaths.size());
    // first() requires a length no greater than the list's, hence the minimum with its size.
    list.shownPaths = changedPaths.first(std::min(changedPaths.size(), shownChangedPathLimit));
    if (changedPaths.size() > shownChangedPathLimit)
        list.moreText = preFlightText("and %1 more\u2026").arg(changedPaths.size() - shownChangedPathLimit);
    return list;
}

QString PreFlightRules::sourceTint(const std::optional<AppSourceStatus> &source)
{
    // A source that wasn't read gets the same accent as one without local changes; orange needs a
    // source known to have them.
    return source && source->hasLocalChanges() ? StudioColor::orange : StudioColor::accent;
}

PreFlightHeader PreFlightRules::localTestHeader(const ReleasePreFlightCheck &check, const QString &appName)
{
    PreFlightHeader header;
    // Set ahead of the badge call, which depends on it, just as in releaseHeader(). There is no
    // checking state here, so the blocker flag alone picks the title.
    header.hasBlocker = check.hasBlockers();
    setPreFlightBadge(header, QStringLiteral("shippingbox.fill"));
    if (header.hasBlocker) {
        const qsizetype count = check.blockers().size();
        header.title = preFlightText("Cannot Build Test DMG Yet");
        header.subtitle = preFlightText("Vellport identified %1 blocking issue%2 that will prevent local compilation.")
                              .arg(count)
                              .arg(pluralSuffix(count));
    } else {
        header.title = preFlightText("Local Test DMG Check");
        header.subtitle = withAppName(preFlightText("Review local build configuration for %1 v%2 (Build %3).")
                                          .arg(appName, check.targetVersion, QString::number(check.targetBuild)),
            appName);
    }
    return header;
}

// Differs from releasePills() in more than wording: the ready count has no total, warnings are
// called notices and come before blockers, and skipped items get no entry.
QList<PreFlightPill> PreFlightRules::localTestCounts(const ReleasePreFlightCheck &check)
{
    QList<PreFlightPill> counts;
    counts.append({QStringLiteral("ready"), preFlightText("%1 Ready").arg(check.readyCount()), StudioColor::green,
        QStringLiteral("semibold")});
    if (const qsizetype count = check.warnings().size(); count > 0) {
        counts.append({QStringLiteral("warnings"), preFlightText("%1 Notice%2").arg(count).arg(pluralSuffix(count)),
            StudioColor::orange, QStringLiteral("semibold")});
    }
    if (const qsizetype count = check.blockers().size(); count > 0) {
        counts.append({QStringLiteral("blockers"), preFlightText("%1 Blocker%2").arg(count).arg(pluralSuffix(count)),
            StudioColor::red, QStringLiteral("semibold")});
    }
    return counts;
}

// The test sheet has a single main action. With a blocker it leads to the first blocker's step, so
// the build button appears only once no blocker is left; warnings don't hold it back.
PreFlightButton PreFlightRules::localTestPrimary(const ReleasePreFlightCheck &check)
{
    const QList<ReleasePreFlightItem> blockers = check.blockers();
    if (!blockers.isEmpty())
        return {QStringLiteral("fix"), fixLabel(blockers.first()), rawValue(blockers.first().step), true, {}};
    return {QStringLiteral("buildTestDMG"), preFlightText("Build Test DMG"), 0, true, QStringLiteral("shippingbox")};
}

ReleasePreFlightCheck PreFlightRules::checkFromVariant(const QVariant &value)
{
    // A value of another type, including undefined from QML, becomes a default-constructed check,
    // so the sheet and footer functions still return all their keys.
    return value.canConvert<ReleasePreFlightCheck>() ? value.value<ReleasePreFlightCheck>() : ReleasePreFlightCheck {};
}

QVariantMap PreFlightRules::card(const QVariant &item, bool hasAutoFixAction)
{
    // Unlike a bad check, a bad item gives an empty map, so the caller finds none of the keys
    // below.
    if (!item.canConvert<ReleasePreFlightItem>())
        return {};
    const auto value = item.value<ReleasePreFlightItem>();
    const PreFlightCardStyle style = cardStyle(value);
    return {
        {QStringLiteral("variant"), style.variant},
        {QStringLiteral("tint"), style.tint},
        {QStringLiteral("consequenceHeading"), style.consequenceHeading},
        {QStringLiteral("consequenceColor"), style.consequenceColor},
        {QStringLiteral("stepButtonLabel"), style.stepButtonLabel},
        {QStringLiteral("prominentStepButton"), style.prominentStepButton},
        {QStringLiteral("explanationColor"), style.explanationColor},
        {QStringLiteral("autoFixLabel"), autoFixLabel(value, hasAutoFixAction).value_or(QString())},
    };
}

// Takes the check on its own rather than through releaseSheet(), so a caller must pass the same
// check to both for the footer to match the sheet.
QVariantMap PreFlightRules::footer(const QVariant &check, const QString &websiteRepoPath)
{
    const PreFlightFooter footer = releaseFooter(checkFromVariant(check), websiteRepoPath);
    QVariantList buttons;
    for (const PreFlightButton &button : footer.buttons)
        buttons.append(preFlightButtonValue(button));
    return {
        {QStringLiteral("hintSymbol"), footer.hintSymbol},
        {QStringLiteral("hintColor"), footer.hintColor},
        {QStringLiteral("hintText"), footer.hintText},
        {QStringLiteral("buttons"), buttons},
    };
}

QVariantMap PreFlightRules::releaseSheet(const QVariant &check, bool isChecking, const QString &appName)
{
    // Converted once and used for header, pills and items, so the three describe the same check.
    const ReleasePreFlightCheck value = checkFromVariant(check);
    QVariantMap sheet = preFlightHeaderValue(releaseHeader(value, isChecking, appName));
    sheet.insert(QStringLiteral("pills"), preFlightPillValues(releasePills(value)));
    sheet.insert(QStringLiteral("items"), preFlightItemValues(listedItems(value, isChecking)));
    return sheet;
}

QVariantMap PreFlightRules::websiteNotice(
    QObject *studioViewModel, const QString &profileID, bool isChecking, bool websitePublishingSkipped)
{
    const auto *studio = qobject_cast<StudioViewModel *>(studioViewModel);
    const QUuid id = QUuid::fromString(profileID);
    // fromString() gives a null id for malformed text, so a bad profile ID ends here like a
    // missing studio or store. The map then has only "shown"; the text, app name and folder keys
    // are absent.
    if (!studio || !studio->profileStore() || id.isNull())
        return {{QStringLiteral("shown"), false}};
    // These values stand when no profile has the id: with commit and push false,
    // websiteNoticeShown() returns false and the name and folder stay empty.
    bool gitCommitAndPush = false;
    QString appName;
    QString websiteRepoPath;
    std::optional<WebsiteRepositoryStatus> status;
    for (const ProjectProfile &profile : studio->profileStore()->profiles()) {
        if (profile.id == id) {
            gitCommitAndPush = profile.webDeploy.gitCommitAndPush;
            appName = profile.appName;
            // The folder the release publishes to, set or found, as every mark names it.
            websiteRepoPath = studio->shownWebsiteFolder(profile);
            status = studio->websiteStatus(profile);
        }
    }
    const bool shown = websiteNoticeShown(isChecking, websitePublishingSkipped, gitCommitAndPush, status);
    return {
        {QStringLiteral("shown"), shown},
        {QStringLiteral("text"), shown ? websiteNoticeText(status->publishingBranch) : QString()},
        {QStringLiteral("appName"), appName},
        {QStringLiteral("websiteRepoPath"), websiteRepoPath},
    };
}

QVariantMap PreFlightRules::sourceSummary(const QVariant &source, const QVariantMap &selection, bool isSourceRead,
    bool isChecking, const QString &missingProject, const QString &failure)
{
    std::optional<AppSourceStatus> status;
    // An undefined or null source means none was read, and status stays empty. A map lacking some
    // keys still counts as a source, with empty strings or an empty path list in their place.
    if (source.isValid() && !source.isNull()) {
        const QVariantMap map = source.toMap();
        // The four values are matched by position: branch, short commit, full commit, changed
        // paths. Three of them are strings, so a swapped pair would compile and show the wrong
        // text.
        status = AppSourceStatus {map.value(QStringLiteral("branch")).toString(),
            map.value(QStringLiteral("commit")).toString(), map.value(QStringLiteral("fullCommit")).toString(),
            map.value(QStringLiteral("changedPaths")).toStringList()};
    }
    // A selection that can't be read falls back to the working copy, so the sentence then
    // describes the files on disk.
    const AppSourceSelection chosen
        = StudioQmlValues::selectionFromVariant(selection).value_or(AppSourceSelection::workingCopy());
    const PreFlightChangesList changes = changesList(status ? status->changedPaths : QStringList());
    // The sentence and absentText depend on opposite conditions: with a source absentText is
    // empty, without one the sentence is. absentColor is worked out in both cases and matters only
    // beside an absentText.
    return {
        {QStringLiteral("sentence"), sourceSentence(status, chosen)},
        {QStringLiteral("absentText"),
            status ? QString() : sourceAbsentText(isSourceRead, isChecking, missingProject, failure)},
        {QStringLiteral("absentColor"), sourceAbsentColor(isSourceRead, isChecking, missingProject, failure)},
        {QStringLiteral("changesTitle"), changes.title},
        {QStringLiteral("shownPaths"), changes.shownPaths},
        {QStringLiteral("moreText"), changes.moreText},
        {QStringLiteral("tint"), sourceTint(status)},
    };
}

// The counts are stored under "counts", not "pills", and the main button comes along as "primary",
// where the release sheet leaves its buttons to footer(). The items are the full sorted list; code
// signing is not filtered out.
QVariantMap PreFlightRules::localTestSheet(const QVariant &check, const QString &appName)
{
    const ReleasePreFlightCheck value = checkFromVariant(check);
    QVariantMap sheet = preFlightHeaderValue(localTestHeader(value, appName));
    sheet.insert(QStringLiteral("counts"), preFlightPillValues(localTestCounts(value)));
    sheet.insert(QStringLiteral("items"), preFlightItemValues(value.sortedItems()));
    sheet.insert(QStringLiteral("primary"), preFlightButtonValue(localTestPrimary(value)));
    return sheet;
}

// An empty result has several causes: an object that isn't a ProfileStore, a malformed ID, an ID
// no profile has, or a profile whose name is empty. withAppName() lets the header sentences cope
// with any of them.
QString PreFlightRules::appNameOf(QObject *profileStore, const QString &profileID)
{
    const auto *store = qobject_cast<ProfileStore *>(profileStore);
    const QUuid id = QUuid::fromString(profileID);
    if (!store || id.isNull())
        return {};
    for (const ProjectProfile &profile : store->profiles()) {
        if (profile.id == id)
            return profile.appName;
    }
    return {};
}
