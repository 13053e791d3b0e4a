#include "AwaitTask.h"
#include "CanvasTestSupport.h"
#include "ProfileTestSupport.h"
#include "StudioConsoleLogModel.h"
#include "StudioConsoleViewModel.h"
#include "WaitUntil.h"
#include "WindowScreenshot.h"
#include "foundation/ManualClock.h"
#include "pipeline/PipelineManager.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

class FakePasteboard : public StudioPasteboard
{
public:
    bool setPlainText(const QString &text) override
    {
        texts.append(text);
        return accepts;
    }
    bool accepts = true;
    QStringList texts;
};

struct ConsoleFixture : ::testing::Test
{
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(720000000.0);
    std::unique_ptr<PipelineManager> pipeline;

    void SetUp() override
    {
        PipelineEnvironment environment;
        environment.clock = clock;
        environment.temporaryDirectory = folder.path();
        pipeline = std::make_unique<PipelineManager>(nullptr, environment);
    }

    // Lines as the pipeline publishes them: appended, then moved into its visible log in one batch.
    void log(int count, const QString &prefix = QStringLiteral("line"))
    {
        for (int index = 0; index < count; ++index)
            pipeline->appendLog(prefix + QLatin1Char(' ') + QString::number(index));
        pipeline->flushPendingLogs();
    }

    // Lets the model take the log's last batch in its steps.
    static void catchUp(const StudioConsoleLogModel &model)
    {
        for (int turn = 0; turn < 100 && !model.isCaughtUp(); ++turn)
            QCoreApplication::processEvents();
    }

    static QString text(const StudioConsoleLogModel &model, int row)
    {
        return model.data(model.index(row), StudioConsoleLogModel::TextRole).toString();
    }
};

TEST(StudioConsoleLineColor, FirstMatchWins)
{
    const std::tuple<const char *, bool, const char *> cases[] = {
        {"   Success: archived", true, "red"},
        {"   Success: archived", false, "green"},
        {"Successfully notarized", false, "green"},
        {"   Warning: no feed; Successfully skipped", false, "green"},
        {"   Warning: feed not found", false, "yellow"},
        {"warning: lower case", false, "plain"},
        {"success: lower case", false, "plain"},
        {"[1/6] Building Xcode Archive", false, "plain"},
    };
    for (const auto &[text, isError, color] : cases)
        EXPECT_EQ(StudioConsoleLogModel::lineColor(QString::fromLatin1(text), isError), QString::fromLatin1(color))
            << text;
}

TEST_F(ConsoleFixture, TheModelAppendsBatchesAndDropsTheOldestAtTheCapWithoutRebuilding)
{
    StudioConsoleLogModel model;
    model.setPipelineManager(pipeline.get());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy appended(&model, &StudioConsoleLogModel::linesAppended);

    log(150, QStringLiteral("first"));
    catchUp(model);
    EXPECT_EQ(model.count(), 150);
    log(1900, QStringLiteral("second"));
    catchUp(model);
    ASSERT_EQ(model.count(), 2000);
    EXPECT_EQ(text(model, 0), QStringLiteral("first 50"));
    EXPECT_EQ(text(model, 1999), QStringLiteral("second 1899"));

    // At the cap the count no longer changes, yet the console is still told to follow the newest line.
    appended.clear();
    log(30, QStringLiteral("third"));
    EXPECT_EQ(model.count(), 2000);
    EXPECT_EQ(text(model, 1999), QStringLiteral("third 29"));
    EXPECT_EQ(appended.count(), 1);

    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(inserts.count(), 3);
    EXPECT_GE(removes.count(), 2);
}

