#pragma once

// Builds the items of a release review from what is known about an app: its settings, the studio's state and,
// once the review has checked them, the update feed, the notary credentials, the app source and the website
// repository. Pure: the same input always gives the same check.

#include "KeychainVerdict.h"
#include "NotaryTestState.h"
#include "ReleasePreFlightCheck.h"
#include "ReleaseVersionVerdict.h"
#include "profiles/ProjectProfile.h"
#include "publishing/GitHubReleaseEngine.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"
#include "updates/ReleaseFeed.h"

#include <QStringList>
#include <optional>

// What the review's checks found; each part is absent until its check has finished.
struct ReleaseReviewFindings
{
    struct Feed
    {
        // The sentence of a feed that could not be read or is invalid.
        std::optional<QString> failure;
        // The lowest build the published feeds allow.
        std::optional<qint64> nextAllowedBuild;
        // The failure came from the website repository (its publishing branch could not be read, or the folder
        // is none a feed can be read from), not from a feed.
        bool failedAtWebsiteRepository = false;
    };
    struct Source
    {
        std::optional<AppSourceStatus> status;
        AppSourceSelection selection = AppSourceSelection::workingCopy();
        // Why the source could not be read (git gave no answer, or the review's time ran out first); the status
        // and the selection then say nothing.
        std::optional<QString> failure = {};
    };
    // The website folder a release publishes from (set, or found in the app's output folder), as the review read it
    // and its publishing branch on the origin.
    struct Website
    {
        QString publishingBranch;
        std::optional<QString> blocker;
        qint64 changedFileCount = 0;
        std::optional<qint64> excludedCommitCount;
        // The folder it read; one read of a folder found before counts only while that folder is the one found.
        QString folder = {};
    };
    enum class Phase { feedAndNotary, sourceAndWebsite };

    std::optional<Feed> feed;
    std::optional<NotaryTestState> notary;
    std::optional<Source> source;
    std::optional<Website> website;
    // Whether the GitHub command-line tool can publish the app's GitHub release; asked only while it has one.
    std::optional<GitHubReleaseEngine::Readiness> gitHub;
    // The 30-second limit won while this phase ran.
    std::optional<Phase> timedOutIn;
};

struct ReleaseReviewInput
{
    ProjectProfile profile;
    // The project path with "~" expanded; absent when the app has none.
    std::optional<QString> projectPath;
    bool projectExists = false;
    QString scheme;
    QStringList availableSchemes;
    QString targetVersion;
    qint64 targetBuild = 0;
    QString releaseNotesText;
    // The verdict on the version and build (StudioViewModel::versionVerdict).
    ReleaseVersionVerdict versionVerdict;
    // The notary state of this app and identity, as last checked (the review's own check, when it made one).
    NotaryTestState notary;
    // What the keychain says of the chosen signing identity.
    KeychainVerdict signingIdentityKeychain = KeychainVerdict::holds;
    bool isSparkleConfigured = false;
    // The website folder set for the app exists.
    bool websiteFolderExists = false;
    // With none set, or the one set gone, the website folder the release finds in the app's output folder and
    // publishes to (SparkleAutoResolver::repositoryFolder); absent when the one set is there or none is found.
    std::optional<QString> foundWebsiteFolder;
    // The website folder the release writes into (the one set, or the one found) is the top of a git working tree,
    // which publishing with commit and push needs.
    bool websiteFolderIsRepositoryRoot = true;
    // None set, and the app's earlier releases were published from a website folder found in its output folder that
    // is there no more (StudioViewModel::websiteFolderLost).
    bool websiteFolderLost = false;
    // Whether the release publishes an update feed, into which website folder, at which address, and what refuses it
    // (SparkleAutoResolver::releaseFeed), as the run asks it.
    ReleaseFeed feed;
    // The custom disk-image background, when one is chosen: whether its file exists, and whether it reads as a
    // picture.
    bool customBackgroundExists = true;
    bool customBackgroundReadable = true;
    bool websitePublishingSkipped = false;
    ReleaseReviewFindings findings;
};

