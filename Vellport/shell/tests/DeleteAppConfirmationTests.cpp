/*
 * Tests the delete confirmation sheet without a window, a real clipboard or any waiting. The
 * fixture gives the sheet one callback that collects copied texts and another that collects
 * delayed work, which a test then runs by hand. The tests type through setConfirmationInput() and
 * check when deletion is allowed, what confirming emits and in which order, how the copy feedback
 * ends and what reset() clears. The Markdown text is judged by how QTextDocument renders it, not
 * by its source.
 */
#include "DeleteAppConfirmation.h"
#include "QtPrinters.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

struct SheetFixture
{
    // The sheet's callbacks write to these lists through the captured fixture, so they are
    // declared before the sheet: built first and destroyed after it.
    QStringList pasteboard;
    std::vector<std::function<void()>> timers;
    std::vector<std::chrono::milliseconds> delays;
    DeleteAppConfirmation sheet {[this](const QString &text) { pasteboard.append(text); },
        [this](std::chrono::milliseconds delay, std::function<void()> work) {
            // Both lists grow together, so delays[i] is the delay asked for timers[i]. Nothing
            // runs until a test calls the stored function.
            delays.push_back(delay);
            timers.push_back(std::move(work));
        }};

    explicit SheetFixture(const QString &appName) { sheet.setAppName(appName); }
};

// The bold runs of the rendered Markdown, as shown.
QStringList boldRuns(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    QStringList runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a stretch of text with one character format. A name broken up by its
            // own Markdown would therefore give several runs or other text, not one run equal to
            // the name.
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontWeight() >= QFont::Bold)
                runs.append(fragment.text());
        }
    }
    return runs;
}

// Blocks are joined by line breaks here, so a name that managed to start a heading or a list would
// show up as a changed text.
QString renderedText(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    return document.toPlainText();
}

} // namespace