// A burst into a short list arrives in steps, one per turn of the event loop, each at most doubling the rows: the
// rows are always the log's first lines in order, and the last step shows them all.
TEST_F(ConsoleFixture, ABurstReachesAShortListInStepsThatKeepEveryLineInOrder)
{
    StudioConsoleLogModel model;
    model.setPipelineManager(pipeline.get());
    QSignalSpy appended(&model, &StudioConsoleLogModel::linesAppended);
    // Tool output of a running release: 500 lines waiting in the inbox, published in one batch.
    const auto post = pipeline->logInbox()->callback();
    for (int index = 0; index < 500; ++index)
        post(QStringLiteral("line ") + QString::number(index));
    pipeline->stopLogStreaming();
    EXPECT_EQ(model.count(), StudioConsoleLogModel::firstStepRows);
    int steps = 1;
    for (int turn = 0; turn < 100 && !model.isCaughtUp(); ++turn) {
        const int before = model.count();
        QCoreApplication::processEvents();
        if (model.count() == before)
            continue;
        ++steps;
        EXPECT_LE(model.count(), 2 * before);
        for (int row = 0; row < model.count(); row += 97)
            ASSERT_EQ(text(model, row), QStringLiteral("line %1").arg(row));
    }
    ASSERT_EQ(model.count(), 500);
    EXPECT_EQ(text(model, 499), QStringLiteral("line 499"));
    EXPECT_GE(steps, 5);
    EXPECT_EQ(appended.count(), steps);

    // Taken up when the console first shows it, a long log arrives the same way, without following it.
    StudioConsoleLogModel later;
    QSignalSpy laterAppended(&later, &StudioConsoleLogModel::linesAppended);
    later.setPipelineManager(pipeline.get());
    EXPECT_EQ(later.count(), StudioConsoleLogModel::firstStepRows);
    catchUp(later);
    EXPECT_EQ(later.count(), 500);
    EXPECT_EQ(laterAppended.count(), 0);
}

// The shown console stays where it is when it appears, then follows every new batch to the newest line, also once
// the list is full and a batch no longer changes its number of lines.
TEST_F(ConsoleFixture, TheShownConsoleFollowsTheNewestLineAlsoAtTheCap)
{
    log(2000, QStringLiteral("earlier"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("pipeline"), QVariant::fromValue(pipeline.get())}});
    engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property PipelineManager pipeline
    property alias logConsole: logConsole
    width: 600; height: 240; visible: true
    StudioConsoleView { id: logConsole; anchors.fill: parent; pipelineManager: root.pipeline }
})");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    WindowScreenshot::grabWhenRendered(window);
    auto *list = window->property("logConsole").value<QObject *>()->property("logList").value<QObject *>();
    ASSERT_NE(list, nullptr);
    // The list takes up the log in a few steps.
    for (int turn = 0; turn < 100 && list->property("count").toInt() < 2000; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(list->property("atYBeginning").toBool());

    const auto followed = [&] {
        for (int turn = 0; turn < 100 && !list->property("atYEnd").toBool(); ++turn)
            QCoreApplication::processEvents();
        return list->property("atYEnd").toBool();
    };
    log(30, QStringLiteral("later"));
    EXPECT_EQ(list->property("count").toInt(), 2000);
    EXPECT_TRUE(followed());

    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    ASSERT_FALSE(list->property("atYEnd").toBool());
    log(5, QStringLiteral("last"));
    EXPECT_EQ(list->property("count").toInt(), 2000);
    EXPECT_TRUE(followed());
}

// The console as a window shows it, with the pipeline's log as it stands.
struct ShownConsole
{
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    QQuickItem *list = nullptr;

    ShownConsole(PipelineManager *pipeline, int height)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties(
            {{QStringLiteral("pipeline"), QVariant::fromValue(pipeline)}, {QStringLiteral("height"), height}});
        engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property PipelineManager pipeline
    property alias logConsole: logConsole
    width: 600; visible: true
    StudioConsoleView { id: logConsole; anchors.fill: parent; pipelineManager: root.pipeline }
})");
        if (engine.rootObjects().size() != 1)
            return;
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window)
            return;
        // The first frame only: a long log is still being taken up.
        WindowScreenshot::grabWhenRendered(window);
        list = window->property("logConsole").value<QObject *>()->property("logList").value<QQuickItem *>();
    }

    // The row showing `text` within the list's visible area, from its top and bottom edge; none when no row
    // shows it.
    std::optional<QRectF> shownRow(const QString &text) const
    {
        QList<QQuickItem *> items {list};
        for (qsizetype index = 0; index < items.size(); ++index) {
            QQuickItem *item = items.at(index);
            if (item->property("line").toString() == text && item->isVisible())
                return item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
            items.append(item->childItems());
        }
        return std::nullopt;
    }
    // The whole row of `text` is in view, once the window has drawn its next frame.
    bool showsWhole(const QString &text) const
    {
        WindowScreenshot::grabWhenRendered(window);
        const std::optional<QRectF> row = shownRow(text);
        return row && row->height() > 0 && row->top() >= 0 && row->bottom() <= list->height();
    }
};

