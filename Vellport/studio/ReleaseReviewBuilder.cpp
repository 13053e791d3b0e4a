/*
 * Turns the settings, folder facts and findings of a ReleaseReviewInput into the rows of a review,
 * for a full release or a local test disk image. The row functions are ladders of early returns,
 * so the order of their tests decides which problem a row names. Findings are optional: without
 * them a row says what is still to be checked. The update feed row and the website row share
 * writesIntoWebsiteFolder() and websitePathRefusal(), so that the feed row steps back where the
 * website row reports the cause. Row ids are fixed, which lets withAppSource() replace one row
 * later.
 */
#include "ReleaseReviewBuilder.h"

#include "NotaryVerdict.h"
#include "ReleaseNotesViewModel.h"
#include "pipeline/ReleaseFileNames.h"
#include "publishing/WebsiteRepositoryInspector.h"
#include "tools/SigningCertificate.h"
#include "updates/WebsiteFeedPaths.h"

namespace {

QString quoted(const QString &text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// Whether the rule refuses the app's name itself, whatever the website paths: Build Setup shows the name.
bool refusesAppName(const QString &appName)
{
    // A default WebDeployConfig takes the place of the app's website settings, so a refusal here
    // can come only from the name. Only a VellportError counts as a refusal; an exception of
    // another type goes on to the caller.
    try {
        requireWebsiteReleasePaths(WebDeployConfig(), appName);
    } catch (const VellportError &) {
        return true;
    }
    return false;
}

// The explanation of a signing row while the keychain's first listing runs.
QString stillListing(const QString &identity)
{
    return quoted(identity)
        + QStringLiteral(" is chosen, and Vellport is still listing your keychain's certificates. This review is "
                         "built again when the listing ends.");
}

// The count comes first and 1 alone takes the singular: "1 line", "0 lines", "3 lines".
QString plural(qint64 count, const QString &one, const QString &many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// Whether the release publishes to a website folder: the one set, when it exists, or the one found in the app's
// output folder.
bool writesIntoWebsiteFolder(const ReleaseReviewInput &input)
{
    // A found folder counts without a look at websiteFolderExists, which is asked only about the
    // path in the settings. A path that is set but doesn't exist gives false, and websiteCheck()
    // relies on that to report it.
    return input.foundWebsiteFolder.has_value()
        || (!input.profile.webDeploy.websiteRepoPath.isEmpty() && input.websiteFolderExists);
}

// Severity none leaves the switch and becomes ready, so a validation that has a title or message
// but no severity still gives a row that doesn't hold the release back.
ReleasePreFlightStatus statusOf(VersionValidation::Severity severity)
{
    switch (severity) {
    case VersionValidation::Severity::warning:
        return ReleasePreFlightStatus::warning;
    case VersionValidation::Severity::blocker:
        return ReleasePreFlightStatus::blocker;
    case VersionValidation::Severity::none:
        break;
    }
    return ReleasePreFlightStatus::ready;
}

} // namespace

ReleasePreFlightItem ReleaseReviewBuilder::item(qint64 id, StudioStep step, ReleasePreFlightStatus status,
    QString headline, QString explanation, std::optional<QString> consequence, std::optional<qint64> recommendedBuild)
{
    // The values are matched to the fields of ReleasePreFlightItem by position, so a field moved
    // or added in the middle of that struct shifts them. Number, title and icon come from the
    // step, which keeps rows of one step alike. The last two fields, control and action, keep
    // their empty defaults; a row that needs them sets them afterwards, as appSourceCheck() does.
    return {id, step, rawValue(step), shortTitle(step), symbolName(step), status, std::move(headline),
        std::move(explanation), std::move(consequence), recommendedBuild};
}

// The rows are appended in the order of the studio's work, from the scheme to the website, and
// that is the order `items` keeps; sortedItems() ranks them by status. The app source and time-out
// rows appear only when the findings hold something for them, so the number of rows varies between
// two reviews of the same app.
ReleasePreFlightCheck ReleaseReviewBuilder::releaseCheck(const ReleaseReviewInput &input)
{
    ReleasePreFlightCheck check;
    check.targetVersion = input.targetVersion;
    check.targetBuild = input.targetBuild;
    check.profileID = input.profile.id;
    check.items.append(schemeCheck(input));
    if (input.findings.source) {
        check.items.append(appSourceCheck(*input.findings.source));
        // The selection is taken over only from a source that was read. After a failed read the
        // check carries no app source, and the row added above is a blocker.
        if (!input.findings.source->failure)
            check.appSource = input.findings.source->selection;
    }
    check.items.append(signingCheck(input));
    check.items.append(notarizationCheck(input));
    // False asks for the file names of a full release; localTestCheck() passes true.
    check.items.append(outputNamesCheck(input, false));
    check.items.append(versionCheck(input));
    check.items.append(notesCheck(input));
    check.items.append(updatesCheck(input));
    check.items.append(gitHubCheck(input));
    check.items.append(websiteCheck(input));
    if (input.findings.timedOutIn)
        check.items.append(timeOutCheck(*input.findings.timedOutIn));
    return check;
}

// Rebuilds the app source row of a review that already stands and leaves its other rows alone. The
// row is found by its id and replaced where it is, so the order of the items stays. It expects a
// check that already has such a row, as releaseCheck() gives once a source was read, since no row
// is added here.
ReleasePreFlightCheck ReleaseReviewBuilder::withAppSource(
    ReleasePreFlightCheck check, const ReleaseReviewFindings::Source &source)
{
    for (ReleasePreFlightItem &shown : check.items) {
        if (shown.id == appSourceItem)
            shown = appSourceCheck(source);
    }
    // Row and selection change together. On a failure the earlier selection is cleared, or the
    // check would still name a source next to a row that says the source could not be read.
    check.appSource = source.failure ? std::nullopt : std::optional(source.selection);
    return check;
}

// Shares the scheme, file name, version and notes rows with a full release and replaces the
// others. Signing has a milder row of its own, and notarization and publishing are fixed skipped
// rows, so the user sees that they are left out on purpose. The check names no app source:
// `appSource` stays empty. An empty xcodeProblem means that Xcode can build.
ReleasePreFlightCheck ReleaseReviewBuilder::localTestCheck(
    const ReleaseReviewInput &input, const std::optional<QString> &xcodeProblem)
{
    ReleasePreFlightCheck check;
    check.targetVersion = input.targetVersion;
    check.targetBuild = input.targetBuild;
    check.profileID = input.profile.id;
    check.items.append(schemeCheck(input));
    check.items.append(xcodeCheck(xcodeProblem));
    check.items.append(localSigningCheck(input));
    check.items.append(item(notarizationItem, StudioStep::codeSigning, ReleasePreFlightStatus::skipped,
        QStringLiteral("Notarization bypassed"),
        QStringLiteral("A local test disk image is not sent to Apple's notary service.")));
    check.items.append(outputNamesCheck(input, true));
    check.items.append(versionCheck(input));
    check.items.append(notesCheck(input));
    check.items.append(item(publishingItem, StudioStep::githubRelease, ReleasePreFlightStatus::skipped,
        QStringLiteral("Publishing bypassed"),
        QStringLiteral("The test disk image stays on this Mac: no update feed, website or GitHub release is "
                       "touched.")));
    return check;
}

// The caller has already looked at Xcode; its sentence becomes the explanation of the blocker as
// it is.
ReleasePreFlightItem ReleaseReviewBuilder::xcodeCheck(const std::optional<QString> &problem)
{
    if (problem) {
        return item(xcodeItem, StudioStep::xcodeScheme, ReleasePreFlightStatus::blocker,
            QStringLiteral("Xcode can't build yet"), *problem,
            QStringLiteral("The app can't be archived until Xcode is set up."));
    }
    return item(xcodeItem, StudioStep::xcodeScheme, ReleasePreFlightStatus::ready, QStringLiteral("Xcode is ready"),
        QStringLiteral("The active developer folder belongs to a full Xcode installation."));
}

// Has no blocker among its outcomes: a test build goes on with whatever signature it can get. The
// two cases that need no certificate come first, because the keychain verdict says something only
// about a named identity.
ReleasePreFlightItem ReleaseReviewBuilder::localSigningCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::codeSigning;
    const QString &identity = input.profile.notarization.signingIdentity;
    if (identity.isEmpty()) {
        return item(signingItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Signing picked automatically"),
            QStringLiteral("The test build signs with the first identity in your keychain."));
    }
    // A single hyphen is codesign's own notation for signing ad hoc, without a certificate.
    if (identity == QLatin1String("-")) {
        return item(signingItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Ad hoc signing"),
            QStringLiteral("The test build is signed for this Mac."));
    }
    switch (input.signingIdentityKeychain) {
    case KeychainVerdict::checking:
        return item(signingItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Checking Keychain for the signing identity"), stillListing(identity));
    case KeychainVerdict::lacks:
        // codesign refuses it, and the test build keeps the signature the archive gave it.
        return item(signingItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Signing identity not in Keychain"),
            quoted(identity) + QStringLiteral(" is chosen, but your keychain no longer holds it."),
            QStringLiteral("The test build keeps the signature Xcode's archive gave it."));
    // An identity the keychain holds leaves the switch for the ready row below, which shows its
    // name as the explanation.
    case KeychainVerdict::holds:
        break;
    }
    return item(signingItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Signing identity chosen"), identity);
}

// Goes from the missing link to the missing file to the doubtful scheme, so the row names the
// first thing to put right. The path is read further down only because the first test has returned
// when there is none.
ReleasePreFlightItem ReleaseReviewBuilder::schemeCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::xcodeScheme;
    if (!input.projectPath) {
        return item(schemeItem, step, ReleasePreFlightStatus::blocker, QStringLiteral("No Xcode project linked"),
            QStringLiteral("Link this app to its Xcode project or workspace before shipping."),
            QStringLiteral("Nothing can be archived without the project."));
    }
    if (!input.projectExists) {
        return item(schemeItem, step, ReleasePreFlightStatus::blocker, QStringLiteral("Xcode project not found"),
            QStringLiteral("Nothing exists at ") + *input.projectPath
                + QStringLiteral(". Relink the app to its project before shipping."),
            QStringLiteral("Nothing can be archived without the project."));
    }
    // An empty list says nothing against the chosen scheme, so it raises no warning. With the
    // schemes Notes and NotesTests listed, a chosen "Editor" warns and "Notes" passes. It stays a
    // warning, so the release can still be tried.
    if (!input.availableSchemes.isEmpty() && !input.availableSchemes.contains(input.scheme)) {
        return item(schemeItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Scheme ") + quoted(input.scheme) + QStringLiteral(" is not in the project"),
            QStringLiteral("The project lists ") + input.availableSchemes.join(QStringLiteral(", "))
                + QStringLiteral(". Choose the scheme to archive in Build Setup."),
            QStringLiteral("The archive fails when Xcode has no scheme of that name."));
    }
    return item(schemeItem, step, ReleasePreFlightStatus::ready,
        QStringLiteral("Archiving scheme ") + quoted(input.scheme),
        QStringLiteral("Xcode builds the Release configuration of this scheme."));
}

// Tells four situations apart: the source could not be read, there is no repository, a commit was
// chosen, or the working copy is built. The failure has to be tested first, because a missing
// status further down is read as a missing repository, which would turn a failed read into a ready
// row.
ReleasePreFlightItem ReleaseReviewBuilder::appSourceCheck(const ReleaseReviewFindings::Source &source)
{
    const StudioStep step = StudioStep::xcodeScheme;
    if (source.failure) {
        // Its own row, not the scheme's: it leads to the build source card's button that reads the source again.
        ReleasePreFlightItem unread
            = item(appSourceItem, step, ReleasePreFlightStatus::blocker, QStringLiteral("App source could not be read"),
                QStringLiteral("Vellport could not read which branch and changes the app’s Git repository holds. ")
                    + *source.failure,
                QStringLiteral("Vellport builds only a source its review has shown. Read it again in Build Setup and "
                               "ship once Git answers."));
        // item() filled in the title and icon of the scheme step and left control and action
        // empty. They are set here so that two rows of the same step can be told apart and the
        // button leads to one control instead of the step as a whole.
        unread.stepTitle = appSourceTitle;
        unread.icon = QStringLiteral("arrow.triangle.branch");
        unread.control = appSourceReadAgainControl;
        unread.action = QStringLiteral("Open Build Source");
        return unread;
    }
    if (!source.status) {
        return item(appSourceItem, step, ReleasePreFlightStatus::ready,
            QStringLiteral("Building the current project files"),
            QStringLiteral("No Git repository was found for this app, so Xcode builds the files on disk."));
    }
    const AppSourceStatus &status = *source.status;
    // Tested before the local changes, because a snapshot of a commit doesn't contain them: a
    // working copy with three edited files still gives a ready row here. The commit is shown by
    // its first seven characters, so 0123456789ab reads as 0123456.
    if (source.selection.kind == AppSourceSelection::Kind::committed) {
        return item(appSourceItem, step, ReleasePreFlightStatus::ready,
            QStringLiteral("Building a clean snapshot of ") + source.selection.branch,
            QStringLiteral("Commit ") + source.selection.commit.left(7)
                + QStringLiteral(" is checked out on its own; uncommitted app changes are left out."));
    }
    // The headline counts the files, as in "Building 1 uncommitted change" or "Building 3
    // uncommitted changes". It is a warning and no blocker, since shipping the working copy may be
    // what the user wants.
    if (status.hasLocalChanges()) {
        return item(appSourceItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Building ")
                + plural(status.changedFileCount(), QStringLiteral("uncommitted change"),
                    QStringLiteral("uncommitted changes")),
            QStringLiteral("The working copy on ") + status.branch
                + QStringLiteral(" has local changes that become part of this release."),
            QStringLiteral("The shipped build matches no commit. Choose a committed branch to build a clean "
                           "snapshot."));
    }
    return item(appSourceItem, step, ReleasePreFlightStatus::ready,
        QStringLiteral("Building ") + status.branch + QStringLiteral(" at ") + status.commit,
        QStringLiteral("The working copy has no uncommitted changes."));
}

// Ends in ready for one case alone, a Developer ID certificate that the keychain holds; the other
// outcomes are warnings. None is a blocker, so signing by itself doesn't stop a release. Empty and
// ad hoc are settled first, because neither names a certificate that could be looked up.
ReleasePreFlightItem ReleaseReviewBuilder::signingCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::codeSigning;
    const QString &identity = input.profile.notarization.signingIdentity;
    if (identity.isEmpty()) {
        return item(signingItem, step, ReleasePreFlightStatus::warning, QStringLiteral("No signing certificate chosen"),
            QStringLiteral("The release signs with the first Developer ID certificate in your keychain, or a "
                           "development identity when there is none."),
            QStringLiteral("Without a Developer ID Application certificate the app can't be notarized, and "
                           "Gatekeeper blocks it on other Macs."));
    }
    if (identity == QLatin1String("-")) {
        return item(signingItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Ad hoc signing"),
            QStringLiteral("The app is signed without a certificate, for testing on this Mac."),
            QStringLiteral("Gatekeeper blocks ad hoc signed apps on other Macs."));
    }
    // The certificate kind is looked for anywhere in the identity's text. notarizationCheck() uses
    // the same test, so the two rows agree on whether the app can be notarized. The keychain
    // verdict matters only inside this branch: an identity of another kind gets the development
    // warning below, whether or not the keychain holds it.
    if (identity.contains(kDeveloperIDApplication)) {
        switch (input.signingIdentityKeychain) {
        case KeychainVerdict::checking:
            return item(signingItem, step, ReleasePreFlightStatus::warning, keychainCheckingHeadline,
                stillListing(identity));
        case KeychainVerdict::lacks:
            // codesign's refusal is only a warning in the run, which then goes on with the signature the archive
            // has (whatever the project's own signing gave it).
            return item(signingItem, step, ReleasePreFlightStatus::warning, certificateMissingHeadline,
                quoted(identity)
                    + QStringLiteral(" is chosen, but your keychain no longer holds it. Import it again or choose "
                                     "another certificate in Signing & Notarization."),
                QStringLiteral(
                    "The app keeps the signature Xcode's archive gave it, which Apple's notary service refuses."));
        case KeychainVerdict::holds:
            break;
        }
        return item(
            signingItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Signing with Developer ID"), identity);
    }
    return item(signingItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Development signing"),
        quoted(identity) + QStringLiteral(" signs builds for your own devices."),
        QStringLiteral("Other Macs refuse to open the app. Choose a Developer ID Application certificate to "
                       "distribute it."));
}

// Two facts decide first: whether notarization is on and whether the identity is a Developer ID.
// Off with a Developer ID warns, off without one is skipped, and on without one warns. Only when
// both hold is the state of the stored credentials looked at.
ReleasePreFlightItem ReleaseReviewBuilder::notarizationCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::codeSigning;
    const NotarizationConfig &notarization = input.profile.notarization;
    const bool developerID = notarization.signingIdentity.contains(kDeveloperIDApplication);
    // An empty name means the default profile. The resolved name goes both into the reading of the
    // notary check and into the sentences below, so the row speaks of the same keychain entry that
    // the check is read for.
    const QString keychainProfile
        = notarization.keychainProfileName.isEmpty() ? kDefaultKeychainProfileName : notarization.keychainProfileName;
    if (!notarization.enabled) {
        if (developerID) {
            return item(notarizationItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Notarization is off"),
                QStringLiteral("The app is signed with Developer ID but is not sent to Apple's notary service."),
                QStringLiteral("Gatekeeper warns users that Apple could not check the app for malicious "
                               "software."));
        }
        // Skipped and not a warning: without a Developer ID there is nothing to send to Apple, and
        // signingCheck() already warns about the identity.
        return item(notarizationItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("Notarization skipped"),
            QStringLiteral("Notarization needs a Developer ID Application certificate."));
    }
    if (!developerID) {
        return item(notarizationItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Notarization needs a Developer ID certificate"),
            QStringLiteral("Apple notarizes only apps signed with a Developer ID Application certificate."),
            QStringLiteral("The notarization stage fails with the chosen identity."));
    }
    // The same reading of the check as every mark of the app.
    const NotaryVerdict notary = NotaryVerdict::of(input.notary, keychainProfile);
    // Shared by the refused and failed cases, where the remedy is the same. Missing credentials
    // have a text of their own, because there is nothing stored yet to store again.
    const QString consequence
        = QStringLiteral("Notarization fails. Store the app-specific password again in Signing & Notarization.");
    // Refused, missing and failed credentials block, since notarization would fail with them. An
    // unreachable service only warns, as the connection may be back when the release gets to that
    // stage. Unchecked and still checking leave the switch for the warning at the end, so a review
    // shown before the answer arrives doesn't claim success.
    switch (notary.kind) {
    case NotaryVerdict::Kind::verified:
        return item(notarizationItem, step, ReleasePreFlightStatus::ready,
            QStringLiteral("Apple Notary credentials verified"), notary.message);
    case NotaryVerdict::Kind::refused:
        return item(notarizationItem, step, ReleasePreFlightStatus::blocker,
            QStringLiteral("Apple rejected the notary credentials"),
            QStringLiteral("The Apple ID or app-specific password stored in ") + quoted(keychainProfile)
                + QStringLiteral(" is not accepted."),
            consequence);
    case NotaryVerdict::Kind::notSetUp:
        return item(notarizationItem, step, ReleasePreFlightStatus::blocker,
            QStringLiteral("Notary credentials not found"),
            QStringLiteral("The keychain holds no notary credentials named ") + quoted(keychainProfile)
                + QLatin1Char('.'),
            QStringLiteral("Notarization fails. Add your Apple ID, Team ID and an app-specific password in Signing & "
                           "Notarization."));
    case NotaryVerdict::Kind::unreachable:
        return item(notarizationItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Apple's notary service could not be reached"), notary.message.trimmed(),
            QStringLiteral("Notarization fails if the connection is still down when the release gets there."));
    case NotaryVerdict::Kind::failed:
        return item(notarizationItem, step, ReleasePreFlightStatus::blocker,
            QStringLiteral("Apple Notary credentials failed"), notary.message.trimmed(), consequence);
    case NotaryVerdict::Kind::unchecked:
    case NotaryVerdict::Kind::checking:
        break;
    }
    return item(notarizationItem, step, ReleasePreFlightStatus::warning,
        QStringLiteral("Apple Notary credentials not verified"),
        QStringLiteral("The keychain profile ") + quoted(keychainProfile)
            + QStringLiteral(" is checked with Apple when you review the release."),
        QStringLiteral("If the credentials are wrong, the release stops at notarization."));
}

// Reports a missing picture before an unreadable one, as a file that isn't there can't be read
// either. Both flags are tested without a look at the background type, so the input must hold true
// for them when the design uses no picture of its own; otherwise the ready row can't be reached.
ReleasePreFlightItem ReleaseReviewBuilder::diskImageCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::dmgPresentation;
    const DMGDesignConfig &design = input.profile.dmgDesign;
    if (!input.customBackgroundExists) {
        return item(diskImageItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("DMG background picture not found"),
            quoted(design.backgroundPath.value_or(QString()))
                + QStringLiteral(" doesn't exist. Choose the picture again in the DMG step."),
            QStringLiteral("The installer window won't show the artwork you designed."));
    }
    if (!input.customBackgroundReadable) {
        return item(diskImageItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("DMG background picture can't be read"),
            quoted(design.backgroundPath.value_or(QString()))
                + QStringLiteral(" can't be read as a picture. Choose a PNG, JPEG, or TIFF image in the DMG step."),
            QStringLiteral("The installer window won't show the artwork you designed."));
    }
    // A volume without a name of its own is called after the app.
    const QString volume = design.volumeName.isEmpty() ? input.profile.appName : design.volumeName;
    // A type that is neither custom nor plain reads as the default artwork, so a new background
    // type would need a wording here.
    const QString artwork = design.resolvedBackgroundType() == DMGBackgroundType::custom
        ? QStringLiteral("your own background")
        : design.resolvedBackgroundType() == DMGBackgroundType::plain ? QStringLiteral("a plain background")
                                                                      : QStringLiteral("the default artwork");
    // The four texts go into one arg() call, which fills the places in a single pass, so a percent
    // sign followed by a digit in an inserted text isn't replaced in turn. A window of 660 by 400
    // with the plain background and the format UDZO reads "A 660 × 400 installer window with a
    // plain background, compressed as UDZO."
    return item(diskImageItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Disk image ") + quoted(volume),
        QStringLiteral("A %1 × %2 installer window with %3, compressed as %4.")
            .arg(QString::number(design.windowWidth), QString::number(design.windowHeight), artwork,
                design.compressionFormat));
}

