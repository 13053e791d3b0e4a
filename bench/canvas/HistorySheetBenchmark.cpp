// The release history sheet of an app with a long history (10,000 releases; `--releases N` for another count):
// the main thread's work to open the sheet, to select a release in the middle of the list (as a clicked release
// notification or a click does) and for each Up and Down arrow key, every figure the call plus the frames it
// causes; and the resident memory the open sheet adds. Reference, in the same run: a plain ListView over the same
// rows (their texts in a string list model, one line per row), opened, moved and measured the same way. Medians of
// five rounds, and for opening and selecting also the worst round, which the goal holds to. `--quick` uses 200
// releases only to prove it works.

#include "BenchFigures.h"
#include "QuickFrames.h"
#include "VellportQmlModules.h"
#include "profiles/ProfileStore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

const QByteArray sheetWindow = R"(
import QtQuick
import Vellport.Canvas
Window {
    id: root
    required property ProfileStore store
    required property string profileID
    property alias loader: loader
    width: 820; height: 560; visible: true
    Loader {
        id: loader
        active: false
        sourceComponent: StudioHistorySheet { profileStore: root.store; profileID: root.profileID }
    }
})";

// The same rows as one line of text each, selected and scrolled as the sheet's list is.
const QByteArray plainWindow = R"(
import QtQuick
Window {
    id: root
    required property var rows
    property alias loader: loader
    width: 820; height: 560; visible: true
    Loader {
        id: loader
        active: false
        focus: true
        sourceComponent: ListView {
            property int selectedRow: 0
            width: 230; height: 400; clip: true; focus: true
            model: root.rows
            function select(row) { selectedRow = row; positionViewAtIndex(row, ListView.Contain) }
            Keys.onUpPressed: select(Math.max(0, selectedRow - 1))
            Keys.onDownPressed: select(Math.min(count - 1, selectedRow + 1))
            delegate: Rectangle {
                required property int index
                required property string display
                width: ListView.view.width; height: 56
                border.width: 2; border.color: index === ListView.view.selectedRow ? "blue" : "transparent"
                Text { anchors.fill: parent; anchors.margins: 10; text: parent.display; wrapMode: Text.Wrap }
            }
        }
    }
})";

ProjectProfile appWithHistory(int count)
{
    ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"));
    QList<ReleaseManifest> releases;
    releases.reserve(count);
    for (int i = count; i >= 1; --i) {
        ReleaseManifest release;
        release.appName = QStringLiteral("Orbit");
        release.version = QStringLiteral("%1.%2.%3").arg(i / 100).arg(i / 10 % 10).arg(i % 10);
        release.buildNumber = QString::number(i);
        release.releaseDate = 600000000.0 + i * 3600.0;
        release.releaseNotes = QStringLiteral("## What's new in %1\n- Faster sync\n- Fixes a crash on start\n")
                                   .arg(release.version);
        if (i % 3 == 0) {
            WebsitePublication publication;
            publication.state = i % 2 ? WebsitePublicationState::live : WebsitePublicationState::needsAttention;
            publication.feedURL = QUrl(QStringLiteral("https://example.com/appcast.xml"));
            publication.downloadURL = QUrl(QStringLiteral("https://example.com/Orbit.dmg"));
            release.websitePublication = publication;
        }
        releases.append(release);
    }
    profile.setReleases(releases);
    return profile;
}

struct Figures
{
    double openMs = 0;
    double selectMs = 0;
    double worstOpenMs = 0;
    double worstSelectMs = 0;
    double arrowMs = 0; // the longest of the Up and Down presses of a round
    double memoryKiB = 0;
};

// Opens the loader's view `rounds` times; each round opens, selects the middle row, presses Down and Up a few
// times, and closes. `select` selects a row through the view's own path.
template<typename Select>
Figures measure(QQuickWindow *window, QObject *loader, int rows, int rounds, Select select)
{
    quickframes::FrameWork frames(window);
    // A round first that is not counted: the first view a process shows also loads its fonts, which the program
    // has done for its main window long before a sheet opens.
    frames.settle();
    loader->setProperty("active", true);
    frames.settle();
    loader->setProperty("active", false);
    std::vector<double> opens, selects, arrows, memory;
    for (int round = 0; round < rounds; ++round) {
        frames.settle();
        const qint64 before = benchfigures::residentKiB();
        QElapsedTimer clock;
        clock.start();
        loader->setProperty("active", true);
        double work = double(clock.nsecsElapsed()) / 1e6;
        opens.push_back(work + frames.frames());
        frames.settle();

        clock.restart();
        select(loader->property("item").value<QObject *>(), rows / 2);
        work = double(clock.nsecsElapsed()) / 1e6;
        selects.push_back(work + frames.frames());
        frames.settle();

        double longestArrow = 0;
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_Up}) {
            clock.restart();
            QTest::keyClick(window, key);
            work = double(clock.nsecsElapsed()) / 1e6;
            longestArrow = std::max(longestArrow, work + frames.frames());
        }
        arrows.push_back(longestArrow);
        memory.push_back(double(benchfigures::residentKiB() - before));
        loader->setProperty("active", false);
        frames.settle();
    }
    return {benchfigures::median(opens), benchfigures::median(selects),
        *std::max_element(opens.begin(), opens.end()), *std::max_element(selects.begin(), selects.end()),
        benchfigures::median(arrows), benchfigures::median(memory)};
}