// New lines bring the newest one wholly into view, however far the list has got in taking up the log: while it
// is still taking up a full log, once it has, at the cap, and in a list that is not full.
TEST_F(ConsoleFixture, NewLinesBringTheNewestLineWhollyIntoView)
{
    struct Case
    {
        const char *name;
        int earlier;
        bool takenUp;
        int height;
        QString newest = QStringLiteral("Successfully packaged Orbit in 12.4s!");
    };
    const Case cases[] = {
        {"full log, still being taken up", 2400, false, 220},
        {"full log, taken up", 2400, true, 220},
        {"short log, still being taken up", 40, false, 160},
        {"short log, taken up", 40, true, 160},
        {"a few lines", 3, true, 240},
        {"a newest line that wraps", 2400, true, 220,
            QStringLiteral("Error: ")
                + QStringLiteral("/Users/jane/Orbit/Sources/Deeply/Nested/Folder/File.swift ").repeated(6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pipeline->clearLogs();
        log(c.earlier, QStringLiteral("earlier"));
        ShownConsole shown(pipeline.get(), c.height);
        ASSERT_NE(shown.list, nullptr);
        if (c.takenUp) {
            ASSERT_TRUE(waitUntil([&] { return shown.list->property("count").toInt() == pipeline->logs().size(); }));
        }
        for (const QString &text : {QStringLiteral("   Success: Disk image signed"),
                 QStringLiteral("   Warning: Notarization skipped for a local build"), c.newest})
            pipeline->appendLog(text);
        pipeline->flushPendingLogs();
        EXPECT_TRUE(waitUntil([&] { return shown.showsWhole(c.newest); }));
        // The line before it too, right above it.
        const std::optional<QRectF> before
            = shown.shownRow(QStringLiteral("   Warning: Notarization skipped for a local build"));
        ASSERT_TRUE(before.has_value());
        EXPECT_GE(before->top(), 0);
    }
}

// The first shown item under `item`, itself included, whose type is `typeName` (or inherits it), in the scene.
QRectF shownPart(QQuickItem *item, const char *typeName)
{
    if (!item || !item->isVisible())
        return {};
    if (item->inherits(typeName) || QByteArray(item->metaObject()->className()).startsWith(typeName))
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (QQuickItem *child : item->childItems()) {
        const QRectF found = shownPart(child, typeName);
        if (!found.isNull())
            return found;
    }
    return {};
}

// The header's lone copy icon keeps clear of its neighbours, so it reads as a button of its own and not as the
// icon of "Clear" or of "Open Log Window"; "Clear" empties the log.
TEST_F(ConsoleFixture, TheCopyIconStandsApartFromTheLabelsBesideIt)
{
    log(3);
    ShownConsole shown(pipeline.get(), 240);
    ASSERT_NE(shown.list, nullptr);
    const auto button
        = [&](const char *name) { return shown.window->findChild<QQuickItem *>(QString::fromLatin1(name)); };
    QQuickItem *open = button("openLogWindowButton");
    QQuickItem *copy = button("copyOutputButton");
    QQuickItem *clear = button("clearLogButton");
    ASSERT_TRUE(open && copy && clear);
    const QRectF openSymbol = shownPart(open, "StudioSymbol");
    const QRectF openLabel = shownPart(open, "QQuickText");
    const QRectF copySymbol = shownPart(copy, "StudioSymbol");
    const QRectF clearLabel = shownPart(clear, "QQuickText");
    ASSERT_FALSE(openSymbol.isNull() || openLabel.isNull() || copySymbol.isNull() || clearLabel.isNull());
    // Within a button, an icon stands this far from its label.
    const qreal withinButton = openLabel.left() - openSymbol.right();
    ASSERT_GT(withinButton, 0);
    EXPECT_GE(clearLabel.left() - copySymbol.right(), 2 * withinButton);
    EXPECT_GE(copySymbol.left() - openLabel.right(), 2 * withinButton);
    EXPECT_NEAR(copySymbol.center().y(), clearLabel.center().y(), 1);

    QTest::mouseClick(shown.window, Qt::LeftButton, Qt::NoModifier,
        clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
    EXPECT_TRUE(pipeline->logs().isEmpty());
}

// Only the line under the pointer becomes selectable text; it must be created when the pointer rests on it.
TEST_F(ConsoleFixture, TheLineUnderThePointerBecomesSelectableText)
{
    log(3);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("pipeline"), QVariant::fromValue(pipeline.get())}});
    engine.loadData(R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property PipelineManager pipeline
    width: 600; height: 240; visible: true
    StudioConsoleView { anchors.fill: parent; pipelineManager: root.pipeline }
})");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    WindowScreenshot::grabWhenRendered(window);

    // Delegates are items of the list, not always its QObject children: walk the item tree.
    const auto allItems = [&] {
        QList<QQuickItem *> items {window->contentItem()};
        for (qsizetype i = 0; i < items.size(); ++i)
            items.append(items.at(i)->childItems());
        return items;
    };
    const auto editors = [&] {
        QStringList texts;
        for (QQuickItem *item : allItems()) {
            if (item->inherits("QQuickTextEdit") && item->isVisible())
                texts.append(item->property("text").toString());
        }
        return texts;
    };
    EXPECT_EQ(editors(), QStringList());

    // The pointer over the first line of the list.
    QQuickItem *firstLine = nullptr;
    for (QQuickItem *item : allItems()) {
        if (item->inherits("QQuickText") && item->property("text").toString() == QStringLiteral("line 0"))
            firstLine = item;
    }
    ASSERT_NE(firstLine, nullptr);
    const QPoint over = firstLine->mapToScene(QPointF(4, firstLine->height() / 2)).toPoint();
    QTest::mouseMove(window, over);
    for (int turn = 0; turn < 50 && editors().isEmpty(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(editors(), QStringList {QStringLiteral("line 0")});
}

TEST_F(ConsoleFixture, ClearingEmptiesTheListAndFollowsNothing)
{
    StudioConsoleLogModel model;
    model.setPipelineManager(pipeline.get());
    log(5);
    QSignalSpy appended(&model, &StudioConsoleLogModel::linesAppended);
    pipeline->clearLogs();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(appended.count(), 0);
    log(2);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(text(model, 0), QStringLiteral("line 0"));
    EXPECT_EQ(appended.count(), 1);
}

TEST_F(ConsoleFixture, RowsCarryTheTextAndItsColour)
{
    StudioConsoleLogModel model;
    model.setPipelineManager(pipeline.get());
    pipeline->appendLog(QStringLiteral("   Success: signed"));
    pipeline->appendLog(QStringLiteral("Error: archive failed"), true);
    pipeline->flushPendingLogs();
    EXPECT_EQ(model.data(model.index(0), StudioConsoleLogModel::ColorRole), QStringLiteral("green"));
    EXPECT_EQ(model.data(model.index(1), StudioConsoleLogModel::ColorRole), QStringLiteral("red"));
    EXPECT_TRUE(model.data(model.index(1), StudioConsoleLogModel::IsErrorRole).toBool());
}

TEST_F(ConsoleFixture, CopyPutsTheWholeLogFileOnThePasteboardAndShowsTwoSecondsOfFeedback)
{
    auto pasteboard = std::make_shared<FakePasteboard>();
    StudioConsoleViewModel viewModel(pasteboard, clock);
    log(2100);
    awaitTask(viewModel.copyOutput(pipeline.get()));
    ASSERT_EQ(pasteboard->texts.size(), 1);
    // Every line logged since the run started, also those the console no longer holds.
    EXPECT_EQ(pasteboard->texts.first().count(QLatin1Char('\n')), 2100);
    EXPECT_TRUE(pasteboard->texts.first().startsWith(QStringLiteral("line 0\nline 1\n")));
    EXPECT_TRUE(viewModel.didCopy());
    EXPECT_FALSE(viewModel.isCopying());
    EXPECT_TRUE(viewModel.copyStatus().isEmpty());

    clock->advance(1.9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewModel.didCopy());
    clock->advance(0.2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewModel.didCopy());
}

TEST_F(ConsoleFixture, ASecondCopyRestartsTheFeedback)
{
    auto pasteboard = std::make_shared<FakePasteboard>();
    StudioConsoleViewModel viewModel(pasteboard, clock);
    log(3);
    awaitTask(viewModel.copyOutput(pipeline.get()));
    clock->advance(1.5);
    QCoreApplication::processEvents();
    QSignalSpy feedback(&viewModel, &StudioConsoleViewModel::didCopyChanged);
    awaitTask(viewModel.copyOutput(pipeline.get()));
    // Off, then on again.
    EXPECT_EQ(feedback.count(), 2);
    clock->advance(1.5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewModel.didCopy());
    clock->advance(0.6);
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewModel.didCopy());
}

