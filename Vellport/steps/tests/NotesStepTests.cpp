// The version-and-notes step's rules: the callout, the build stepper, the quick bumps, the editor's height and
// caret, the workflow help and the release notes renderer's blocks.

#include "CanvasTestSupport.h"
#include "GrowingNotesEditorModel.h"
#include "QtPrinters.h"
#include "ReleaseNotesBlockModel.h"
#include "ReleaseNotesBlocks.h"
#include "ReleaseNotesStepModel.h"
#include "ReleaseNotesStudioModel.h"
#include "ReleaseWorkflowHelpModel.h"
#include "StudioTestSupport.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the view model can take the fake version manager, and
// they are destroyed in reverse. The rules object, which is handed a plain pointer to the view
// model, is therefore gone before the view model is. Keep this order when adding members.
struct NotesEditorFixture
{
    std::shared_ptr<FakeVersionManager> versions = std::make_shared<FakeVersionManager>();
    ReleaseNotesViewModel notes {versions, FeatureTips::none()};
    ReleaseNotesStudioModel rules;

    NotesEditorFixture() { rules.setViewModel(&notes); }
};

// The version comes last with a default of none, so a case that recommends only a build can stop
// after the build number.
VersionValidation verdict(VersionValidation::Severity severity, std::optional<QString> title,
    std::optional<QString> message, std::optional<qint64> build, std::optional<QString> version = std::nullopt)
{
    return {severity, std::move(title), std::move(message), build, std::move(version)};
}

} // namespace