QQuickWindow *load(QQmlApplicationEngine &engine, const QByteArray &qml, const QVariantMap &properties)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(properties);
    engine.loadData(qml);
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    quickframes::FrameWork(window).settle(300);
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const QStringList arguments = application.arguments();
    const bool quick = arguments.contains(QStringLiteral("--quick"));
    int count = quick ? 200 : 10000;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--releases")); at >= 0 && at + 1 < arguments.size())
        count = arguments.at(at + 1).toInt();
    const int rounds = quick ? 1 : 5;

    ProjectProfile profile = appWithHistory(count);
    ProfileStore store(QList<ProjectProfile> {profile});

    // The sheet: selected as a click or a notification selects, through its model.
    QQmlApplicationEngine sheetEngine;
    QQuickWindow *sheetWindow_ = load(sheetEngine, sheetWindow,
        {{QStringLiteral("store"), QVariant::fromValue(&store)},
            {QStringLiteral("profileID"), profile.id.toString(QUuid::WithoutBraces)}});
    if (!sheetWindow_) {
        std::printf("!! the sheet did not load\n");
        return 1;
    }
    const QList<ReleaseManifest> releases = profile.releases();
    const Figures sheet = measure(sheetWindow_, sheetWindow_->property("loader").value<QObject *>(), count, rounds,
        [&](QObject *item, int row) {
            QObject *history = item->property("history").value<QObject *>();
            QMetaObject::invokeMethod(history, "select", Q_ARG(QString, releases.at(row).version));
        });
    sheetWindow_->close();

    // The plain list: the rows' texts built first, as such a list needs them.
    QStringList lines;
    lines.reserve(count);
    const QLocale locale;
    for (const ReleaseManifest &release : releases) {
        QString line = QStringLiteral("v") + release.version + QStringLiteral("  Build ") + release.buildNumber
            + QLatin1Char('\n') + locale.toString(QDateTime::fromSecsSinceEpoch(qint64(release.releaseDate)));
        if (release.websitePublication)
            line += QStringLiteral("\nWebsite live");
        lines.append(line);
    }
    // What the list's texts hold counts as the plain list's memory: it keeps them for as long as it shows them.
    qint64 linesBytes = lines.capacity() * qint64(sizeof(QString));
    for (const QString &line : lines)
        linesBytes += line.capacity() * qint64(sizeof(QChar)) + 16;
    QStringListModel rowsModel(lines);
    QQmlApplicationEngine plainEngine;
    QQuickWindow *plainWindow_
        = load(plainEngine, plainWindow, {{QStringLiteral("rows"), QVariant::fromValue(&rowsModel)}});
    if (!plainWindow_) {
        std::printf("!! the plain list did not load\n");
        return 1;
    }
    Figures plain = measure(plainWindow_, plainWindow_->property("loader").value<QObject *>(), count, rounds,
        [](QObject *item, int row) { QMetaObject::invokeMethod(item, "select", Q_ARG(QVariant, row)); });
    plain.memoryKiB += double(linesBytes) / 1024;

    std::printf("Release history sheet with %d releases (main-thread work: the call and the frames it causes; "
                "medians of %d rounds)\n",
        count, rounds);
    bool met = true;
    const auto line = [&](const char *what, double ours, double reference, const char *unit, double absoluteGoal,
                          double ratioGoal) {
        benchfigures::printRatio(what, ours, reference, unit, "plain ListView", ratioGoal);
        if (absoluteGoal > 0) {
            const bool within = ours < absoluteGoal;
            std::printf("  %44s goal < %.0f %s: %s\n", "", absoluteGoal, unit, within ? "met" : "MISSED");
            met = met && within;
        }
        if (ratioGoal > 0)
            met = met && (reference <= 0 || ours / reference <= ratioGoal);
    };
    line("open the sheet", sheet.openMs, plain.openMs, "ms", 0, 0);
    line("open the sheet, worst round", sheet.worstOpenMs, plain.worstOpenMs, "ms", 16, 0);
    line("select the middle release", sheet.selectMs, plain.selectMs, "ms", 0, 0);
    line("select the middle release, worst round", sheet.worstSelectMs, plain.worstSelectMs, "ms", 16, 0);
    line("longest arrow key", sheet.arrowMs, plain.arrowMs, "ms", 16, 0);
    line("resident memory of the open sheet", sheet.memoryKiB, std::max(1.0, plain.memoryKiB), "KiB", 0, 2.0);
    std::printf("  goals: %s\n", met ? "met" : "not all met");
    return 0;
}
