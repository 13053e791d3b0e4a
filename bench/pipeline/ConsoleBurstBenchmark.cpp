// The release-log console under a burst: 100,000 tool lines posted from four worker threads while the console is
// shown, reaching it through the pipeline's log as a running release streams it (drained every 0.1 seconds,
// at most the newest 2,000 lines kept). A turning square keeps the window drawing frames; reports the longest
// frame (the main thread's work from the frame's update request, through laying out the list, to the frame's end),
// the longest time between two frames (which the render loop paces at the screen's refresh), the longest stall of
// a 1 ms heartbeat on the main thread, the rows the console holds and the resident memory it grew by. Reference, in the
// same run: the same burst shown the naive way, as one big text that every batch is appended to. `--quick` posts 2,000
// lines only to prove it works.

#include "LogBurst.h"
#include "VellportQmlModules.h"
#include "pipeline/PipelineManager.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

const QByteArray studioConsole = R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property PipelineManager pipeline
    width: 900; height: 320; visible: true
    StudioConsoleView { anchors.fill: parent; pipelineManager: root.pipeline }
    Rectangle { width: 12; height: 12; color: "red"; RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite } }
})";

// The naive console: one text that receives every new line; the pipeline code feeds it below.
const QByteArray bigTextConsole = R"(
import QtQuick
Window {
    required property QtObject pipeline
    property alias log: log
    width: 900; height: 320; visible: true; color: "black"
    Flickable {
        anchors.fill: parent; contentHeight: log.height; clip: true
        TextEdit { id: log; objectName: "log"; width: parent.width; readOnly: true; color: "white"; font.family: "monospace"; font.pixelSize: 11; textFormat: TextEdit.PlainText }
    }
    Rectangle { width: 12; height: 12; color: "red"; RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite } }
})";

// Starts a frame's clock when the window is asked for the frame, before its items are polished and laid out.
class FrameStart : public QObject
{
public:
    explicit FrameStart(QElapsedTimer &clock)
        : m_clock(clock)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            m_clock.restart();
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer &m_clock;
};

struct Figures
{
    // From the frame's update request to its end: polishing, laying out, synchronising and drawing.
    double longestFrameMs = 0;
    // Between two drawn frames, paced by the render loop.
    double longestIntervalMs = 0;
    int frames = 0;
    double longestStallMs = 0;
    double longestWorkMs = 0;
    qint64 rssGrowthKiB = 0;
    int rows = -1;
    double burstMs = 0;
};

// `spreadMs` above zero spreads each writer's lines evenly over that time instead of posting them at once.
Figures runBurst(int lines, bool bigText, int spreadMs = 0)
{
    QTemporaryDir folder;
    PipelineEnvironment environment;
    environment.temporaryDirectory = folder.path();
    PipelineManager manager(nullptr, environment);
    const std::shared_ptr<PipelineLogInbox> inbox = manager.logInbox();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("pipeline"), QVariant::fromValue(&manager)}});
    engine.loadData(bigText ? bigTextConsole : studioConsole);
    if (engine.rootObjects().isEmpty())
        return {};
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());

    // The naive console appends every new line of each published batch.
    QObject *log = window->findChild<QObject *>(QStringLiteral("log"));
    QUuid lastShown;
    if (bigText && log) {
        QObject::connect(&manager, &PipelineManager::logsChanged, log, [&] {
            const QList<ReleaseLogEntry> &entries = manager.logs();
            qsizetype from = 0;
            for (qsizetype i = entries.size() - 1; i >= 0; --i) {
                if (entries.at(i).id == lastShown) {
                    from = i + 1;
                    break;
                }
            }
            QStringList added;
            for (qsizetype i = from; i < entries.size(); ++i)
                added.append(entries.at(i).text);
            if (!entries.isEmpty())
                lastShown = entries.last().id;
            if (!added.isEmpty())
                QMetaObject::invokeMethod(log, "append", Q_ARG(QString, added.join(QLatin1Char('\n'))));
        });
    }

    // A console that has shown a line before (its font and row type loaded), then cleared; the first frames
    // settle before measuring.
    manager.appendLog(QStringLiteral("   Success: warmed up"));
    manager.flushPendingLogs();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    manager.clearLogs();
    lastShown = QUuid();
    if (log)
        log->setProperty("text", QString());
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();

    Figures figures;
    const qint64 rssBefore = logburst::residentKiB();
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const auto frameConnection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        figures.longestIntervalMs = std::max(figures.longestIntervalMs, double(sinceFrame.nsecsElapsed()) / 1e6);
        ++figures.frames;
        sinceFrame.restart();
    });
    QElapsedTimer frameWork;
    frameWork.start();
    FrameStart frameStart(frameWork);
    window->installEventFilter(&frameStart);
    const auto frameEnd = QObject::connect(
        window, &QQuickWindow::afterFrameEnd, window,
        [&] { figures.longestFrameMs = std::max(figures.longestFrameMs, double(frameWork.nsecsElapsed()) / 1e6); },
        Qt::DirectConnection);
    logburst::StallHeartbeat heartbeat;

    manager.startLogStreaming();
    heartbeat.start();
    // A few more ticks after the writers are done show the rest.
    figures.burstMs = logburst::postBurst(inbox, lines, spreadMs, 400);
    manager.stopLogStreaming();
    figures.longestStallMs = heartbeat.longestMs();
    figures.longestWorkMs = heartbeat.longestWorkMs();
    for (const auto &connection : {frameConnection, frameEnd})
        QObject::disconnect(connection);
    window->removeEventFilter(&frameStart);

    figures.rssGrowthKiB = logburst::residentKiB() - rssBefore;
    if (!bigText) {
        if (QObject *list = window->findChild<QObject *>(QStringLiteral("logList")))
            figures.rows = list->property("count").toInt();
    }
    return figures;
}