// Colour and button are decided separately: the severity picks orange or red, while the button
// depends on a recommended build. That is why the last case, a mere warning, still offers build
// 12, and the first warning, which recommends only version 2.0, offers nothing. A missing title
// falls back to a general one, but a missing message stays empty.
TEST(VersionValidationCallout, ShowsWarningsAndBlockersWithTheirButton)
{
    using Severity = VersionValidation::Severity;
    struct Case
    {
        const char *name;
        VersionValidation validation;
        VersionValidationCallout expected;
    };
    const QList<Case> cases {
        {"none", VersionValidation(), VersionValidationCallout()},
        {"warning without button",
            verdict(Severity::warning, QStringLiteral("Marketing Version Regression"), QStringLiteral("Lower."),
                std::nullopt, QStringLiteral("2.0")),
            {true, QStringLiteral("systemOrange"), QStringLiteral("Marketing Version Regression"),
                QStringLiteral("Lower."), false, 0, QString()}},
        {"blocker with build 8",
            verdict(Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"), QStringLiteral("Too low."), 8),
            {true, QStringLiteral("systemRed"), QStringLiteral("Sparkle Update Will Be Ignored"),
                QStringLiteral("Too low."), true, 8, QStringLiteral("Use Build 8")}},
        {"no title, no message", verdict(Severity::warning, std::nullopt, std::nullopt, 12),
            {true, QStringLiteral("systemOrange"), QStringLiteral("Check release version"), QString(), true, 12,
                QStringLiteral("Use Build 12")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionValidationCallout::of(c.validation), c.expected) << c.name;
}

// Follows one recommendation all the way through: a target build of 5 raises a red callout
// offering 8, and accepting it must change the view model, the label and the callout together.
TEST(ReleaseNotesStudioModel, UseBuildTakesTheRecommendationAndTheBlockerGoes)
{
    NotesEditorFixture fixture;
    fixture.notes.updateVersionInfo({QStringLiteral("1.4.2"), 3, QStringLiteral("1.4.1"), 7, 8});
    // This version is already ahead of both known ones and is not touched again, so when the
    // callout disappears below, the change of build alone must have cleared it.
    fixture.notes.setTargetVersion(QStringLiteral("1.5.0"));
    fixture.notes.setTargetBuild(5);
    ASSERT_TRUE(fixture.rules.callout().offersBuild);
    EXPECT_EQ(fixture.rules.callout().color, QStringLiteral("systemRed"));
    EXPECT_EQ(fixture.rules.callout().useBuildTitle, QStringLiteral("Use Build 8"));

    // The spy is attached after the setup, so it counts only signals raised by accepting the
    // recommendation. The check below asks for at least one, leaving room for separate signals for
    // build and callout.
    QSignalSpy changed(&fixture.rules, &ReleaseNotesStudioModel::changed);
    fixture.rules.useRecommendedBuild();
    EXPECT_EQ(fixture.notes.targetBuild(), 8);
    EXPECT_EQ(fixture.rules.buildLabel(), QStringLiteral("8"));
    EXPECT_FALSE(fixture.rules.callout().isShown);
    EXPECT_GE(changed.count(), 1);
}

TEST(ReleaseNotesStudioModel, TheStepperMovesWithinOneTo9999AndShowsAll64Bits)
{
    // One starting build, with the value expected after a single step up and a single step down
    // from it, and whether each button is enabled.
    struct Case
    {
        qint64 build;
        qint64 up;
        qint64 down;
        bool canUp;
        bool canDown;
    };
    // Builds outside the range can be set directly; only the steps are bounded. From 0 a step up
    // gives 1 and a step down leaves 0 alone. From 12000 a step up changes nothing, while a step
    // down lands on 9999 rather than 11999. The 64-bit maximum behaves the same way, and its label
    // would come out wrong if the build passed through a 32-bit integer.
    const QList<Case> cases {
        {1, 2, 1, true, false},
        {42, 43, 41, true, true},
        {9999, 9999, 9998, false, true},
        {0, 1, 0, true, false},
        {12000, 12000, 9999, false, true},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 9999, false, true},
    };
    for (const Case &c : cases) {
        NotesEditorFixture fixture;
        fixture.notes.setTargetBuild(c.build);
        EXPECT_EQ(fixture.rules.buildLabel(), QString::number(c.build));
        EXPECT_EQ(fixture.rules.canIncrementBuild(), c.canUp) << c.build;
        EXPECT_EQ(fixture.rules.canDecrementBuild(), c.canDown) << c.build;
        // The step is called even where its button is disabled, so the limit has to hold in the
        // method itself and not just in the enabled state.
        fixture.rules.incrementBuild();
        EXPECT_EQ(fixture.notes.targetBuild(), c.up) << c.build;
        // The step up may have moved the build, so the start value is restored before the step
        // down is measured.
        fixture.notes.setTargetBuild(c.build);
        fixture.rules.decrementBuild();
        EXPECT_EQ(fixture.notes.targetBuild(), c.down) << c.build;
    }
}

// The bumps run one after another on the same view model, so each starts from the previous result:
// 1.4.2 goes to 1.5.0, then 2.0.0, then 2.0.1. A bump resets the lower parts to zero, and the
// build rises with the version, from 7 to 8 to 9.
TEST(ReleaseNotesStudioModel, QuickBumpsRaiseVersionAndBuild)
{
    NotesEditorFixture fixture;
    fixture.notes.updateVersionInfo({QStringLiteral("1.4.2"), 7, std::nullopt, std::nullopt, 5});
    fixture.notes.setTargetVersion(QStringLiteral("1.4.2"));
    fixture.notes.setTargetBuild(7);
    fixture.rules.bump(QStringLiteral("minor"));
    EXPECT_EQ(fixture.notes.targetVersion(), QStringLiteral("1.5.0"));
    EXPECT_EQ(fixture.notes.targetBuild(), 8);
    fixture.rules.bump(QStringLiteral("major"));
    EXPECT_EQ(fixture.notes.targetVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(fixture.notes.targetBuild(), 9);
    fixture.rules.bump(QStringLiteral("patch"));
    EXPECT_EQ(fixture.notes.targetVersion(), QStringLiteral("2.0.1"));
    // Only the short identifiers are accepted. A button's visible wording is ignored and leaves
    // the version at 2.0.1.
    fixture.rules.bump(QStringLiteral("Patch (+0.0.1)"));
    EXPECT_EQ(fixture.notes.targetVersion(), QStringLiteral("2.0.1"));
}

TEST(ReleaseNotesStepModel, AnyStoredProjectPathBuildsFromTheProject)
{
    ProjectProfile withProject = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.o"));
    // An empty string still counts as a stored path, because the optional holds a value. The reset
    // further down is what makes the path absent, and the model must tell the two apart.
    withProject.sourceProjectPath = QString();
    ProjectProfile imported = ProjectProfile::forNewApp(QStringLiteral("Comet"), QStringLiteral("com.c"));
    imported.sourceProjectPath.reset();
    ProfileStore store(QList<ProjectProfile> {withProject, imported});
    ReleaseNotesStepModel model;
    model.setProfileStore(&store);
    model.setProfileID(withProject.id.toString());
    EXPECT_TRUE(model.buildsFromProject());
    model.setProfileID(imported.id.toString());
    EXPECT_FALSE(model.buildsFromProject());

    // The two help texts may differ only in their first paragraph, so the rest is compared as a
    // whole.
    const QStringList project = ReleaseWorkflowHelpModel::paragraphs(true);
    const QStringList packaged = ReleaseWorkflowHelpModel::paragraphs(false);
    ASSERT_EQ(project.size(), packaged.size());
    EXPECT_TRUE(project.first().contains(QStringLiteral("Xcode project")));
    EXPECT_TRUE(packaged.first().contains(QStringLiteral("imported app")));
    EXPECT_EQ(project.mid(1), packaged.mid(1));
}

// The expected heights fit 45 percent of the window, held between 180 and 400. A 700 window caps
// the text at 315 and an 800 window at 360; a 1000 window would allow 450 but stops at 400. At 399
// the share is 179.55, so the floor of 180 wins.
TEST(GrowingNotesEditorModel, HeightFollowsTheTextWithinTheWindowsCap)
{
    struct Case
    {
        double window;
        double text;
        double height;
    };
    const QList<Case> cases {
        {700, 100, 180}, {700, 300, 300}, {700, 600, 315},
        {300, 100, 180}, {300, 300, 180}, {300, 600, 180},
        {800, 600, 360},
        {1000, 100, 180}, {1000, 300, 300}, {1000, 600, 400},
        {399, 600, 180},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GrowingNotesEditorModel::editorHeight(c.text, c.window), c.height) << c.window << " " << c.text;
    GrowingNotesEditorModel fresh;
    EXPECT_EQ(fresh.editorHeight(), 180);
    // The numbers here and in the next test fit rounding the measured height up and adding 16:
    // 15.2 becomes 16, then 32.
    EXPECT_EQ(GrowingNotesEditorModel::textHeight(15.2), 32);
}

TEST(GrowingNotesEditorModel, PublishesLaterOnlyWhatMoved)
{
    GrowingNotesEditorModel model;
    QSignalSpy published(&model, &GrowingNotesEditorModel::heightsChanged);

    // Not laid out yet: nothing.
    model.measure(QStringLiteral("a"), 0, 100, 700);
    // Publishing is deferred to the event loop, so events are processed before the count is read.
    // Without this, a count of zero would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 0);

    // Never inside the layout that measured.
    model.measure(QStringLiteral("a"), 400, 284, 800);
    EXPECT_EQ(published.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(published.count(), 1);
    // The measured 284 plus 16 gives 300, which fits under the 360 that an 800 window allows.
    EXPECT_EQ(model.contentHeight(), 300);
    EXPECT_EQ(model.windowHeight(), 800);
    EXPECT_EQ(model.editorHeight(), 300);

    // Same text, width and window: no measurement; a change under half a point: none published.
    model.measure(QStringLiteral("a"), 400, 500, 800);
    // The previous call passed a height of 500 that had to be ignored, as its text, width and
    // window were unchanged. This one has new text and is measured, but it gives 300 again and the
    // window moved by only 0.2, so the count stays at one.
    model.measure(QStringLiteral("ab"), 400, 284, 800.2);
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 1);

    // A lower window re-measures the same text and pins the editor at 180.
    model.measure(QStringLiteral("ab"), 400, 284, 390);
    QCoreApplication::processEvents();
    // The content height is still 300 here, so the change of window height is enough to publish.
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(model.editorHeight(), 180);

    // Out of any window: 700.
    model.measure(QStringLiteral("abc"), 400, 584, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.windowHeight(), 700);
    // The content is now 600, and 45 percent of the fallback window of 700 is 315.
    EXPECT_EQ(model.editorHeight(), 315);
}

// Tab stays the editor's (it indents); the keyboard leaves it by Ctrl+Tab, Ctrl+Shift+Tab and Escape, and no other
// key or modifier moves the focus.
TEST(GrowingNotesEditorModel, KeysThatLeaveTheEditor)
{
    using Move = GrowingNotesEditorModel::KeyFocusMove;
#ifdef Q_OS_MACOS
    // On macOS Qt reports the Command key as ControlModifier and the physical Control key as
    // MetaModifier, so the two are swapped to test the same physical key on every platform.
    const Qt::KeyboardModifier control = Qt::MetaModifier;
    const Qt::KeyboardModifier notControl = Qt::ControlModifier;
#else
    const Qt::KeyboardModifier control = Qt::ControlModifier;
    const Qt::KeyboardModifier notControl = Qt::MetaModifier;
#endif
    // Moving back has three spellings, since Shift+Tab may arrive as Backtab with or without the
    // Shift flag, or as Tab with Shift. The keypad flag is ignored, whereas Alt cancels the move,
    // and Escape works only without modifiers.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        Move move;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, Move::none},
        {Qt::Key_Backtab, Qt::ShiftModifier, Move::none},
        {Qt::Key_Tab, control, Move::next},
        {Qt::Key_Tab, control | Qt::KeypadModifier, Move::next},
        {Qt::Key_Backtab, control | Qt::ShiftModifier, Move::previous},
        {Qt::Key_Backtab, control, Move::previous},
        {Qt::Key_Tab, control | Qt::ShiftModifier, Move::previous},
        {Qt::Key_Tab, control | Qt::AltModifier, Move::none},
        {Qt::Key_Tab, notControl, Move::none},
        {Qt::Key_Escape, Qt::NoModifier, Move::leave},
        {Qt::Key_Escape, Qt::ShiftModifier, Move::none},
        {Qt::Key_Return, control, Move::none},
        {Qt::Key_A, control, Move::none},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GrowingNotesEditorModel::keyFocusMove(c.key, c.modifiers), c.move)
            << QKeySequence(c.key | c.modifiers.toInt()).toString().toStdString();
    }
    // The string form gives the same answers by name, with an empty string where there is no move.
    EXPECT_EQ(GrowingNotesEditorModel::focusMoveForKey(Qt::Key_Tab, control), QStringLiteral("next"));
    EXPECT_EQ(GrowingNotesEditorModel::focusMoveForKey(Qt::Key_Escape, 0), QStringLiteral("leave"));
    EXPECT_EQ(GrowingNotesEditorModel::focusMoveForKey(Qt::Key_Tab, 0), QString());
#ifndef Q_OS_MACOS
    // The hint names the keys as this desktop writes them.
    EXPECT_EQ(GrowingNotesEditorModel::keyboardHint(),
        QStringLiteral("Tab indents · Ctrl+Tab moves on · Esc leaves the editor"));
#endif
}

// The caret is kept where it was unless the new text is shorter, in which case it goes to the end:
// 9 in a three-letter text becomes 3. Equal texts give no position at all, so the caret is left
// alone. The rocket takes two code units, so with the letter after it the end is also 3.
TEST(GrowingNotesEditorModel, AnOutsideChangeKeepsTheCaretWithinTheNewText)
{
    EXPECT_EQ(GrowingNotesEditorModel::caretAfterOutsideChange(QStringLiteral("same"), QStringLiteral("same"), 2),
        std::nullopt);
    EXPECT_EQ(GrowingNotesEditorModel::caretAfterOutsideChange(QStringLiteral("a long text"), QStringLiteral("new"), 9),
        3);
    EXPECT_EQ(GrowingNotesEditorModel::caretAfterOutsideChange(QStringLiteral("ab"), QStringLiteral("abcdef"), 1), 1);
    // UTF-16 code units, as the editor counts them.
    EXPECT_EQ(GrowingNotesEditorModel::caretAfterOutsideChange(QStringLiteral("xxxxxx"), QStringLiteral("🚀a"), 5), 3);
    // This variant returns a plain number, with -1 in place of the empty optional.
    EXPECT_EQ(GrowingNotesEditorModel::caretAfterReplacing(QStringLiteral("x"), QStringLiteral("x"), 0), -1);
}

TEST(ReleaseNotesBlocks, ParsesHeadingsBulletsAndParagraphsLineByLine)
{
    const QList<ReleaseNotesBlock> blocks = ReleaseNotesBlocks::parse(
        QStringLiteral("# Orbit 2\n\n## Highlights\n- Faster sync\n* Dark mode\n\u2022 Widgets\nThanks for testing!"));
    QStringList ids;
    for (const ReleaseNotesBlock &block : blocks)
        ids.append(block.id());
    // An id joins the block's kind with its position among the blocks. The blank line yields no
    // block and uses no number, so the second heading is h2-1.
    EXPECT_EQ(ids, (QStringList {QStringLiteral("h1-0"), QStringLiteral("h2-1"), QStringLiteral("b-2"),
                       QStringLiteral("b-3"), QStringLiteral("b-4"), QStringLiteral("p-5")}));
    EXPECT_EQ(blocks.at(0).text, QStringLiteral("Orbit 2"));
    EXPECT_EQ(blocks.at(4).text, QStringLiteral("Widgets"));
    EXPECT_EQ(blocks.at(5).text, QStringLiteral("Thanks for testing!"));
}

// A marker counts only when a space and some text follow it, and only up to three hash signs.
// Lines are trimmed first, which is why a dash with nothing but a space after it ends up as a
// paragraph holding the dash. Text that matches no rule keeps its characters, including inline
// marks, which are converted later.
TEST(ReleaseNotesBlocks, EdgeCasesOfTheLineRules)
{
    using Kind = ReleaseNotesBlock::Kind;
    struct Case
    {
        QString line;
        Kind kind;
        QString text;
    };
    const QList<Case> cases {
        {QStringLiteral("   ###    Fixes   "), Kind::header3, QStringLiteral("Fixes")},
        {QStringLiteral("#### x"), Kind::paragraph, QStringLiteral("#### x")},
        {QStringLiteral("1. x"), Kind::paragraph, QStringLiteral("1. x")},
        {QStringLiteral("-word"), Kind::paragraph, QStringLiteral("-word")},
        {QStringLiteral("- "), Kind::paragraph, QStringLiteral("-")},
        {QStringLiteral("#Title"), Kind::paragraph, QStringLiteral("#Title")},
        {QStringLiteral("**bold** start"), Kind::paragraph, QStringLiteral("**bold** start")},
        {QStringLiteral("\t- indented bullet"), Kind::bullet, QStringLiteral("indented bullet")},
        // A combining mark on the space makes another character: no marker.
        {QStringLiteral("- \u0301x"), Kind::paragraph, QStringLiteral("- \u0301x")},
        {QStringLiteral("> quoted"), Kind::paragraph, QStringLiteral("> quoted")},
    };
    for (const Case &c : cases) {
        const QList<ReleaseNotesBlock> blocks = ReleaseNotesBlocks::parse(c.line);
        // This has to stop the test, because the checks below read the first block and an empty
        // list has none.
        ASSERT_EQ(blocks.size(), 1) << c.line.toStdString();
        EXPECT_EQ(blocks.first().kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(blocks.first().text, c.text) << c.line.toStdString();
    }
    // Blank input covers the null string as well as tabs, mixed line breaks, the Unicode line
    // separator and the no-break space.
    for (const QString &blank : {QString(), QStringLiteral(" \t\n\r\n\u2028 \u00a0")})
        EXPECT_TRUE(ReleaseNotesBlocks::parse(blank).isEmpty());
    // Each break is one line; consecutive lines stay separate paragraphs.
    EXPECT_EQ(ReleaseNotesBlocks::parse(QStringLiteral("one\r\ntwo\u2029three")).size(), 3);
}

TEST(ReleaseNotesBlocks, InlineMarkdownBecomesRichTextWithoutPicturesOrRawHtml)
{
    const QString accent = QStringLiteral("#4477e6");
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("A **bold** move"), accent),
        QStringLiteral("A <b>bold</b> move"));
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("Use `make` _now_"), accent),
        QStringLiteral("Use <code>make</code> <i>now</i>"));
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("1. x"), accent), QStringLiteral("1. x"));
    // The line parser leaves four hash signs in a paragraph's text, so this step removes them and
    // shows the line in bold. A leading number, by contrast, stays as written and does not turn
    // into a list.
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("#### x"), accent), QStringLiteral("<b>x</b>"));
    // The accent colour is written into each link's own style, and the underline is switched off
    // there too.
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("[Site](https://orbit.app)"), accent),
        QStringLiteral("<a href=\"https://orbit.app\" style=\"color:#4477e6; text-decoration:none\">Site</a>"));
    // Raw HTML stays text; a picture is never drawn or fetched.
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("<img src=x> & <b>"), accent),
        QStringLiteral("&lt;img src=x&gt; &amp; &lt;b&gt;"));
    EXPECT_EQ(ReleaseNotesBlocks::inlineHtml(QStringLiteral("![logo](https://orbit.app/l.png) here"), accent),
        QStringLiteral("logo here"));
}