// Gives exactly one row under the disk image's id: the blocker for a name the files can't carry,
// or else the result of diskImageCheck(). A refused name hides a finding about the background,
// which shows once the name is accepted. The rule for the names differs by the kind of run, so the
// flag is handed on to it.
ReleasePreFlightItem ReleaseReviewBuilder::outputNamesCheck(const ReleaseReviewInput &input, bool localTestBuild)
{
    try {
        requireRunOutputNames(input.profile.appName, localTestBuild);
    } catch (const VellportError &error) {
        // The name is shown with the build's scheme.
        return item(diskImageItem, StudioStep::xcodeScheme, ReleasePreFlightStatus::blocker,
            QStringLiteral("App name too long for its files"), error.message(),
            QStringLiteral("Nothing can be built until the disk image and the notes can be named."));
    }
    return diskImageCheck(input);
}

ReleasePreFlightItem ReleaseReviewBuilder::versionCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::releaseNotes;
    // Text made of spaces alone counts as no version. This comes before the verdict, so the row
    // asks for a version instead of judging an empty one.
    if (input.targetVersion.trimmed().isEmpty()) {
        return item(versionItem, step, ReleasePreFlightStatus::blocker, QStringLiteral("No version set"),
            QStringLiteral("Enter the version this release carries."),
            QStringLiteral("The update feed and the download page name every release by its version."));
    }
    // The verdict is taken as the input brings it and not worked out again. It has to belong to
    // the same version and build as the input's target, because the sentences below mix the two.
    const ReleaseVersionVerdict &verdict = input.versionVerdict;
    const VersionValidation &validation = verdict.validation;
    // For version 1.2.0 and build 7 this reads "Version 1.2.0 (build 7)". It is the headline of
    // the ready row and stands in for an issue that has no title.
    const QString numbers = QStringLiteral("Version ") + input.targetVersion + QStringLiteral(" (build ")
        + QString::number(input.targetBuild) + QLatin1Char(')');
    if (validation.hasIssue()) {
        std::optional<QString> consequence;
        // Other kinds of issue get no consequence. For version 1.2.0 with GitHub releases off the
        // text is "Two releases would carry v1.2.0."; with them on, the part about GitHub's
        // release v1.2.0 is put in before the full stop.
        if (verdict.kind == ReleaseVersionVerdict::Kind::releasedBefore) {
            const QString tag = QStringLiteral("v") + input.targetVersion;
            consequence = QStringLiteral("Two releases would carry ") + tag
                + (input.profile.githubRelease.enabled ? QStringLiteral(", and GitHub's release ") + tag
                            + QStringLiteral(" would get this build's disk image in place of the one there")
                                                       : QString())
                + QLatin1Char('.');
        }
        // The severity decides between warning and blocker, and the recommended build travels with
        // the row so that a view can offer it.
        return item(versionItem, step, statusOf(validation.severity), validation.title.value_or(numbers),
            validation.message.value_or(QString()), consequence, validation.recommendedBuild);
    }
    return item(versionItem, step, ReleasePreFlightStatus::ready, numbers,
        ReleaseVersionVerdict::recordedReleases(input.profile).isEmpty()
            ? QStringLiteral("No release is recorded for this app yet.")
            : QStringLiteral("Newer than every release recorded for this app."));
}

