// The memory a release leaves behind: one start of the real program's window shipping release after release on the
// fake release engines (the review, every stage of the run with its log, the end, and back to the studio), the heap
// in use and the resident size measured after each, once the window has settled. Ours: the growth per release on
// the GPU scene graph (OpenGL; on a machine without a display, in a private Xvfb). Reference, in the same run: the
// same releases on the software scene graph, which keeps no graphics buffers. Each runs as a process of its own,
// started by this one with `--path gpu` or `--path software`. The first two releases are left out of the growth:
// they fill the caches that every later release reuses (glyphs, pictures, the views' first creation). `--quick`
// ships two releases on each path (the first as warm-up) only to prove it works.

#include "BenchFigures.h"
#include "FakeReleaseEngines.h"
#include "QuickFrames.h"
#include "StudioInspectorController.h"
#include "VellportApp.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <optional>

namespace {

constexpr int kWarmUpReleases = 2;

// What malloc has handed out and not had back, in KiB (the graphics driver's buffers of a GPU scene graph on Mesa
// are among them).
qint64 heapInUseKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) / 1024);
}

template<typename Condition> bool waitFor(Condition condition, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// The app's folder as a release needs it: an icon set with a 1024-pixel icon and the update key.
void writeAppFiles(const QString &home, FakeReleaseEngines &engines)
{
    const QString iconSet = QDir(home).filePath(QStringLiteral("Orbit/Assets.xcassets/AppIcon.appiconset"));
    QDir().mkpath(iconSet);
    QImage icon(1024, 1024, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x30, 0x70, 0xe0));
    painter.drawRoundedRect(QRectF(100, 100, 824, 824), 180, 180);
    painter.end();
    icon.save(iconSet + QStringLiteral("/icon_1024.png"));
    QFile contents(iconSet + QStringLiteral("/Contents.json"));
    if (contents.open(QIODevice::WriteOnly))
        contents.write(R"({"images":[{"filename":"icon_1024.png","idiom":"mac","scale":"2x","size":"512x512"}]})");
    engines.icon = icon;
    QDir(home).mkpath(QStringLiteral(".sparkle"));
    QFile key(QDir(home).filePath(QStringLiteral(".sparkle/ed25519_priv")));
    if (key.open(QIODevice::WriteOnly))
        key.write("key");
}

const QStringList kStages {QStringLiteral("sourceStatus"), QStringLiteral("archive"), QStringLiteral("inspect"),
    QStringLiteral("buildDiskImage"), QStringLiteral("signUpdate"), QStringLiteral("publishGitHubRelease"),
    QStringLiteral("deploy")};

