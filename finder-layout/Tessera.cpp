#include "Tessera.h"

#include "RecordBTree.h"
#include "TesseraDiagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

struct DiagnosticHandlerStorage
{
    QMutex lock;
    Tessera::DiagnosticHandler handler;
};

DiagnosticHandlerStorage &storage()
{
    static DiagnosticHandlerStorage instance;
    return instance;
}

// The handler a running parse pinned for its thread; absent outside a parse.
thread_local std::optional<Tessera::DiagnosticHandler> threadHandler;

// Pins the handler in effect for the length of one parse and puts back whatever the thread held before.
class PinnedDiagnosticHandler
{
public:
    PinnedDiagnosticHandler()
        : m_previous(threadHandler)
    {
        threadHandler = Tessera::diagnosticHandler();
    }
    ~PinnedDiagnosticHandler() { threadHandler = std::move(m_previous); }
    PinnedDiagnosticHandler(const PinnedDiagnosticHandler &) = delete;
    PinnedDiagnosticHandler &operator=(const PinnedDiagnosticHandler &) = delete;

private:
    std::optional<Tessera::DiagnosticHandler> m_previous;
};

} // namespace

void reportTesseraDiagnostic(const QString &message)
{
    if (const Tessera::DiagnosticHandler handler = Tessera::diagnosticHandler())
        handler(message);
}

Tessera::DiagnosticHandler Tessera::diagnosticHandler()
{
    if (threadHandler)
        return *threadHandler;
    DiagnosticHandlerStorage &shared = storage();
    QMutexLocker locker(&shared.lock);
    return shared.handler;
}

void Tessera::setDiagnosticHandler(DiagnosticHandler handler)
{
    DiagnosticHandlerStorage &shared = storage();
    QMutexLocker locker(&shared.lock);
    shared.handler = std::move(handler);
}

Tessera Tessera::fromContentsOf(const QUrl &url)
{
    if (!url.isLocalFile())
        throw Error::readFailed(QStringLiteral("The address is not a file address."));
    return fromPath(url.toLocalFile());
}

Tessera Tessera::fromPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(Error::Case::fileNotFound);
    if (info.isDir())
        throw Error::readFailed(QStringLiteral("The file \"%1\" couldn't be opened because it is a folder.")
                                    .arg(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            throw Error(Error::Case::fileNotFound);
        throw Error::readFailed(file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error::readFailed(file.errorString());
    return fromData(bytes);
}

Tessera Tessera::fromData(const QByteArray &data)
{
    PinnedDiagnosticHandler pinned;
    try {
        Tessera store;
        BinaryReader reader(data);
        const std::uint32_t treeBlock = store.allocator.read(reader);
        RecordBTree::read(reader, store.allocator, treeBlock, store.records);
        return store;
    } catch (const Error &) {
        throw;
    } catch (const BinaryReader::Error &error) {
        if (error.errorCase() == BinaryReader::Error::Case::invalidUTF16String)
            throw Error(Error::Case::invalidUTF16String);
        throw Error::corruptedFile(error.description());
    } catch (const BuddyAllocator::Error &) {
        throw Error(Error::Case::invalidBlockAddress);
    } catch (const std::exception &error) {
        throw Error::corruptedFile(QString::fromLocal8Bit(error.what()));
    }
}

QByteArray Tessera::data() const
{
    try {
        QSet<std::pair<QString, std::uint32_t>> keys;
        for (const Record &record : records) {
            const std::pair<QString, std::uint32_t> key {tesseraCanonicalFilename(record.filename),
                                                         record.type.fourCC().rawValue};
            if (keys.contains(key))
                throw Error::writeFailed(QStringLiteral("Duplicate record key"));
            keys.insert(key);
        }
        QList<Record> sorted = records;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Record &a, const Record &b) { return compareRecords(a, b) < 0; });
        QList<QByteArray> encoded;
        encoded.reserve(sorted.size());
        for (const Record &record : sorted)
            encoded.append(encodeRecord(record));
        const RecordBTree::Built tree = RecordBTree::build(encoded);
        return BuddyAllocator::layOutFile(tree.header, tree.nodes);
    } catch (const Error &) {
        throw;
    } catch (const BinaryWriter::Error &error) {
        throw Error::writeFailed(error.description());
    } catch (const std::exception &error) {
        throw Error::writeFailed(QString::fromLocal8Bit(error.what()));
    }
}

void Tessera::write(const QUrl &url) const
{
    const QByteArray bytes = data();
    if (!url.isLocalFile())
        throw Error::writeFailed(QStringLiteral("The address is not a file address."));
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error::writeFailed(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Error::writeFailed(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw Error::writeFailed(file.errorString());
}

void Tessera::writeToPath(const QString &path) const
{
    write(QUrl::fromLocalFile(path));
}