ReleasePreFlightItem ReleaseReviewBuilder::notesCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::releaseNotes;
    const QString notes = input.releaseNotesText.trimmed();
    // Both sides are trimmed, because the untouched template ends in line breaks: "# What's New"
    // and nothing else counts as empty, just like a blank text. One word below the heading is
    // enough to leave this case.
    if (notes.isEmpty() || notes == ReleaseNotesViewModel::initialNotes.trimmed()) {
        return item(notesItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Release notes are empty"),
            QStringLiteral("Write what changed in this version, or draft the notes from the git history."),
            QStringLiteral("Users see an empty What's New section when they update."));
    }
    // Counts line breaks and adds one for the last line, which has none after it. A heading, a
    // blank line and one bullet hold two breaks and give "3 lines of Markdown.", so blank lines
    // count. Breaks at the end don't, as the text is trimmed.
    const qsizetype lines = notes.count(QLatin1Char('\n')) + 1;
    return item(notesItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Release notes ready"),
        plural(lines, QStringLiteral("line"), QStringLiteral("lines")) + QStringLiteral(" of Markdown."));
}

// The longest ladder, ordered by cause. First come the cases without a feed, then trouble with the
// website folder, then a wrong address, then what the feed's check found, and last what is still
// unknown. Moving a later test up would let the row report a symptom, such as a failed feed check,
// in place of the cause, or show one problem as two blockers.
ReleasePreFlightItem ReleaseReviewBuilder::updatesCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::sparkle;
    if (input.websitePublishingSkipped) {
        return item(updatesItem, step, ReleasePreFlightStatus::skipped,
            QStringLiteral("Update feed skipped for this release"),
            QStringLiteral("Website publishing is off for this release, so the update feed is left as it is."));
    }
    // A release publishes a feed into every website folder it publishes to, with a feed path of the app's or not.
    const ReleaseFeed &feed = input.feed;
    // Both halves are needed. An app without a feed path may still publish a feed through its
    // website folder, and that case is treated further down.
    if (input.profile.sparkle.appcastPath.isEmpty() && !feed.isPublished()) {
        return item(updatesItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("Sparkle updates not set up"),
            QStringLiteral("No update feed is configured for this app."),
            QStringLiteral("Installed copies are not told about this release."));
    }
    // The feed's check meets the same refusal, which the website row reports where it can be fixed.
    if (!input.websitePublishingSkipped && websitePathRefusal(input.profile, writesIntoWebsiteFolder(input))) {
        // When the release writes into no folder, websitePathRefusal() returns nothing and the
        // ladder goes on, so this row stands only for a name or path that was really refused.
        return item(updatesItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("Update feed not checked"),
            QStringLiteral("The feed is checked once the website repository accepts the release's files."));
    }
    // Nor can the feed be read from a website folder that is missing or no repository root: the website row says
    // so, and leads to where it is put right.
    const WebDeployConfig &web = input.profile.webDeploy;
    // Applies only when the release is to be pushed and a folder is set or found. With pushing
    // off, the files are just written into the folder, and whether it is the root of a repository
    // doesn't matter to this row.
    if (web.gitCommitAndPush && (!web.websiteRepoPath.isEmpty() || input.foundWebsiteFolder)
        && (!writesIntoWebsiteFolder(input) || !input.websiteFolderIsRepositoryRoot)) {
        // The explanation follows the half that failed: a folder that is there is not a repository
        // root, and otherwise the folder itself is missing.
        return item(updatesItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("Update feed not checked"),
            writesIntoWebsiteFolder(input)
                ? QStringLiteral("The feed is checked once the website folder is the root of a Git repository.")
                : QStringLiteral("The feed is checked once the website repository's folder is found."));
    }
    // A feed still on the placeholder address is not asked for (it would ask someone else's site, or nobody), nor
    // published: the row says where the site's address is set, leads there, and stands before the review has
    // checked anything. So does a feed published at another address than the one the app carries.
    const auto addressBlocker = [](const QString &headline, const QString &refusal, const QString &consequence) {
        // The row keeps the update feed's id but names the publishing step, since the site's
        // address is set there. Its number, title and icon follow that step too, so in a sorted
        // list it stands among the rows of that step. Both address refusals are built here and
        // lead to the same control.
        ReleasePreFlightItem blocker = item(
            updatesItem, StudioStep::githubRelease, ReleasePreFlightStatus::blocker, headline, refusal, consequence);
        blocker.control = liveSiteURLControl;
        return blocker;
    };
    if (const std::optional<QString> refusal = feed.refused(ReleaseFeed::Refusal::placeholderAddress)) {
        return addressBlocker(QStringLiteral("Update feed address not set"), *refusal,
            QStringLiteral("The release stops before building until the feed has your site's address."));
    }
    if (const std::optional<QString> refusal = feed.refused(ReleaseFeed::Refusal::differsFromApp)) {
        return addressBlocker(QStringLiteral("Update feed address differs"), *refusal,
            QStringLiteral("The release stops before building until the app and the website name one feed address."));
    }
    // Nor from a repository the website row blocks on, whose branch the feed's check could not read either.
    if (input.findings.feed && input.findings.feed->failure && input.findings.feed->failedAtWebsiteRepository
        && input.findings.website && input.findings.website->blocker) {
        // Needs a failure at the website repository and a blocker on the website row together. If
        // the website row has no blocker, the feed's failure falls through to the next test and
        // blocks there, so it isn't lost between the two rows.
        return item(updatesItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("Update feed not checked"),
            QStringLiteral("The feed is checked once the website repository's publishing branch can be read."));
    }
    // Reached for failures that the website row doesn't explain. The finding's own sentence is
    // shown as the explanation.
    if (input.findings.feed && input.findings.feed->failure) {
        return item(updatesItem, step, ReleasePreFlightStatus::blocker, QStringLiteral("Update feed check failed"),
            *input.findings.feed->failure,
            QStringLiteral("The release stops before building until the feed can be checked."));
    }
    // Without a next allowed build there is no lower limit and the test is passed over. With a
    // limit of 15, build 12 is refused and build 15 passes, since the limit itself may be used.
    if (input.findings.feed && input.findings.feed->nextAllowedBuild
        && input.targetBuild < *input.findings.feed->nextAllowedBuild) {
        const qint64 next = *input.findings.feed->nextAllowedBuild;
        // The limit is also handed over as the recommended build, so a view can offer 15 directly
        // and needn't read it out of the sentence.
        return item(updatesItem, step, ReleasePreFlightStatus::blocker,
            QStringLiteral("Build ") + QString::number(input.targetBuild) + QStringLiteral(" is already published"),
            QStringLiteral("Build ") + QString::number(input.targetBuild)
                + QStringLiteral(" has already been published or is too low. Use build ") + QString::number(next)
                + QStringLiteral(" or higher."),
            QStringLiteral("Installed copies ignore an update whose build is not higher than theirs."), next);
    }
    // Without a feed path of the app's own, nothing is read before the build: the row says where the feed goes.
    if (input.profile.sparkle.appcastPath.isEmpty()) {
        // An empty feed path gets this far only with a feed that counts as published, since the
        // early test above has returned for the others. The address may still be missing, and this
        // return is what allows the warning further down to read it.
        if (!feed.address) {
            return item(updatesItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("Update feed not checked"),
                QStringLiteral("The feed is published once the website configuration gives its public address."));
        }
        // Written into the folder without being committed or pushed, as the website row says: the feed is the
        // folder's until the user publishes it.
        if (!input.profile.webDeploy.gitCommitAndPush) {
            return item(updatesItem, step, ReleasePreFlightStatus::warning,
                QStringLiteral("Update feed written unchecked"),
                QStringLiteral(
                    "The release adds its item to the update feed in the website folder without checking the "
                    "build against it, and leaves it uncommitted: installed copies are told of the release "
                    "once you publish the folder. Set the Appcast XML Output Path in Sparkle Updates to check "
                    "it before building."),
                QStringLiteral("Installed copies ignore an update whose build is not higher than theirs."));
        }
        // toDisplayString() gives the address in a form meant for reading, without a password. The
        // row is a warning and not ready, because no build number has been compared yet: a build
        // that is too low would be published without notice.
        return item(updatesItem, step, ReleasePreFlightStatus::warning,
            QStringLiteral("Update feed published unchecked"),
            QStringLiteral("The release adds its item to the update feed at %1 without checking the build against it. "
                           "Set the Appcast XML Output Path in Sparkle Updates to check it before building.")
                .arg(feed.address->toDisplayString()),
            QStringLiteral("Installed copies ignore an update whose build is not higher than theirs."));
    }
    // Stands after the tests of the feed, so a refused address or build, which blocks, is shown
    // before the missing integration, which only warns.
    if (!input.isSparkleConfigured) {
        return item(updatesItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Sparkle is not integrated"),
            QStringLiteral("The update-signing key or the app's updater helper is missing. Run the 1-Click set-up "
                           "in Sparkle Updates."),
            QStringLiteral("Installed copies can't verify or install this update."));
    }
    // A check that failed or found the build too low has returned further up, so findings that are
    // still here mean the build passed.
    if (input.findings.feed) {
        return item(updatesItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Update feed checked"),
            QStringLiteral("Build ") + QString::number(input.targetBuild)
                + QStringLiteral(" is higher than every build on the publishing branch and the live feed."));
    }
    // No check has run yet. The row is ready for now and can turn into a blocker when the review
    // is built again with findings.
    return item(updatesItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Sparkle updates set up"),
        QStringLiteral("The build is checked against the published feed when you review the release."));
}

