// The pipeline run view's rules: phases and titles, the version and error card, the buttons and step durations.

#include "CanvasTestSupport.h"
#include "PipelineRunRules.h"
#include "pipeline/PipelineManager.h"

#include <gtest/gtest.h>

namespace {

// Builds the Orbit 2.4.1 (58) record the tables share. Its version differs on purpose from the
// 2.4.0 the tests pass as the target, so an expected version shows which of the two the view took.
ReleaseManifest runRecord(
    std::optional<WebsitePublicationState> state, std::optional<bool> gitHubSucceeded = std::nullopt)
{
    ReleaseManifest release = makeRelease(QStringLiteral("Orbit"), QStringLiteral("2.4.1"), QStringLiteral("58"));
    // With no state the record stays as makeRelease built it; the "completed locally" row relies
    // on that to get "Local Release Ready".
    if (state)
        release = withPublication(release, *state);
    // Assigned even when empty, so unset, true and false stay three distinct inputs: false turns a
    // live release into "Release Needs Attention", while unset and true both leave it "Website
    // Live".
    release.githubPublicationSucceeded = gitHubSucceeded;
    return release;
}

} // namespace

// Runs each mix of flags, error and record through presentation(). The rows pin an order of
// precedence: a running run hides its error, a record beats the cancelled flag, and a run with
// neither record nor cancel reads as failed.
TEST(PipelineRunView, PhasesTitlesAndButtons)
{
    const char *error = "Notarization failed: invalid credentials.";
    // A run's flags as running, cancelling, cancelled, and its error (null for none).
    struct Flags
    {
        bool isRunning;
        bool isCancelling;
        bool isCancelled;
        // Kept as a pointer so that null can mean no error at all, which is distinct from an empty
        // message.
        const char *errorMessage;
    };
    struct Case
    {
        const char *name;
        Flags state;
        // The completed release passed beside the state. When set, the phase is "completed" and
        // the version comes from the record, even if the run also carries an error.
        std::optional<ReleaseManifest> release;
        QString phase;
        QString title;
        QString version;
        // In this table the card needs an error and a run that is no longer running; where it is
        // hidden, headline and tint must be empty too.
        bool errorCard;
        QString headline;
        QString tint;
        bool buttons;
        // Follows the error card in each row here, whereas `buttons` depends just on the run not
        // running: a completed release without an error has buttons but no retry.
        bool retry;
    };
    // The same error text gives different cards: without a record it is a red "Release Blocked",
    // with a pending record an orange "Next release blocked", because there the release itself
    // completed.
    const QList<Case> cases {
        {"running keeps an earlier error hidden", {true, false, false, error}, std::nullopt, "running",
            "Shipping Release\u2026", "2.4.0", false, "", "", false, false},
        {"cancelling", {true, true, false, nullptr}, std::nullopt, "running", "Cancelling Release Pipeline\u2026",
            "2.4.0", false, "", "", false, false},
        {"failed with an error", {false, false, false, error}, std::nullopt, "failed", "Release Pipeline Failed",
            "2.4.0", true, "Release Blocked", "systemRed", true, true},
        {"cancelled", {false, false, true, "Pipeline cancelled by user."}, std::nullopt, "cancelled",
            "Release Pipeline Cancelled", "2.4.0", true, "Release Blocked", "systemRed", true, true},
        {"nothing at all reads as failed", {false, false, false, nullptr}, std::nullopt, "failed",
            "Release Pipeline Failed", "2.4.0", false, "", "", true, false},
        {"completed with an error", {false, false, false, error}, runRecord(WebsitePublicationState::pending),
            "completed", "Website Publishing", "2.4.1", true, "Next release blocked", "systemOrange", true, true},
        {"completed", {false, false, false, nullptr}, runRecord(WebsitePublicationState::live), "completed",
            "Website Live", "2.4.1", false, "", "", true, false},
        {"completed locally", {false, false, false, nullptr}, runRecord(std::nullopt), "completed",
            "Local Release Ready", "2.4.1", false, "", "", true, false},
        {"needs attention", {false, false, false, nullptr}, runRecord(WebsitePublicationState::needsAttention),
            "completed", "Website Needs Attention", "2.4.1", false, "", "", true, false},
        {"GitHub failed wins over live", {false, false, false, nullptr},
            runRecord(WebsitePublicationState::live, false), "completed", "Release Needs Attention", "2.4.1", false, "",
            "", true, false},
        {"a record wins over a cancel", {false, false, true, nullptr}, runRecord(WebsitePublicationState::live, true),
            "completed", "Website Live", "2.4.1", false, "", "", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Positional initialisation, so the order of the fields matters. The two empty values are
        // the error, filled in below, and the run's own public release, which stays empty to keep
        // these rows out of the "published" phase.
        PipelineRunState state {
            c.state.isRunning, c.state.isCancelling, c.state.isCancelled, std::nullopt, std::nullopt};
        // Without this check a null pointer would become an empty string inside the optional, and
        // the run would count as having an error.
        if (c.state.errorMessage)
            state.errorMessage = QString::fromUtf8(c.state.errorMessage);
        const PipelineRunPresentation view = PipelineRunRules::presentation(state, c.release, QStringLiteral("2.4.0"));
        EXPECT_EQ(view.phase, c.phase);
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.version, c.version);
        EXPECT_EQ(view.errorCardVisible, c.errorCard);
        EXPECT_EQ(view.errorHeadline, c.headline);
        EXPECT_EQ(view.errorTint, c.tint);
        EXPECT_EQ(view.buttonsVisible, c.buttons);
        EXPECT_EQ(view.retryVisible, c.retry);
        EXPECT_EQ(view.retryTitle, QStringLiteral("Retry Release"));
        // Compared with the record's own message, not a literal, so this checks that the text is
        // passed through and is empty without a record, not how it is worded.
        EXPECT_EQ(view.publicationMessage, c.release ? c.release->publicationStatusMessage() : QString());
    }
}