// Ships `releases` releases in the real window and prints "release <n> heap <KiB> resident <KiB>" after each.
int shipReleases(int releases, int framesPerStage)
{
    QTemporaryDir folder;
    const QString home = folder.path();
    auto engines = std::make_shared<FakeReleaseEngines>(QDir(home).filePath(QStringLiteral("work")));
    engines->publishingOrbit(home);
    writeAppFiles(home, *engines);
    for (const QString &stage : kStages) {
        QStringList lines;
        for (int line = 0; line < 40; ++line)
            lines.append(QStringLiteral("   %1: step %2 of 40 /tmp/Vellport-%3/Orbit.app")
                             .arg(stage)
                             .arg(line)
                             .arg(qHash(stage) + line, 0, 16));
        engines->logLines.insert(stage, lines);
    }

    VellportApp::applyLook();
    VellportApp::Environment environment = VellportApp::Environment::standard();
    environment.profileStore.homeDirectory = home;
    environment.pipeline.engines = engines;
    environment.pipeline.sounds = std::make_shared<RecordingSounds>();
    environment.pipeline.homeDirectory = home;
    environment.pipeline.temporaryDirectory = QDir(home).filePath(QStringLiteral("tmp"));
    OnboardingProgress ended;
    ended.isComplete = true;
    environment.defaults->setValue(OnboardingProgressStore::standardKey(), ended.toJson());
    VellportApp vellport(environment);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window
        = qobject_cast<QQuickWindow *>(engine.rootObjects().first()->property("mainWindow").value<QObject *>());
    window->resize(1300, 900);
    quickframes::FrameWork frames(window);
    frames.frames(30, 2000);
    const bool software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("scene graph %s\n", software ? "software" : "gpu");
    auto *studio = window->property("studio").value<QObject *>();
    auto *controller = qobject_cast<StudioInspectorController *>(studio->property("controller").value<QObject *>());
    PipelineManager *pipeline = vellport.pipelineManager();

    for (int release = 1; release <= releases; ++release) {
        QString held;
        engines->holdAt = kStages.first();
        engines->onHold = [&](const QString &name) { held = name; };
        controller->shipSelectedProfile();
        if (!waitFor([&] { return controller->showingPreFlightSheet() && !controller->isPreparingRelease(); })) {
            std::printf("!! release %d: the review did not open\n", release);
            return 1;
        }
        frames.frames(framesPerStage, 1000);
        controller->preFlightShipAnyway(controller->selectedProfileIDText());
        if (!waitFor([&] { return pipeline->isRunning() || pipeline->completedManifest(); }, 10000)) {
            std::printf("!! release %d did not start\n", release);
            return 1;
        }
        // Each stage holds while the run view draws a few frames of it, then goes on.
        while (pipeline->isRunning()) {
            if (!held.isEmpty()) {
                frames.frames(framesPerStage, 1000);
                const qsizetype next = kStages.indexOf(held) + 1;
                held.clear();
                engines->holdAt = next < kStages.size() ? kStages.at(next) : QString();
                engines->release();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        engines->onHold = {};
        if (!pipeline->completedManifest()) {
            std::printf("!! release %d failed: %s\n", release, qPrintable(pipeline->errorMessageText()));
            return 1;
        }
        frames.frames(40, 1000);
        QQuickItem *back = nullptr;
        if (!waitFor(
                [&] { return (back = findVisible(window->contentItem(), QStringLiteral("returnToStudioButton"))); },
                5000)) {
            std::printf("!! release %d: no way back to the studio\n", release);
            return 1;
        }
        QMetaObject::invokeMethod(back, "clicked");
        frames.frames(30, 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frames.frames(5, 300);
        malloc_trim(0);
        std::printf("release %d heap %lld resident %lld\n", release, heapInUseKiB(), benchfigures::residentKiB());
        std::fflush(stdout);
    }
    return 0;
}

struct Run
{
    bool ran = false;
    bool gpu = false;
    std::vector<qint64> heapKiB;
    std::vector<qint64> residentKiB;

    // The growth per release after the warm-up (a shorter one when there are fewer releases), in KiB.
    static double perRelease(const std::vector<qint64> &values)
    {
        if (values.size() < 2)
            return 0;
        const size_t warmUp = std::min(size_t(kWarmUpReleases), values.size() - 1);
        return double(values.back() - values.at(warmUp - 1)) / double(values.size() - warmUp);
    }
};

// A display with OpenGL for the GPU path: the one we run on if it has one, else a private Xvfb.
class GpuDisplay
{
public:
    ~GpuDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }

    // The platform and display for the GPU path; nothing when there is none.
    std::optional<std::pair<QString, QString>> open()
    {
        const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
        if (!qEnvironmentVariableIsEmpty("DISPLAY") && platform != QLatin1String("offscreen"))
            return std::pair {platform, qEnvironmentVariable("DISPLAY")};
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return std::nullopt;
        // The server writes the number of the display it found free to the descriptor it is given.
        m_server.start(xvfb,
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n'))
            return std::nullopt;
        return std::pair {QStringLiteral("xcb"), QLatin1Char(':') + QString::fromLatin1(number.trimmed())};
    }

private:
    QProcess m_server;
};

Run runPath(const QString &path, int releases, bool quick, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments {QStringLiteral("--path"), path, QStringLiteral("--releases"), QString::number(releases)};
    if (quick)
        arguments.append(QStringLiteral("--quick"));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    Run run;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (line.startsWith("scene graph "))
            run.gpu = words.value(2) == "gpu";
        else if (line.startsWith("release ") && words.size() >= 6) {
            run.heapKiB.push_back(words.at(3).toLongLong());
            run.residentKiB.push_back(words.at(5).toLongLong());
        } else if (line.startsWith("!!"))
            std::printf("  %s: %s\n", qPrintable(path), line.constData());
    }
    run.ran
        = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && run.heapKiB.size() == size_t(releases);
    return run;
}

void printRun(const char *name, const Run &run)
{
    std::printf("  %-9s heap after each release (MiB):", name);
    for (const qint64 kib : run.heapKiB)
        std::printf(" %.1f", double(kib) / 1024);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool quick = arguments.contains(QStringLiteral("--quick"));
    if (arguments.contains(QStringLiteral("--path"))) {
        const int releases = arguments.value(arguments.indexOf(QStringLiteral("--releases")) + 1).toInt();
        return shipReleases(releases, quick ? 3 : 10);
    }

    const int releases = quick ? 2 : kWarmUpReleases + 8;
    QProcessEnvironment software = QProcessEnvironment::systemEnvironment();
    software.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    QProcessEnvironment gpu = QProcessEnvironment::systemEnvironment();
    gpu.remove(QStringLiteral("QT_QUICK_BACKEND"));
    gpu.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    GpuDisplay display;
    const auto opened = display.open();
    if (opened) {
        if (opened->first.isEmpty())
            gpu.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            gpu.insert(QStringLiteral("QT_QPA_PLATFORM"), opened->first);
        gpu.insert(QStringLiteral("DISPLAY"), opened->second);
    }

    std::printf("%d releases in one start of the window, the first %d left out as warm-up\n", releases,
        std::min(kWarmUpReleases, releases - 1));
    const Run ours = opened ? runPath(QStringLiteral("gpu"), releases, quick, gpu) : Run {};
    const Run reference = runPath(QStringLiteral("software"), releases, quick, software);
    if (!reference.ran) {
        std::printf("  !! the software path did not ship every release\n");
        return 1;
    }
    printRun("software", reference);
    if (!ours.ran || !ours.gpu) {
        std::printf("  GPU path: %s\n",
            !opened ? "no display with OpenGL and no Xvfb here; not measured"
                    : (ours.ran ? "the window fell back to the software scene graph; not measured"
                                : "!! did not ship every release"));
        return opened && !ours.ran ? 1 : 0;
    }
    printRun("GPU", ours);
    benchfigures::printRatio("heap kept per release, GPU scene graph", Run::perRelease(ours.heapKiB),
        Run::perRelease(reference.heapKiB), "KiB", "software scene graph");
    benchfigures::printRatio("resident growth per release, GPU", Run::perRelease(ours.residentKiB),
        Run::perRelease(reference.residentKiB), "KiB", "software scene graph");
    return 0;
}