// Ends in skipped, warning or ready and has no blocker. The tests go from the setting to the
// repository's name to the command line tool, so the row names the first gap to close.
ReleasePreFlightItem ReleaseReviewBuilder::gitHubCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::githubRelease;
    const GitHubReleaseConfig &github = input.profile.githubRelease;
    if (!github.enabled) {
        return item(gitHubItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("GitHub release off"),
            QStringLiteral("This release is not mirrored to GitHub Releases."));
    }
    // None of these stops the release: its GitHub part fails on its own.
    // The run still asks gh for the release; its failure leaves the release needing attention.
    const QString endsNeedingAttention = QStringLiteral(
        " The rest of the release goes on, and the release ends needing attention: “GitHub publication failed”.");
    // The word passed in completes the sentence: "installed" gives "The GitHub release fails until
    // GitHub CLI is installed." followed by what happens to the rest of the release.
    const auto failsUntil = [&endsNeedingAttention](const QString &fix) {
        return QStringLiteral("The GitHub release fails until GitHub CLI is ") + fix + QLatin1Char('.')
            + endsNeedingAttention;
    };
    if (github.repoOwnerAndName.trimmed().isEmpty()) {
        return item(gitHubItem, step, ReleasePreFlightStatus::warning, QStringLiteral("GitHub repository missing"),
            QStringLiteral("Enter the owner/name of the repository to publish the release to."),
            QStringLiteral("Without a repository the GitHub release fails.") + endsNeedingAttention);
    }
    // A stopped, failed or interrupted release of this version already left it on GitHub.
    const std::optional<UnfinishedGitHubRelease> &left = input.profile.unfinishedGitHubRelease;
    // Filled only when the unfinished release has the very version now being shipped: one left
    // over from 1.1.0 adds nothing to a review of 1.2.0. The space in front makes it ready to
    // append, and also keeps the text from being empty when there is such a release, which the
    // test further down relies on.
    const QString alreadyThere
        = left && left->version == input.targetVersion ? QLatin1Char(' ') + left->sentence() : QString();
    if (input.findings.gitHub == GitHubReleaseEngine::Readiness::notInstalled) {
        return item(gitHubItem, step, ReleasePreFlightStatus::warning, QStringLiteral("GitHub CLI missing"),
            QStringLiteral("Install GitHub CLI (gh) to publish the release to ") + github.repoOwnerAndName
                + QLatin1Char('.') + alreadyThere,
            failsUntil(QStringLiteral("installed")));
    }
    if (input.findings.gitHub == GitHubReleaseEngine::Readiness::signedOut) {
        return item(gitHubItem, step, ReleasePreFlightStatus::warning, QStringLiteral("GitHub CLI not signed in"),
            QStringLiteral("Sign in to GitHub CLI (gh) to publish the release to ") + github.repoOwnerAndName
                + QLatin1Char('.') + alreadyThere,
            failsUntil(QStringLiteral("signed in")));
    }
    // The repository alone, or followed by ", as a draft" when the settings ask for one.
    const QString destination
        = github.repoOwnerAndName + (github.createDraft ? QStringLiteral(", as a draft") : QString());
    // A filled text proves that `left` holds a release, so it can be read here without another
    // test.
    if (!alreadyThere.isEmpty()) {
        // A release GitHub has keeps being public or a draft, whatever the settings ask of a new one.
        const bool known = left->holding != GitHubReleaseHolding::unknown;
        // When it is known what GitHub holds, the headline for 1.2.0 is "GitHub already has
        // v1.2.0" and the draft setting is left out. When it isn't known, the headline says "may
        // already have" and the destination keeps the draft wording, since a new release may still
        // be made.
        return item(gitHubItem, step, ReleasePreFlightStatus::ready,
            (known ? QStringLiteral("GitHub already has v") : QStringLiteral("GitHub may already have v"))
                + left->version,
            (known ? github.repoOwnerAndName : destination) + QLatin1Char('.') + alreadyThere
                + QStringLiteral(" This release ") + left->nextReleasePredicate());
    }
    return item(
        gitHubItem, step, ReleasePreFlightStatus::ready, QStringLiteral("Publishing to GitHub Releases"), destination);
}