TEST(DeleteAppConfirmationName, OnlyTheExactNameTrimmedEnablesDeletion)
{
    struct Case
    {
        QString input;
        bool matches;
    };
    const QString name = QStringLiteral("Café Notes");
    const QList<Case> cases {
        {QStringLiteral("Café Notes"), true},
        {QStringLiteral("  Café Notes\n"), true},
        {QStringLiteral("\tCafé Notes \r\n"), true},
        {QStringLiteral("Cafe\u0301 Notes"), true}, // the same text in decomposed form
        {QStringLiteral("café notes"), false},
        {QStringLiteral("Café Note"), false},
        {QStringLiteral("Café  Notes"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // A new sheet for each case, because a successful submit() uses up the one confirmation a
        // presentation has.
        SheetFixture fixture(name);
        fixture.sheet.setConfirmationInput(c.input);
        EXPECT_EQ(fixture.sheet.canDelete(), c.matches);
        EXPECT_EQ(fixture.sheet.submit(), c.matches);
    }
    // The stored name is not trimmed: a name with a trailing space can't be matched by typing it.
    EXPECT_FALSE(DeleteAppConfirmation::nameMatches(QStringLiteral("Notes "), QStringLiteral("Notes ")));
}

TEST(DeleteAppConfirmationName, TheButtonFollowsEveryEdit)
{
    SheetFixture fixture(QStringLiteral("Notes"));
    QSignalSpy changes(&fixture.sheet, &DeleteAppConfirmation::canDeleteChanged);
    fixture.sheet.setConfirmationInput(QStringLiteral("Note"));
    fixture.sheet.setConfirmationInput(QStringLiteral("Notes"));
    fixture.sheet.setConfirmationInput(QStringLiteral("Notes "));
    fixture.sheet.setConfirmationInput(QStringLiteral("Notess"));
    // "Note" leaves the button off, "Notes" turns it on (1), "Notes " still matches once trimmed
    // and so signals nothing, and "Notess" turns it off (2).
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(fixture.sheet.canDelete());
}

// Return and the delete button both confirm; one confirmation asks to close and then removes, once.
TEST(DeleteAppConfirmationConfirm, ClosesFirstThenRemovesOnce)
{
    SheetFixture fixture(QStringLiteral("Notes"));
    QStringList order;
    QObject::connect(&fixture.sheet, &DeleteAppConfirmation::dismissRequested, [&] { order.append("dismiss"); });
    QObject::connect(&fixture.sheet, &DeleteAppConfirmation::confirmed, [&] { order.append("remove"); });

    // The field is still empty, so this is refused. It must neither emit anything nor use up the
    // confirmation that submit() needs below.
    EXPECT_FALSE(fixture.sheet.confirm());
    fixture.sheet.setConfirmationInput(QStringLiteral("Notes\n"));
    EXPECT_TRUE(fixture.sheet.submit());
    EXPECT_FALSE(fixture.sheet.confirm());
    EXPECT_FALSE(fixture.sheet.submit());
    EXPECT_EQ(order, (QStringList {QStringLiteral("dismiss"), QStringLiteral("remove")}));
}

TEST(DeleteAppConfirmationCopy, PutsTheNameOnThePasteboardAndShowsFeedbackFor1800ms)
{
    SheetFixture fixture(QStringLiteral("Notes"));
    fixture.sheet.setConfirmationInput(QStringLiteral("No"));
    QSignalSpy focus(&fixture.sheet, &DeleteAppConfirmation::focusRequested);
    fixture.sheet.copyName();
    EXPECT_EQ(fixture.pasteboard, QStringList {QStringLiteral("Notes")});
    EXPECT_TRUE(fixture.sheet.hasCopied());
    EXPECT_EQ(focus.count(), 1);
    // Copying does not fill in the field: the user's partial text stays as typed.
    EXPECT_EQ(fixture.sheet.confirmationInput(), QStringLiteral("No"));

    // A second copy schedules its own reset; the first one's ends the feedback.
    fixture.sheet.copyName();
    ASSERT_EQ(fixture.timers.size(), 2u);
    EXPECT_EQ(fixture.delays[0], std::chrono::milliseconds(1800));
    // Stands for the first 1800 ms running out. The second reset then finds the feedback already
    // off and must leave it so.
    fixture.timers[0]();
    EXPECT_FALSE(fixture.sheet.hasCopied());
    fixture.timers[1]();
    EXPECT_FALSE(fixture.sheet.hasCopied());
}

TEST(DeleteAppConfirmationTexts, TheNameIsShownAsWrittenInsideTheMarkdown)
{
    for (const QString &name : {QStringLiteral("Notes"), QStringLiteral("**Evil** [link](https://x.example) <b>&amp;"),
             QStringLiteral("a_b_c*d`e`"), QStringLiteral("# Heading\n- item"), QStringLiteral("back\\slash")}) {
        SCOPED_TRACE(name.toStdString());
        SheetFixture fixture(name);
        const QString markdown = fixture.sheet.consequencesMarkdown();
        // A line break in the name is shown as a space, so "# Heading\n- item" is expected as "#
        // Heading - item" within the sentence.
        const QString shownName = QString(name).replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(renderedText(markdown),
            QStringLiteral("This action cannot be undone. This will permanently remove the ") + shownName
                + QStringLiteral(" profile, build configurations, and notarization settings from Vellport."));
        EXPECT_EQ(boldRuns(markdown), (QStringList {QStringLiteral("cannot"), shownName}));
    }
}

TEST(DeleteAppConfirmationTexts, TitleAndCopyHelp)
{
    SheetFixture fixture(QStringLiteral("Notes"));
    EXPECT_EQ(fixture.sheet.title(), QStringLiteral("Delete Notes?"));
    EXPECT_EQ(fixture.sheet.copyHelp(), QStringLiteral("Click to copy \"Notes\""));
}

// The sheet lives on between presentations: each one starts with an empty field and may confirm once again.
TEST(DeleteAppConfirmationConfirm, ANewPresentationStartsAfresh)
{
    SheetFixture fixture(QStringLiteral("Notes"));
    fixture.sheet.setConfirmationInput(QStringLiteral("Notes"));
    fixture.sheet.copyName();
    ASSERT_TRUE(fixture.sheet.confirm());

    fixture.sheet.reset();
    EXPECT_EQ(fixture.sheet.confirmationInput(), QString());
    EXPECT_FALSE(fixture.sheet.hasCopied());
    EXPECT_FALSE(fixture.sheet.canDelete());
    fixture.sheet.setConfirmationInput(QStringLiteral("Notes"));
    // Watching starts after the first confirmation, so the count of 1 belongs to the second
    // presentation alone.
    QSignalSpy confirmed(&fixture.sheet, &DeleteAppConfirmation::confirmed);
    EXPECT_TRUE(fixture.sheet.submit());
    EXPECT_EQ(confirmed.count(), 1);
}