TEST(ReleaseNotesBlockModel, OffersBlocksForQmlAndOpensOnlyWebLinks)
{
    ReleaseNotesBlockModel model;
    EXPECT_TRUE(model.isEmpty());
    QSignalSpy changed(&model, &ReleaseNotesBlockModel::blocksChanged);
    model.setMarkdown(QStringLiteral("## New\n- **Fast**"));
    // Setting the whole text announces the change once, not once per block.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(model.blocks().size(), 2);
    const QVariantMap bullet = model.blocks().at(1).toMap();
    EXPECT_EQ(bullet.value(QStringLiteral("id")).toString(), QStringLiteral("b-1"));
    EXPECT_EQ(bullet.value(QStringLiteral("kind")).toString(), QStringLiteral("bullet"));
    EXPECT_EQ(bullet.value(QStringLiteral("html")).toString(), QStringLiteral("<b>Fast</b>"));
    // Only the bullet is checked for converted markup; a heading's html value reads as empty.
    EXPECT_EQ(model.blocks().at(0).toMap().value(QStringLiteral("html")).toString(), QString());

    // The recorder must be in place before the first link is opened, so that the request lands in
    // its list.
    ScopedRecordingWorkspace desktop;
    EXPECT_TRUE(ReleaseNotesBlockModel::openLink(QStringLiteral("https://orbit.app/notes")));
    EXPECT_FALSE(ReleaseNotesBlockModel::openLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(ReleaseNotesBlockModel::openLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(ReleaseNotesBlockModel::openLink(QStringLiteral("x-apple.systempreferences:foo")));
    // Exactly one address was recorded, which shows that the refused schemes returned false
    // without being passed on to the desktop.
    EXPECT_EQ(desktop.workspace->openedURLs, QList<QUrl> {QUrl(QStringLiteral("https://orbit.app/notes"))});
}
