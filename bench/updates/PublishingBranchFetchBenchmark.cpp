// Reading the feed committed on the website's publishing branch, as the pre-flight and the review do, from an
// origin that serves filtered fetches (as hosting services do) and whose history holds a disk image per release.
// Ours: the feed read through a filtered fetch into a private repository that borrows the user's objects
// (ReleaseFeedValidator::committedFeed). Reference, in the same run: the other way to leave the user's
// configuration as it is, a plain fetch of the branch into the user's repository, then the same read. Both from a
// clone the user made before the releases that followed it (releases are pushed from a temporary clone, so the
// user's own is behind), and from one that is up to date. Each round starts from a fresh copy of the clone.
// `--quick` uses three small releases only to prove it works.

#include "BenchFigures.h"
#include "updates/ReleaseFeedValidator.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

bool git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(-1);
    if (process.exitCode() != 0) {
        std::printf("!! git %s: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
            process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Bytes that compress no better than a real disk image.
QByteArray diskImage(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator {quint32(size)};
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray feed(int releases)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<rss xmlns:sparkle=\"s\"><channel><title>Orbit</title>";
    for (int build = releases; build >= 1; --build)
        text += "<item><sparkle:version>" + QByteArray::number(build) + "</sparkle:version></item>";
    return text + "</channel></rss>";
}

bool release(const QString &publisher, int build, qint64 size)
{
    return writeFile(publisher + QStringLiteral("/downloads/Orbit.dmg"), diskImage(size + build))
        && writeFile(publisher + QStringLiteral("/downloads/appcast.xml"), feed(build))
        && git(publisher, {QStringLiteral("add"), QStringLiteral("-A")})
        && git(publisher, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Orbit %1").arg(build)})
        && git(publisher,
            {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        total += walk.fileInfo().size();
    }
    return total;
}

bool copyClone(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

struct Figures
{
    double oursMs = 0;
    double referenceMs = 0;
    qint64 oursGrowth = 0;
    qint64 referenceGrowth = 0;
    bool ok = true;
};

Figures measure(const QString &clone, const QString &scratch, int rounds, const QByteArray &expected)
{
    Figures figures;
    const QString working = scratch + QStringLiteral("/working");
    const qint64 before = folderBytes(clone + QStringLiteral("/.git"));
    WebDeployConfig config;
    config.websiteRepoPath = working;
    const ReleaseFeedValidator validator;
    std::vector<double> ours;
    std::vector<double> reference;
    for (int round = 0; round < rounds; ++round) {
        figures.ok = figures.ok && copyClone(clone, working);
        QElapsedTimer timer;
        timer.start();
        try {
            auto reading = validator.committedFeed(config, QStringLiteral("Orbit"));
            const QString text = QCoro::waitFor(reading);
            figures.ok = figures.ok && text.toUtf8() == expected;
        } catch (const std::exception &error) {
            std::printf("!! the committed feed could not be read: %s\n", error.what());
            figures.ok = false;
        }
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        figures.oursGrowth = folderBytes(working + QStringLiteral("/.git")) - before;

        figures.ok = figures.ok && copyClone(clone, working);
        timer.restart();
        QProcess show;
        figures.ok = figures.ok
            && git(working,
                {QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("--no-tags"), QStringLiteral("origin"),
                    QStringLiteral("main")});
        show.setWorkingDirectory(working);
        show.start(QStringLiteral("git"), {QStringLiteral("show"), QStringLiteral("FETCH_HEAD:downloads/appcast.xml")});
        show.waitForFinished(-1);
        reference.push_back(double(timer.nsecsElapsed()) / 1e6);
        figures.ok = figures.ok && show.readAllStandardOutput() == expected;
        figures.referenceGrowth = folderBytes(working + QStringLiteral("/.git")) - before;
    }
    QDir(working).removeRecursively();
    figures.oursMs = benchfigures::median(ours);
    figures.referenceMs = benchfigures::median(reference);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const int releases = quick ? 3 : 16;
    const qint64 imageSize = quick ? 256 * 1024 : 8 * 1024 * 1024;
    const int rounds = quick ? 1 : 3;

    // git of our own: no settings of the machine's user, a named committer.
    QTemporaryDir home;
    QTemporaryDir scratch;
    const QString globalConfig = home.filePath(QStringLiteral(".gitconfig"));
    writeFile(
        globalConfig, "[user]\n\tname = Bench\n\temail = bench@vellport.invalid\n[init]\n\tdefaultBranch = main\n");
    qputenv("HOME", home.path().toUtf8());
    qputenv("GIT_CONFIG_GLOBAL", globalConfig.toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("TMPDIR", scratch.path().toUtf8());

    const QString root = scratch.path();
    const QString origin = root + QStringLiteral("/origin.git");
    const QString originURL = QUrl::fromLocalFile(origin).toString();
    const QString publisher = root + QStringLiteral("/publisher");
    const QString stale = root + QStringLiteral("/stale");
    const QString current = root + QStringLiteral("/current");
    bool ok = git(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), origin})
        && git(origin, {QStringLiteral("config"), QStringLiteral("uploadpack.allowFilter"), QStringLiteral("true")})
        && git(root, {QStringLiteral("clone"), QStringLiteral("-q"), originURL, publisher})
        && release(publisher, 1, imageSize)
        && git(root, {QStringLiteral("clone"), QStringLiteral("-q"), originURL, stale});
    for (int build = 2; ok && build <= releases; ++build)
        ok = release(publisher, build, imageSize);
    ok = ok && git(root, {QStringLiteral("clone"), QStringLiteral("-q"), originURL, current});
    if (!ok)
        return 1;

    std::printf("Reading the committed feed: %d releases, each with a %.1f MB disk image; medians of %d rounds\n",
        releases, double(imageSize) / 1048576, rounds);
    const Figures behind = measure(stale, root, rounds, feed(releases));
    const Figures upToDate = measure(current, root, rounds, feed(releases));
    ok = ok && behind.ok && upToDate.ok;
    benchfigures::printRatio("clone behind by all but one release", behind.oursMs, behind.referenceMs, "ms",
        "plain fetch into the user's repository");
    std::printf("  %-44s %10.2f MB   reference: %.2f MB\n", "added to the user's repository",
        double(behind.oursGrowth) / 1048576, double(behind.referenceGrowth) / 1048576);
    benchfigures::printRatio(
        "clone up to date", upToDate.oursMs, upToDate.referenceMs, "ms", "plain fetch into the user's repository");
    if (!QDir(root).entryList({QStringLiteral("Vellport-Fetch-*")}, QDir::Dirs | QDir::Hidden).isEmpty()) {
        std::printf("!! a private repository was left behind\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
