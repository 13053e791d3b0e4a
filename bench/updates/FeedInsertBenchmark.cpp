// Adding a release's item to the local appcast of an app with a long history (5,000 items): the whole insertion as
// the release pipeline runs it (reading the file, checking the build against the feed, inserting, checking the
// changed feed and writing it), beside the reference measured in the same run: one read of the same feed text by
// the program's own feed parser. Medians of five rounds, each on a fresh copy of the file. `--quick` uses 100
// items only to prove it works.

#include "BenchFigures.h"
#include "foundation/ManualClock.h"
#include "updates/SparkleEngine.h"
#include "updates/SparkleFeedParser.h"
#include "updates/UpdateTemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString feedWithItems(int count)
{
    QString items;
    for (int build = count; build >= 1; --build) {
        AppcastItemValues values;
        values.shortVersion = QStringLiteral("%1.%2.%3").arg(build / 100).arg(build / 10 % 10).arg(build % 10);
        values.publicationDate = QStringLiteral("Sat, 12 Dec 2026 17:55:14 +0100");
        values.build = QString::number(build);
        values.minimumSystemVersion = QStringLiteral("13.0");
        values.releaseNotesURL = QStringLiteral("https://orbit.example.com/downloads/Orbit-%1.md").arg(build);
        values.downloadURL = QStringLiteral("https://orbit.example.com/downloads/Orbit-%1.dmg").arg(build);
        values.length = QString::number(48000000 + build);
        values.signature = QStringLiteral("pY3mZ0nQ+Wb8c2lq8sKx4m2Rr0yq3X8tQm9kq1f2ZxR0x7oPz1gY5u0aP8d3vW2cN4kL9sT6bJ1hF0eD3aC%1==")
                               .arg(build % 10);
        items += QLatin1Char('\n') + UpdateTemplates::feedItem(values);
    }
    QString feed = UpdateTemplates::newFeed(
        QStringLiteral("Orbit"), QStringLiteral("https://orbit.example.com"), QStringLiteral("Updates for Orbit"));
    const QString anchor = QStringLiteral("<title>Orbit</title>");
    feed.insert(feed.indexOf(anchor) + anchor.size(), items);
    return feed;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const int count = quick ? 100 : 5000;
    const int rounds = quick ? 1 : 5;

    const QString feed = feedWithItems(count);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("appcast.xml"));
    const SparkleEngine engine(ProcessRunner(), folder.path(), std::make_shared<ManualClock>(790000000.0));

    int build = count;
    bool ok = true;
    std::vector<double> inserts;
    for (int round = 0; round < rounds; ++round) {
        ok = ok && writeFile(path, feed);
        ++build;
        QElapsedTimer timer;
        timer.start();
        try {
            engine.insertAppcastItem(path, QStringLiteral("Orbit"), QStringLiteral("9.9.%1").arg(round),
                QString::number(build), QStringLiteral("https://orbit.example.com/downloads/Orbit-new.dmg"),
                QStringLiteral("https://orbit.example.com/downloads/Orbit-new.md"),
                QStringLiteral("bmV3IHNpZ25hdHVyZQ=="), QStringLiteral("51234567"), QStringLiteral("13.0"));
        } catch (const std::exception &error) {
            std::printf("!! the insertion failed: %s\n", error.what());
            return 1;
        }
        inserts.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double parse = benchfigures::medianMs(rounds, [&] {
        if (SparkleFeedParser::parse(feed).value_or(QList<SparkleFeedItem>()).size() != count)
            ok = false;
    });
    if (!ok) {
        std::printf("!! the feed did not read back\n");
        return 1;
    }

    std::printf("Appcast insertion into a feed of %d items (%.1f KB; medians of %d rounds)\n", count,
        double(feed.toUtf8().size()) / 1024, rounds);
    const bool met = benchfigures::printRatio(
        "add a release's item", benchfigures::median(inserts), parse, "ms", "one parse of the feed", 1.5);
    std::printf("  goal: %s\n", met ? "met" : "not met");
    return 0;
}
