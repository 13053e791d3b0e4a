// Times setting, writing and reading large folder-settings stores (10,000 and 100,000 icon positions),
// each beside a reference measured in the same run: the same records appended to a bare list (setting
// with no search for an equal record), and the record codec alone over the same records (writing and
// reading without sorting, tree or allocator). Replacing records is timed per record in both stores: a
// replacement that grows with the store's size shows as a per-record time ten times larger in the larger one
// (what remains of the growth once that is gone is the larger store's memory no longer fitting in the caches).
// Figures are medians of the rounds. `--quick` runs a tiny store only to prove it works.

#include "BenchFigures.h"
#include "Tessera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Names as a large folder holds them: mostly ASCII, some with accents, in no particular order.
QStringList itemNames(int count)
{
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int scrambled = int((std::uint64_t(i) * 2654435761u) % std::uint64_t(count));
        QString name = QStringLiteral("Item %1.png").arg(scrambled, 6, 10, QLatin1Char('0'));
        if (i % 8 == 0)
            name.prepend(QStringLiteral("Caf\u00e9 "));
        names.append(name);
    }
    return names;
}

// The median of `rounds` runs, in milliseconds.
double medianMs(int rounds, const std::function<void()> &work)
{
    return benchfigures::medianMs(rounds, work);
}

void line(const char *what, int count, double ours, double reference, const char *referenceName)
{
    std::printf(
        "  %-34s %7d records: %9.2f ms   (reference, %s: %.2f ms)\n", what, count, ours, referenceName, reference);
}

struct Figures
{
    double set = 0;
    double write = 0;
    double writeReference = 0;
    double writeRatio = 0;
    double read = 0;
    double replaceEachUs = 0;
};

Figures run(int count, int rounds)
{
    const QStringList names = itemNames(count);
    Figures figures;

    Tessera store;
    figures.set = medianMs(1, [&] {
        store = Tessera();
        for (int i = 0; i < count; ++i)
            store.setIconPosition(names[i], 100 + i % 1000, 100 + i / 1000);
    });
    const double setReference = medianMs(1, [&] {
        QList<Tessera::Record> list;
        for (int i = 0; i < count; ++i) {
            BinaryWriter writer;
            writer.writeUInt32(std::uint32_t(100 + i % 1000));
            writer.writeUInt32(std::uint32_t(100 + i / 1000));
            writer.writeBytes(QByteArray(6, char(0xFF)));
            writer.writeZeros(2);
            list.append(Tessera::Record(names[i], RecordType::iconLocation, Tessera::Value::data(writer.data())));
        }
    });
    line("set icon positions", count, figures.set, setReference, "append to a bare list");

    const int replaced = std::min(count, 1000);
    Tessera replacing = store;
    // The first change of a copy gives it a list of its own (a copy of the whole store, once); the replacements
    // timed are the ones after it.
    replacing.setIconPosition(names[count - 1], 7, 7);
    // Each round replaces other records, spread over the store; the median of the rounds.
    const int stride = count / (replaced * rounds);
    int round = 0;
    const double replace = medianMs(rounds, [&] {
        for (int i = 0; i < replaced; ++i)
            replacing.setIconPosition(names[(i * rounds + round) * std::max(stride, 1) % count], 7, 7);
        ++round;
    });
    figures.replaceEachUs = replace * 1000 / replaced;
    std::printf("  %-34s %7d records: %9.2f ms   (in a store of %d: %.2f us each)\n", "replace icon positions",
        replaced, replace, count, figures.replaceEachUs);

    // Each round writes and then encodes alone, so both see the same load; the ratio is the median of the
    // rounds' ratios.
    QByteArray file;
    QByteArray flat;
    std::vector<double> writes, references, ratios;
    for (int round = 0; round < rounds; ++round) {
        writes.push_back(medianMs(1, [&] { file = store.data(); }));
        references.push_back(medianMs(1, [&] {
            BinaryWriter writer;
            // Read only: a loop that could change the records would leave the store to check them afresh.
            for (const Tessera::Record &record : std::as_const(store.records))
                writer.writeBytes(Tessera::encodeRecord(record));
            flat = writer.data();
        }));
        ratios.push_back(writes.back() / std::max(references.back(), 1e-6));
    }
    figures.write = benchfigures::median(writes);
    figures.writeReference = benchfigures::median(references);
    figures.writeRatio = benchfigures::median(ratios);
    line("write (data)", count, figures.write, figures.writeReference, "encode records only");

    Tessera read;
    figures.read = medianMs(rounds, [&] { read = Tessera::fromData(file); });
    const double readReference = medianMs(rounds, [&] {
        BinaryReader reader(flat);
        QList<Tessera::Record> list;
        while (reader.remainingCount() > 0)
            list.append(Tessera::readRecord(reader));
    });
    line("read (fromData)", count, figures.read, readReference, "decode records only");

    if (read.records.size() != count) {
        std::printf("  read back %lld records instead of %d\n", qlonglong(read.records.size()), count);
        std::exit(1);
    }
    std::printf("  %-34s %7d records: %9.2f ms   (file of %lld bytes)\n", "write + read", count,
        figures.write + figures.read, qlonglong(file.size()));
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    std::printf("Tessera: setting, writing and reading large stores\n");
    if (quick) {
        run(200, 1);
        return 0;
    }
    const Figures small = run(10000, 5);
    const Figures large = run(100000, 9);
    std::printf("Goals: set 100,000 under 1000 ms (%.1f ms: %s); write + read 10,000 under 20 ms (%.1f ms: %s)\n",
        large.set, large.set < 1000 ? "met" : "missed", small.write + small.read,
        small.write + small.read < 20 ? "met" : "missed");
    std::printf("  write 100,000 records: %.2f ms beside the encoder alone %.2f ms: %.2fx, median of the rounds' ratios "
                "(goal <= 3.00: %s)\n",
        large.write, large.writeReference, large.writeRatio, large.writeRatio <= 3.0 ? "met" : "MISSED");
    const double growth = large.replaceEachUs / std::max(small.replaceEachUs, 1e-6);
    std::printf("  replace one record: %.2f us in 10,000, %.2f us in 100,000: %.2fx for ten times the records "
                "(O(log n) about 1.25x; O(n) about 10x)\n",
        small.replaceEachUs, large.replaceEachUs, growth);
    return 0;
}