void print(const char *title, const Figures &figures)
{
    std::printf("  %s\n", title);
    std::printf("    longest frame:             %8.1f ms over %d frames (goal: at most 16 ms)\n",
        figures.longestFrameMs, figures.frames);
    std::printf("    longest between frames:    %8.1f ms (the render loop paces frames at the refresh)\n",
        figures.longestIntervalMs);
    std::printf("    longest main-thread stall: %8.1f ms (1 ms heartbeat)\n", figures.longestStallMs);
    std::printf("    most main-thread work between beats: %.1f ms (processor time; the rest of a stall is waiting "
                "for a core)\n",
        figures.longestWorkMs);
    std::printf("    resident memory growth:    %8lld KiB\n", qlonglong(figures.rssGrowthKiB));
    if (figures.rows >= 0)
        std::printf("    rows in the console:       %8d\n", figures.rows);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const int lines = quick ? 2000 : 100000;

    const Figures idle = runBurst(0, false);
    const Figures console = runBurst(lines, false);
    const Figures stream = runBurst(lines, false, quick ? 200 : 3000);
    const Figures reference = runBurst(quick ? 2000 : 20000, true);

    std::printf("Release-log console: %d lines from 4 threads in one burst while the console is shown "
                "(posted in %.1f ms)\n",
        lines, console.burstMs);
    print("the console (a list over the pipeline's newest 2,000 lines):", console);
    const QByteArray streamTitle
        = QStringLiteral("the console, the same lines spread over %1 s (the list at its cap, a batch "
                         "replacing its oldest lines):")
              .arg(quick ? 0.2 : 3.0)
              .toUtf8();
    print(streamTitle.constData(), stream);
    print("the same window with no lines arriving (what the machine allows):", idle);
    const QByteArray referenceTitle
        = QStringLiteral("reference: %1 lines appended to one big text as each batch arrives:")
              .arg(quick ? 2000 : 20000)
              .toUtf8();
    print(referenceTitle.constData(), reference);
    if (console.frames == 0) {
        std::printf("  !! no frame was drawn\n");
        return 1;
    }
    const double longestFrame = std::max(console.longestFrameMs, stream.longestFrameMs);
    const bool bounded = console.rows >= 0 && console.rows <= 2000 && stream.rows >= 0 && stream.rows <= 2000;
    std::printf("  frame goal (16 ms): %s; memory bounded by the 2,000-line cap: %s\n",
        longestFrame <= 16.0 ? "met" : "missed on this machine (see the idle window beside it)",
        bounded ? "yes" : "NO");
    const double longestStall = std::max(console.longestStallMs, stream.longestStallMs);
    const double longestWork = std::max(console.longestWorkMs, stream.longestWorkMs);
    std::printf("  stall goal (16 ms): %s (longest stall %.1f ms, of main-thread work %.1f ms; idle window %.1f ms)\n",
        longestStall <= 16.0 ? "met" : (longestWork <= 16.0 ? "work met, stall missed on this machine" : "missed"),
        longestStall, longestWork, idle.longestStallMs);
    // Frame times follow the machine's load; what must hold everywhere is the bounded list.
    return bounded ? 0 : 1;
}