TEST_F(ConsoleFixture, NothingToCopyAndARefusingPasteboardLeaveAMessage)
{
    auto pasteboard = std::make_shared<FakePasteboard>();
    StudioConsoleViewModel viewModel(pasteboard, clock);
    awaitTask(viewModel.copyOutput(pipeline.get()));
    EXPECT_EQ(viewModel.copyStatus(), QStringLiteral("No release output to copy."));
    EXPECT_TRUE(pasteboard->texts.isEmpty());

    log(4);
    pipeline->clearLogs();
    awaitTask(viewModel.copyOutput(pipeline.get()));
    EXPECT_EQ(viewModel.copyStatus(), QStringLiteral("No release output to copy."));

    log(1);
    pasteboard->accepts = false;
    awaitTask(viewModel.copyOutput(pipeline.get()));
    EXPECT_EQ(viewModel.copyStatus(), QStringLiteral("Could not copy release output. Try again."));
    EXPECT_FALSE(viewModel.didCopy());
    EXPECT_FALSE(viewModel.isCopying());
}

TEST_F(ConsoleFixture, AFeedbackTimerOutlivingItsConsoleChangesNothing)
{
    auto pasteboard = std::make_shared<FakePasteboard>();
    auto viewModel = std::make_unique<StudioConsoleViewModel>(pasteboard, clock);
    log(1);
    awaitTask(viewModel->copyOutput(pipeline.get()));
    viewModel.reset();
    clock->advance(3);
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(ConsoleFixture, ACopyWhileTheLogIsBeingReadIsIgnored)
{
    // The log's reads and writes wait until the test lets them run, so the first copy is still reading.
    auto queue = std::make_shared<ManualSerialQueue>();
    PipelineEnvironment environment;
    environment.clock = clock;
    environment.temporaryDirectory = folder.path();
    environment.logQueue = queue;
    pipeline = std::make_unique<PipelineManager>(nullptr, environment);
    auto pasteboard = std::make_shared<FakePasteboard>();
    StudioConsoleViewModel viewModel(pasteboard, clock);
    log(3);
    auto first = viewModel.copyOutput(pipeline.get());
    EXPECT_TRUE(viewModel.isCopying());
    awaitTask(viewModel.copyOutput(pipeline.get()));
    queue->runAll();
    awaitTask(std::move(first));
    EXPECT_EQ(pasteboard->texts.size(), 1);
}

} // namespace