// A run that failed (or was stopped) after the origin took its push and a mirror refused it: the build is public
// and can't ship again, so the view names the run's version whatever the editor holds now, is headed with what the
// history says of the release (never "Release Pipeline Failed" in red above an orange card), says in the card how the
// run ended, in the card's tint, and offers the next release instead of a retry. A run under way, or one that
// completed, is shown as ever.
TEST(PipelineRunView, ARunWhosePushAnAddressTookOffersTheNextRelease)
{
    ReleaseManifest partial = runRecord(WebsitePublicationState::pending);
    // The unreached address is what changes the title: a pending record alone reads "Website
    // Publishing", this one "Website Needs Attention".
    partial.websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/mirror.git")};
    const QString refused = QStringLiteral("Could not publish to /srv/mirror.git: rejected.");
    struct Case
    {
        const char *name;
        // Its fifth value is the release this run made public. It is separate from `shown`, the
        // completed release, and when both are set `shown` decides the phase.
        PipelineRunState state;
        std::optional<ReleaseManifest> shown;
        QString phase;
        QString title;
        QString version;
        QString headline;
        QString tint;
        // Held apart from `tint` because the two can differ: the completed release's card is
        // orange with a red headline.
        QString headlineTint;
        bool retry;
        QString retryTitle;
        QString retrySymbol;
    };
    // "failed" and "stopped" differ in the cancelled flag and the error text, and of the expected
    // values just the headline changes. The last row repeats the first without a public release
    // and falls back to "failed", 2.4.0 and a plain retry.
    const Case cases[] = {
        {"failed", {false, false, false, refused, partial}, std::nullopt, "published", "Website Needs Attention",
            "2.4.1", "Release run failed", "systemOrange", "systemOrange", true, "Ship Next Release",
            "paperplane.fill"},
        {"stopped", {false, false, true, QStringLiteral("Pipeline cancelled by user."), partial}, std::nullopt,
            "published", "Website Needs Attention", "2.4.1", "Release run stopped", "systemOrange", "systemOrange",
            true, "Ship Next Release", "paperplane.fill"},
        {"stopped after every address took it",
            {false, false, true, QStringLiteral("Pipeline cancelled by user."),
                runRecord(WebsitePublicationState::live)},
            std::nullopt, "published", "Website Live", "2.4.1", "Release run stopped", "systemOrange", "systemOrange",
            true, "Ship Next Release", "paperplane.fill"},
        {"the next run under way", {true, false, false, std::nullopt, partial}, std::nullopt, "running",
            "Shipping Release\u2026", "2.4.0", "", "", "", false, "Retry Release", "arrow.clockwise"},
        {"a completed release shown", {false, false, false, refused, partial}, runRecord(WebsitePublicationState::live),
            "completed", "Website Live", "2.4.1", "Next release blocked", "systemOrange", "systemRed", true,
            "Retry Release", "arrow.clockwise"},
        {"nothing public", {false, false, false, refused, std::nullopt}, std::nullopt, "failed",
            "Release Pipeline Failed", "2.4.0", "Release Blocked", "systemRed", "systemRed", true, "Retry Release",
            "arrow.clockwise"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PipelineRunPresentation view = PipelineRunRules::presentation(c.state, c.shown, QStringLiteral("2.4.0"));
        EXPECT_EQ(view.phase, c.phase);
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.version, c.version);
        EXPECT_EQ(view.errorHeadline, c.headline);
        EXPECT_EQ(view.errorTint, c.tint);
        EXPECT_EQ(view.errorHeadlineTint, c.headlineTint);
        EXPECT_EQ(view.retryVisible, c.retry);
        EXPECT_EQ(view.retryTitle, c.retryTitle);
        EXPECT_EQ(view.retrySymbol, c.retrySymbol);
        // The card says where the release is public and where not; the header does not say it again.
        EXPECT_EQ(view.publicationMessage, c.shown ? c.shown->publicationStatusMessage() : QString());
    }
}

