// The Developer ID guide's model: its steps, its reactions and the keychain scan that detects the certificate;
// the texts of its steps and nodes; the sheet's model.

#include "AwaitTask.h"
#include "GuidesTestSupport.h"
#include "XcodeGuideRules.h"
#include "XcodeGuideViewModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The names differ in the two things a scan looks at: the "Developer ID Application" prefix and a
// team in brackets at the end. The development one has a team but the wrong prefix.
const QString kTeamCertificate = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
const QString kOtherTeamCertificate = QStringLiteral("Developer ID Application: Comet Works (COMET67890)");
const QString kNoTeamCertificate = QStringLiteral("Developer ID Application: Orbit Labs");
const QString kDevelopment = QStringLiteral("Apple Development: dev@example.com (DEVTEAM123)");

// Builds a model whose reactions count their calls. The lambdas capture this, so an instance must
// stay where it was constructed; moving it would leave the model counting into the old object.
struct CountingModel
{
    int done = 0;
    int devSigned = 0;
    int opened = 0;
    int scanParents = 0;
    std::unique_ptr<XcodeGuideViewModel> model;

    explicit CountingModel(bool detected = false, std::optional<QString> name = std::nullopt, bool withDone = true)
    {
        // The order of the reactions matters, since they share one type: the first counts opening,
        // then come finishing and the dev-signed choice, an empty one, and last the one a scan
        // runs to ask its host.
        model = std::make_unique<XcodeGuideViewModel>(detected, name, true, [this] { ++opened; },
            withDone ? std::function<void()>([this] { ++done; }) : std::function<void()>(), [this] { ++devSigned; },
            std::function<void()>(), [this] { ++scanParents; });
    }
};

} // namespace

TEST(XcodeGuideViewModel, StepsMoveWithinOneToFiveAndTheLastNextFinishes)
{
    // A step outside 1 to 5 is ignored, not clamped: going to 6 from 2 stays at 2, where clamping
    // would give 5. Next on step 5 keeps the step and runs the done reaction once; previous on
    // step 1 does nothing.
    const struct
    {
        int from;
        const char *action;
        int argument;
        int expectedStep;
        int expectedDone;
    } cases[] = {
        {1, "next", 0, 2, 0},
        {4, "next", 0, 5, 0},
        {5, "next", 0, 5, 1},
        {1, "previous", 0, 1, 0},
        {3, "previous", 0, 2, 0},
        {4, "goTo", 1, 1, 0},
        {2, "goTo", 0, 2, 0},
        {2, "goTo", 6, 2, 0},
        {2, "goTo", 5, 5, 0},
    };
    for (const auto &c : cases) {
        CountingModel counting;
        // Each case gets a new model, which begins at step 1, so the starting step has to be
        // reached first; this does not touch the done count.
        counting.model->goToStep(c.from);
        const QString action = QString::fromLatin1(c.action);
        if (action == QLatin1String("next"))
            counting.model->next();
        else if (action == QLatin1String("previous"))
            counting.model->previous();
        else
            counting.model->goToStep(c.argument);
        EXPECT_EQ(counting.model->currentStep(), c.expectedStep) << c.from << " " << c.action << " " << c.argument;
        EXPECT_EQ(counting.done, c.expectedDone) << c.from << " " << c.action;
    }
}

TEST(XcodeGuideViewModel, ReactionsThatAreNotGivenDoNothing)
{
    // No reaction is passed at all, so each call below must cope with an empty function; calling
    // an empty std::function would throw.
    XcodeGuideViewModel model(false, std::nullopt, false);
    model.goToStep(5);
    model.next();
    model.done();
    model.useDevSigned();
    model.floatWindow();
    EXPECT_EQ(model.currentStep(), 5);
    EXPECT_FALSE(model.showsFloatButton());
}