class ReleaseReviewBuilder
{
public:
    static constexpr qint64 schemeItem = 1;
    static constexpr qint64 appSourceItem = 2;
    static constexpr qint64 signingItem = 3;
    static constexpr qint64 notarizationItem = 4;
    static constexpr qint64 diskImageItem = 5;
    static constexpr qint64 versionItem = 6;
    static constexpr qint64 notesItem = 7;
    static constexpr qint64 updatesItem = 8;
    static constexpr qint64 gitHubItem = 9;
    static constexpr qint64 websiteItem = 10;
    static constexpr qint64 timeOutItem = 11;
    static constexpr qint64 xcodeItem = 12;
    static constexpr qint64 publishingItem = 13;

    // The Live Site URL field of the Distribution step's publishing details, where the feed's address is set: the
    // scroll identity of the Distribute stage's first coach mark, which it bears.
    static inline const QString liveSiteURLControl = QStringLiteral("guide-action-6-1");

    // The build source card's button that reads the app's source again (Build Setup), where the review's row of a
    // source git gave no answer about leads; the row's own title.
    static inline const QString appSourceReadAgainControl = QStringLiteral("buildSourceReadAgain");
    static inline const QString appSourceTitle = QStringLiteral("App Source");

    // The signing row's headlines while the chosen certificate is looked for, and once it is known to be
    // missing; the stepper's signing node says the same.
    static inline const QString keychainCheckingHeadline = QStringLiteral("Checking Keychain for the certificate");
    static inline const QString certificateMissingHeadline = QStringLiteral("Developer ID certificate not in Keychain");

    // What to do when the website folder an app's earlier releases were published from is no longer in its output
    // folder: the review's website row and the readiness line say it.
    static inline const QString websiteFolderLeftOutputFolder
        = QStringLiteral("The website folder of the app's earlier releases is no longer in its output folder. Choose "
                         "it in Distribution, or create a new one.");

    static ReleasePreFlightCheck releaseCheck(const ReleaseReviewInput &input);
    // The check with its app source row and the source it hands on made from `source` (another choice of the
    // user's in the review).
    static ReleasePreFlightCheck withAppSource(
        ReleasePreFlightCheck check, const ReleaseReviewFindings::Source &source);
    // A website folder the release writes into refuses its files: the sentence of the path rule for the app's
    // name or its website paths, asked without touching the folder (what the review's website row blocks on, and
    // the readiness line follows); none when the release writes into no folder (`writesIntoFolder` false: none set
    // and present, none found) or the rule accepts them.
    static std::optional<QString> websitePathRefusal(const ProjectProfile &profile, bool writesIntoFolder);
    // The review of a local test disk image: built from the working copy for this Mac, without notarization or
    // publishing. `xcodeProblem` is the sentence of an Xcode installation that can't build.
    static ReleasePreFlightCheck localTestCheck(
        const ReleaseReviewInput &input, const std::optional<QString> &xcodeProblem);

private:
    static ReleasePreFlightItem item(qint64 id, StudioStep step, ReleasePreFlightStatus status, QString headline,
        QString explanation, std::optional<QString> consequence = std::nullopt,
        std::optional<qint64> recommendedBuild = std::nullopt);
    static ReleasePreFlightItem schemeCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem appSourceCheck(const ReleaseReviewFindings::Source &source);
    static ReleasePreFlightItem signingCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem notarizationCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem diskImageCheck(const ReleaseReviewInput &input);
    // The disk image row, or its blocker when the run's disk image and notes can't be named after the app.
    static ReleasePreFlightItem outputNamesCheck(const ReleaseReviewInput &input, bool localTestBuild);
    static ReleasePreFlightItem versionCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem notesCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem updatesCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem gitHubCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem websiteCheck(const ReleaseReviewInput &input);
    static ReleasePreFlightItem timeOutCheck(ReleaseReviewFindings::Phase phase);
    static ReleasePreFlightItem xcodeCheck(const std::optional<QString> &problem);
    static ReleasePreFlightItem localSigningCheck(const ReleaseReviewInput &input);
};
