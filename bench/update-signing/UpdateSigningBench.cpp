// Signs files of 16 MB, 256 MB and 1 GB with the streaming Ed25519 signer and prints, for each, our time beside
// the time of two plain SHA-512 passes over the same file (the least any Ed25519 signature of a file that is
// not held in memory can cost) and the growth of the peak resident memory while signing.
// Goals: within 1.2x the two hashing passes, and under 16 MB of memory growth, at every size.
// `--quick` signs one small file, only to show that the program still builds and runs.

#include "updates/Ed25519FileSigner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sodium.h>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A "Vm..." line of /proc/self/status in kilobytes; -1 when unavailable.
qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    std::vector<char> block(size_t(4 * kMiB));
    randombytes_buf(block.data(), block.size());
    for (qint64 written = 0; written < size;) {
        const qint64 chunk = std::min<qint64>(qint64(block.size()), size - written);
        block[0] = char(written / qint64(block.size())); // no two blocks alike
        file.write(block.data(), chunk);
        written += chunk;
    }
}

// The reference: the file hashed twice with SHA-512 through the same block size.
void hashTwice(const QString &path)
{
    std::vector<char> block(size_t(Ed25519FileSigner::blockSize));
    unsigned char digest[crypto_hash_sha512_BYTES];
    for (int pass = 0; pass < 2; ++pass) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            qFatal("cannot read %s", qPrintable(path));
        crypto_hash_sha512_state state;
        crypto_hash_sha512_init(&state);
        qint64 read = 0;
        while ((read = file.read(block.data(), qint64(block.size()))) > 0)
            crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char *>(block.data()), quint64(read));
        crypto_hash_sha512_final(&state, digest);
    }
}

template<typename Work> double bestMilliseconds(int runs, Work work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    if (sodium_init() < 0)
        return 1;
    QTemporaryDir folder;
    const QByteArray seed = Ed25519FileSigner::generateSeed();
    const QList<qint64> sizes = quick ? QList<qint64> {kMiB} : QList<qint64> {16 * kMiB, 256 * kMiB, 1024 * kMiB};
    const int runs = quick ? 1 : 3;

    QTextStream out(stdout);
    out << "update signing: streaming Ed25519 of a file vs. two SHA-512 passes (best of " << runs << " runs)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("size"), 8)
               .arg(QStringLiteral("sign ms"), 10)
               .arg(QStringLiteral("2xSHA ms"), 10)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("peak +MB"), 9);
    bool met = true;
    for (const qint64 size : sizes) {
        const QString path = folder.filePath(QStringLiteral("image-%1.dmg").arg(size));
        makeFile(path, size);
        hashTwice(path); // the same warm page cache for both

        double signing = 0;
        double hashing = 0;
        double growthMB = 0;
        for (int run = 0; run < runs; ++run) {
            hashing = run == 0 ? bestMilliseconds(1, [&] { hashTwice(path); })
                               : std::min(hashing, bestMilliseconds(1, [&] { hashTwice(path); }));
            const bool peakReset = resetPeak();
            const qint64 before = statusKilobytes(peakReset ? "VmRSS:" : "VmHWM:");
            const double took = bestMilliseconds(1, [&] { Ed25519FileSigner::signFile(seed, path); });
            const qint64 peak = statusKilobytes("VmHWM:");
            signing = run == 0 ? took : std::min(signing, took);
            growthMB = std::max(growthMB, double(std::max<qint64>(0, peak - before)) / 1024.0);
        }
        const double ratio = signing / hashing;
        met = met && ratio <= 1.2 && growthMB < 16;
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(QStringLiteral("%1 MB").arg(size / kMiB), 8)
                   .arg(signing, 10, 'f', 1)
                   .arg(hashing, 10, 'f', 1)
                   .arg(ratio, 7, 'f', 3)
                   .arg(growthMB, 9, 'f', 2);
        out.flush();
        QFile::remove(path);
    }
    if (quick) {
        // A small file is dominated by fixed costs; the goals are about large images.
        out << "quick run: figures only, goals not judged\n";
        return 0;
    }
    out << (met ? "goals met: signing within 1.2x two hashing passes, memory growth under 16 MB\n"
                : "goals NOT met: signing within 1.2x two hashing passes, memory growth under 16 MB\n");
    return met ? 0 : 1;
}