TEST(PipelineRunView, ErrorTextIsTrimmedAndCutByCharacters)
{
    const QString body = QString(5000, QLatin1Char('x'));
    // Trimming has to come before the cut. Cutting first would spend 4 of the 1800 characters on
    // the leading whitespace and leave 1796.
    EXPECT_EQ(PipelineRunRules::errorText(QStringLiteral("\n\n  ") + body + QStringLiteral("  \n\n")),
        QString(1800, QLatin1Char('x')));
    EXPECT_EQ(PipelineRunRules::errorText(QStringLiteral("  short \n")), QStringLiteral("short"));
    // Text exactly at the limit comes back whole, with no ellipsis added.
    EXPECT_EQ(PipelineRunRules::errorText(QString(1800, QLatin1Char('y'))), QString(1800, QLatin1Char('y')));

    // A character of several code points counts once and is never split.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QString flags;
    // One more than the limit, so exactly one character has to go.
    for (int i = 0; i < 1801; ++i)
        flags += family;
    const QString cut = PipelineRunRules::errorText(flags);
    // size() counts UTF-16 units, and this character takes 8: three surrogate pairs and two
    // joiners. The result is therefore 14400 units long, not 1800.
    EXPECT_EQ(cut.size(), 1800 * family.size());
    EXPECT_TRUE(cut.endsWith(family));
}

TEST(PipelineRunView, DurationOnlyForSucceededSteps)
{
    struct Case
    {
        StepStatus status;
        std::optional<double> duration;
        QString text;
    };
    // Seconds are rounded to one decimal, so 0.05 gives "0.1s", and 61 is not turned into minutes.
    // The last three rows do have a duration, so their empty text comes from the status alone.
    const QList<Case> cases {
        {StepStatus::succeeded, 12.34, "12.3s"},
        {StepStatus::succeeded, 0.05, "0.1s"},
        {StepStatus::succeeded, 61.0, "61.0s"},
        {StepStatus::succeeded, std::nullopt, ""},
        {StepStatus::failed, 3.0, ""},
        {StepStatus::skipped, 3.0, ""},
        {StepStatus::running, 3.0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.status).toStdString());
        // Any step would do, since the two values under test are overwritten; first() needs the
        // list not to be empty.
        PipelineStep step = PipelineStep::fullReleaseSteps().first();
        step.status = c.status;
        step.duration = c.duration;
        EXPECT_EQ(PipelineRunRules::durationText(step), c.text);
        // The QVariant form must agree with the typed one for the same step.
        EXPECT_EQ(PipelineRunRules::stepDuration(QVariant::fromValue(step)), c.text);
    }
}

// A row shows one line of its step's message; a failed step's message is the run's whole error.
TEST(PipelineRunView, AStepRowShowsTheFirstLineOfItsMessage)
{
    // A leading blank line is skipped and the chosen line trimmed: "\n  Notarization was rejected.
    // \r\nSee the log." loses its first break, its indent and the trailing space and carriage
    // return. U+2028 ends a line as well.
    const struct
    {
        const char *message;
        const char *line;
    } cases[] = {
        {"", ""},
        {"v2.4.0 (Build 58)", "v2.4.0 (Build 58)"},
        {"xcodebuild exited with code 65.\n\n** ARCHIVE FAILED **\nThe following build commands failed:",
            "xcodebuild exited with code 65."},
        {"\n  Notarization was rejected. \r\nSee the log.", "Notarization was rejected."},
        {"First\u2028second", "First"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PipelineRunRules::stepMessageLine(QString::fromUtf8(c.message)), QString::fromUtf8(c.line))
            << c.message;
}

TEST(PipelineRunView, QmlFormFallsBackToThePipelinesRecord)
{
    PipelineManager pipeline;
    // No pipeline state and no record: failed, with the target version.
    QVariantMap view = PipelineRunRules::view(&pipeline, {}, QStringLiteral("2.4.0"));
    // An empty map counts as no record, not as a record with blank fields, so this matches the
    // "nothing at all" row of the first table.
    EXPECT_EQ(view.value("phase").toString(), QStringLiteral("failed"));
    EXPECT_EQ(view.value("version").toString(), QStringLiteral("2.4.0"));

    // The record in the form of a map, with the publication state as plain text.
    const QVariantMap record {
        {"appName", "Orbit"}, {"version", "2.4.1"}, {"buildNumber", "58"}, {"websitePublicationState", "pending"}};
    // The pipeline is the same untouched object, so the change from "failed" to "completed" and
    // from 2.4.0 to 2.4.1 comes from the record alone.
    view = PipelineRunRules::view(&pipeline, record, QStringLiteral("2.4.0"));
    EXPECT_EQ(view.value("phase").toString(), QStringLiteral("completed"));
    EXPECT_EQ(view.value("title").toString(), QStringLiteral("Website Publishing"));
    EXPECT_EQ(view.value("version").toString(), QStringLiteral("2.4.1"));
    EXPECT_EQ(view.value("publicationState").toString(), QStringLiteral("pending"));
}