// Works from the choice to skip, through the folder and its settings, to the state of the
// repository. The path and address rules are tested before the case without pushing, because the
// files are written into the folder either way. Findings come last, so the problems that need no
// check show up at once.
ReleasePreFlightItem ReleaseReviewBuilder::websiteCheck(const ReleaseReviewInput &input)
{
    const StudioStep step = StudioStep::githubRelease;
    const WebDeployConfig &web = input.profile.webDeploy;
    if (input.websitePublishingSkipped) {
        return item(websiteItem, step, ReleasePreFlightStatus::skipped,
            QStringLiteral("Website publishing skipped for this release"),
            QStringLiteral("The disk image is built and signed on this Mac; the website repository and the update "
                           "feed are left untouched."));
    }
    const std::optional<QString> &found = input.foundWebsiteFolder;
    if (web.websiteRepoPath.isEmpty() && !found) {
        // Publishing was set up: the folder is not found, not missing from the settings.
        if (input.websiteFolderLost) {
            // A warning where the case below is merely skipped: the user had a website and would
            // expect this release on it, while an app that was never linked to one loses nothing.
            return item(websiteItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Website folder not found"),
                websiteFolderLeftOutputFolder,
                QStringLiteral("The disk image is built on this Mac; the website and its update feed keep the "
                               "previous release."));
        }
        return item(websiteItem, step, ReleasePreFlightStatus::skipped, QStringLiteral("No website repository"),
            QStringLiteral("The disk image is built on this Mac. Link a website repository in Distribution to publish "
                           "releases."));
    }
    // A found folder would have made this true and an empty path has returned above, so what is
    // left is a path in the settings at which no folder exists. That is why the sentence can name
    // the path.
    if (!writesIntoWebsiteFolder(input)) {
        return item(websiteItem, step, ReleasePreFlightStatus::blocker, QStringLiteral("Website repository not found"),
            QStringLiteral("Nothing exists at ") + web.websiteRepoPath
                + QStringLiteral(". Choose its folder in Distribution, or create a new one."),
            QStringLiteral("The release can't be published to the website."));
    }
    // No folder is set, so the row names the one the release found and goes to.
    const QString where = found
        ? QStringLiteral("Website repository found in the app's output folder: ") + *found + QStringLiteral(". ")
        : QString();
    const QString notPublished = QStringLiteral(
        "The release can't be published until this is fixed, or until you skip website publishing for this release.");
    // Gives the blockers one headline and one consequence, with the found folder named in front.
    // The step is a parameter because a refused app name is put right in another step than the
    // rest.
    const auto notReady = [&](const QString &sentence, StudioStep at) {
        return item(websiteItem, at, ReleasePreFlightStatus::blocker, QStringLiteral("Website repository not ready"),
            where + sentence, notPublished);
    };
    // Git publishes only from the top of a working tree; the website card's inspection says the same.
    if (web.gitCommitAndPush && !input.websiteFolderIsRepositoryRoot)
        return notReady(WebsiteRepositoryInspector::notRepositoryRootSentence, step);
    // A name or setting the release's files can't be written under is refused before anything is built, whether
    // the files are pushed or only written into the folder. The row leads to the step that shows the value.
    if (const std::optional<QString> refusal = websitePathRefusal(input.profile, true))
        return notReady(*refusal, refusesAppName(input.profile.appName) ? StudioStep::xcodeScheme : step);
    // Asks the feed for one kind of refusal only. The other two kinds belong to updatesCheck(),
    // which shows them on its own row.
    if (const std::optional<QString> refusal = input.feed.refused(ReleaseFeed::Refusal::noPublicAddress))
        return notReady(*refusal, step);
    if (!web.gitCommitAndPush) {
        return item(websiteItem, step, ReleasePreFlightStatus::warning, QStringLiteral("Website publishing is off"),
            found ? where + QStringLiteral("The release files are written there but not committed or pushed.")
                  : QStringLiteral("The release files are not committed or pushed to the website repository."),
            QStringLiteral("The public site keeps offering the previous release."));
    }
    // Set or found, the release is published from a clone of the folder's publishing branch; a read made of another
    // found folder was made of an earlier setting.
    const std::optional<ReleaseReviewFindings::Website> &website = input.findings.website;
    // Without findings, or with findings about another found folder, the row only says that the
    // branch is still to be checked. Using such findings would show the branch or blocker of a
    // folder this release doesn't publish to.
    if (!website || (found && website->folder != *found)) {
        return item(websiteItem, step, ReleasePreFlightStatus::ready,
            found ? QStringLiteral("Website repository found") : QStringLiteral("Website repository linked"),
            where + QStringLiteral("The publishing branch is checked when you review the release."));
    }
    if (website->blocker)
        return notReady(*website->blocker, step);
    // A commit count that isn't known is taken as none. Two changed files and three commits give
    // 5, but only the difference between zero and more matters: it picks the sentence, and the row
    // is ready in both cases.
    const qint64 unpublished = website->changedFileCount + website->excludedCommitCount.value_or(0);
    return item(websiteItem, step, ReleasePreFlightStatus::ready,
        QStringLiteral("Publishing to origin/") + website->publishingBranch,
        where
            + (unpublished > 0 ? QStringLiteral("Local website edits and unpublished commits stay on this Mac.")
                               : QStringLiteral("The website repository is ready to publish.")));
}