TEST(XcodeGuideViewModel, AModelMadeWithADetectedCertificateStartsAtTheFirstStepReadyToFinish)
{
    // Detection given at construction leaves the model at step 1, unlike a detection made by a
    // scan, which moves it to step 5.
    CountingModel counting(true, kTeamCertificate);
    XcodeGuideViewModel &model = *counting.model;
    EXPECT_EQ(model.currentStep(), 1);
    EXPECT_TRUE(model.isCertificateDetected());
    EXPECT_EQ(model.statusText(), QStringLiteral("Certificate Active"));
    EXPECT_EQ(model.bannerDetail(), kTeamCertificate);
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Finish & Return to Vellport"));
    EXPECT_FALSE(model.showsPrevious());
    // The primary action (and so Return) finishes at any step.
    model.primary();
    // Finishing runs the reaction without walking through the remaining steps.
    EXPECT_EQ(counting.done, 1);
    EXPECT_EQ(model.currentStep(), 1);
}

TEST(XcodeGuideViewModel, ThePrimaryActionFollowsStepAndDetection)
{
    // Detection outranks the step: at step 3 the action is "next" without a certificate and
    // "finish" with one. Only the undetected last step verifies. The previous button depends on
    // the step alone.
    const struct
    {
        bool detected;
        int step;
        const char *action;
        const char *title;
        bool previous;
    } cases[] = {
        {false, 1, "next", "Next Step", false},
        {false, 4, "next", "Next Step", true},
        {false, 5, "verify", "Verify & Done", true},
        {true, 3, "finish", "Finish & Return to Vellport", true},
    };
    for (const auto &c : cases) {
        XcodeGuideViewModel model(c.detected, c.detected ? std::optional(kTeamCertificate) : std::nullopt, true);
        model.goToStep(c.step);
        EXPECT_EQ(model.primaryAction(), QString::fromLatin1(c.action)) << c.step;
        EXPECT_EQ(model.primaryTitle(), QString::fromUtf8(c.title)) << c.step;
        EXPECT_EQ(model.showsPrevious(), c.previous) << c.step;
        EXPECT_EQ(model.statusText(),
            c.detected ? QStringLiteral("Certificate Active") : QStringLiteral("Monitoring Keychain\u2026"));
    }
    // A certificate can be detected without a known name; the banner then shows a general text in
    // place of the name.
    XcodeGuideViewModel unnamed(true, std::nullopt, true);
    EXPECT_EQ(unnamed.bannerDetail(), QStringLiteral("Ready for Gatekeeper notarization"));
}

TEST(XcodeGuideViewModel, AScanChoosesTheFirstDeveloperIDCertificateWithATeam)
{
    // The first application certificate with a team wins, even when one without a team is listed
    // earlier; between two with teams the listing order decides, so Comet beats Orbit in the
    // second case. Without any team the first application certificate is taken. Development and
    // installer certificates never count, whatever team they carry.
    const struct
    {
        QList<QString> identities;
        std::optional<QString> chosen;
    } cases[] = {
        {{kDevelopment, kNoTeamCertificate, kTeamCertificate}, kTeamCertificate},
        {{kNoTeamCertificate, kOtherTeamCertificate, kTeamCertificate}, kOtherTeamCertificate},
        {{kNoTeamCertificate, QStringLiteral("Developer ID Application: Second")}, kNoTeamCertificate},
        {{kDevelopment, QStringLiteral("Developer ID Installer: Orbit Labs (ORBIT12345)")}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        GuideKeychain keychain;
        QList<QPair<QString, QString>> listed;
        // Each identity gets its own 40-character identifier, made from the list's size before the
        // append: the first is all A, the second all B, the third all C.
        for (const QString &name : c.identities)
            listed.append({QString(40, QLatin1Char('A' + char(listed.size()))), name});
        keychain.identities(listed);
        CountingModel counting;
        // Starting from step 2 tells the outcomes apart: a detection gives 5, and an empty result
        // must leave 2, not fall back to 1.
        counting.model->goToStep(2);
        awaitTask(counting.model->scan());
        EXPECT_EQ(counting.model->detectedCertificateName(), c.chosen) << c.identities.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(counting.model->isCertificateDetected(), c.chosen.has_value());
        // A detection moves to the last step; nothing found leaves the step.
        EXPECT_EQ(counting.model->currentStep(), c.chosen ? 5 : 2);
        EXPECT_FALSE(counting.model->isScanning());
    }
}

TEST(XcodeGuideViewModel, AScanThatFindsTheSameCertificateAgainChangesNothing)
{
    GuideKeychain keychain;
    keychain.identities({{QString(40, QLatin1Char('A')), kTeamCertificate}});
    CountingModel counting;
    awaitTask(counting.model->scan());
    ASSERT_EQ(counting.model->currentStep(), 5);
    // Stepping back from 5 makes a repeated jump visible: if the second scan treated the same
    // certificate as news, the step would return to 5.
    counting.model->goToStep(3);
    // The spies are made after the first scan, so its signals are not counted.
    QSignalSpy detection(counting.model.get(), &XcodeGuideViewModel::detectionChanged);
    QSignalSpy steps(counting.model.get(), &XcodeGuideViewModel::currentStepChanged);
    awaitTask(counting.model->scan());
    EXPECT_EQ(detection.count(), 0);
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(counting.model->currentStep(), 3);
}

TEST(XcodeGuideViewModel, AScanNeverClearsAnEarlierDetection)
{
    // Two listings that yield no choice: one with only a development certificate and one that is
    // empty. Neither may overwrite the name the model was made with or move its step.
    for (const QList<QPair<QString, QString>> &listed :
        {QList<QPair<QString, QString>> {{QString(40, QLatin1Char('B')), kDevelopment}}, QList<QPair<QString, QString>> {}}) {
        GuideKeychain keychain;
        keychain.identities(listed);
        CountingModel counting(true, kTeamCertificate);
        awaitTask(counting.model->scan());
        EXPECT_TRUE(counting.model->isCertificateDetected());
        EXPECT_EQ(counting.model->detectedCertificateName(), kTeamCertificate);
        EXPECT_EQ(counting.model->currentStep(), 1);
    }
}

TEST(XcodeGuideViewModel, AScanAsksItsHostToRescanBeforeTheKeychainIsListedAndReportsThatItRuns)
{
    GuideKeychain keychain;
    // Holding the keychain keeps the listing from finishing until release(), which gives the test
    // time to look at the model in the middle of a scan.
    keychain.hold();
    CountingModel counting;
    // The value -1 tells a reaction that never ran from one that ran before any listing, which
    // records 0.
    int listingsWhenAsked = -1;
    bool scanningWhenAsked = false;
    // The reaction refers to the model being constructed; that works because it runs only once
    // scan() is called, when the model is complete.
    XcodeGuideViewModel model(false, std::nullopt, true, {}, {}, {}, {}, [&] {
        ++counting.scanParents;
        listingsWhenAsked = keychain.listings();
        scanningWhenAsked = model.isScanning();
    });
    // The scan runs up to its first wait inside this call, so the host's reaction has already been
    // made when the next line checks it.
    auto scan = model.scan();
    EXPECT_EQ(counting.scanParents, 1);
    EXPECT_EQ(listingsWhenAsked, 0);
    EXPECT_TRUE(scanningWhenAsked);
    EXPECT_TRUE(waitUntil([&] { return keychain.started(); }));
    EXPECT_TRUE(model.isScanning());
    keychain.release();
    awaitTask(std::move(scan));
    EXPECT_FALSE(model.isScanning());
    EXPECT_EQ(counting.scanParents, 1);
    // No identities were set in this test, so the certificate found comes from the keychain
    // helper's default listing.
    EXPECT_TRUE(model.isCertificateDetected());
}

TEST(XcodeGuideViewModel, ACancelledScanChangesNothing)
{
    GuideKeychain keychain;
    keychain.hold();
    CountingModel counting;
    CancellationSource cancel;
    auto scan = counting.model->scan(cancel.token());
    // Cancelling only after the listing has started tests a scan that is stopped midway, not one
    // that never began.
    EXPECT_TRUE(waitUntil([&] { return keychain.started(); }));
    cancel.cancel();
    // The keychain is never released here, so the task can end only because the cancellation ends
    // its wait. The scanning flag must be cleared on this path too, or the model would show a scan
    // for good.
    awaitTask(std::move(scan));
    EXPECT_FALSE(counting.model->isCertificateDetected());
    EXPECT_FALSE(counting.model->isScanning());
    EXPECT_EQ(counting.model->currentStep(), 1);
}

TEST(XcodeGuideViewModel, TheSheetsModelFinishesThroughItsOpenerAndFloatsWithTheValuesItWasOpenedWith)
{
    // The guides are shared with the model, so the test can still read the recorded call
    // afterwards.
    auto guides = std::make_shared<RecordingGuides>();
    QStringList events;
    std::unique_ptr<XcodeGuideViewModel> model(XcodeGuideViewModel::forSheet(
        true, kTeamCertificate, [&] { events << QStringLiteral("openXcode"); }, [&] { events << QStringLiteral("done"); },
        {}, guides));
    EXPECT_FALSE(model->isFloating());
    EXPECT_TRUE(model->showsFloatButton());
    model->goToStep(3);
    // With no reaction of its own passed to forSheet(), the dev-signed choice ends in the opener's
    // done.
    model->useDevSigned();
    EXPECT_EQ(events, QStringList {QStringLiteral("done")});
    model->openXcode();
    // Floating does two things: it runs done, which is the second "done" in the list, and asks the
    // guides to show the guide with the detected state and name the sheet was opened with.
    model->floatWindow();
    EXPECT_EQ(events, (QStringList {QStringLiteral("done"), QStringLiteral("openXcode"), QStringLiteral("done")}));
    EXPECT_EQ(guides->calls, QStringList {QStringLiteral("showDeveloperID")});
    EXPECT_TRUE(guides->lastDetected);
    EXPECT_EQ(guides->lastName, kTeamCertificate);
    ASSERT_TRUE(guides->lastDone);
    // The floating guide receives the opener's done as well, so finishing there adds the third
    // "done".
    guides->lastDone();
    EXPECT_EQ(events.count(QStringLiteral("done")), 3);
}

TEST(XcodeGuideRules, NodesAreNamedAndReadByTheirState)
{
    // The state comes from comparing the step with the current one: lower is completed, equal is
    // current, higher is upcoming. A step past the end takes the last step's name but keeps its
    // own number, so 9 reads "Step 9 of 5: Add Cert".
    const struct
    {
        int step;
        int current;
        const char *name;
        const char *state;
        const char *label;
        const char *value;
    } cases[] = {
        {1, 3, "Settings", "completed", "Step 1 of 5: Settings", "Completed"},
        {2, 3, "Accounts", "completed", "Step 2 of 5: Accounts", "Completed"},
        {3, 3, "Team", "current", "Step 3 of 5: Team", "Current step"},
        {4, 3, "Manage", "upcoming", "Step 4 of 5: Manage", "Upcoming"},
        {5, 3, "Add Cert", "upcoming", "Step 5 of 5: Add Cert", "Upcoming"},
        {9, 3, "Add Cert", "upcoming", "Step 9 of 5: Add Cert", "Upcoming"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(XcodeGuideRules::nodeName(c.step), QString::fromLatin1(c.name));
        EXPECT_EQ(XcodeGuideRules::nodeState(c.step, c.current), QString::fromLatin1(c.state));
        EXPECT_EQ(XcodeGuideRules::nodeAccessibilityLabel(c.step), QString::fromLatin1(c.label));
        EXPECT_EQ(XcodeGuideRules::nodeAccessibilityValue(c.step, c.current), QString::fromLatin1(c.value));
    }
}

TEST(XcodeGuideRules, InstructionsKeepTheirMarkupAndNameKeysWithThisDesktops)
{
    EXPECT_EQ(XcodeGuideRules::instruction(1),
        QStringLiteral("Open Xcode's global Settings (`Ctrl+,`). Do not use the project signing editor."));
    EXPECT_EQ(XcodeGuideRules::instruction(4),
        QStringLiteral("In your team details, locate the card at the bottom and click **'Manage Certificates\u2026'**."));
    // A step past the end gets the last step's instruction, the same fallback as for the names.
    EXPECT_EQ(XcodeGuideRules::instruction(7), XcodeGuideRules::instruction(5));
    EXPECT_TRUE(XcodeGuideRules::instruction(5).contains(QStringLiteral("**+ \u2335**")));
}