// Turns the exception of the path rule into an optional sentence, so that callers can use it in a
// plain test. False for writesIntoFolder means there are no files to name, and nothing is checked.
// updatesCheck() works the flag out, while websiteCheck() passes true, having already returned for
// a release without a folder.
std::optional<QString> ReleaseReviewBuilder::websitePathRefusal(const ProjectProfile &profile, bool writesIntoFolder)
{
    if (!writesIntoFolder)
        return std::nullopt;
    try {
        requireWebsiteReleasePaths(profile.webDeploy, profile.appName);
    } catch (const VellportError &error) {
        return error.message();
    }
    return std::nullopt;
}

// Names what was left unchecked by the phase that ran out of time. The feed and notary phase leads
// to the Sparkle step, the other one to the publishing step. It is an extra row and a warning: the
// rows before it stay as the available findings made them.
ReleasePreFlightItem ReleaseReviewBuilder::timeOutCheck(ReleaseReviewFindings::Phase phase)
{
    const bool feedPhase = phase == ReleaseReviewFindings::Phase::feedAndNotary;
    return item(timeOutItem, feedPhase ? StudioStep::sparkle : StudioStep::githubRelease,
        ReleasePreFlightStatus::warning, QStringLiteral("Release check timed out"),
        QStringLiteral("Vellport could not finish checking ")
            + (feedPhase ? QStringLiteral("the update feed and Apple Notary credentials")
                         : QStringLiteral("the app source and website repository"))
            + QStringLiteral(" within 30 seconds."),
        QStringLiteral("The release checks the update feed and the build number again before it builds."));
}
