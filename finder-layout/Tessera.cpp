#include "Tessera.h"

#include "RecordBTree.h"
#include "RecordOrder.h"
#include "TesseraDiagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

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
        throw Error::readFailed(
            QStringLiteral("The file \"%1\" couldn't be opened because it is a folder.").arg(info.fileName()));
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
        QList<Record> records;
        RecordBTree::read(reader, store.allocator, treeBlock, records);
        store.records = std::move(records);
        // The tree's last check: one record per file name and type code. The keys that check it serve the
        // store's record operations afterwards.
        if (!store.records.rebuildKeys())
            throw Error::corruptedFile(QStringLiteral("Duplicate record key"));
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
        if (records.hasDuplicateKeys())
            throw Error::writeFailed(QStringLiteral("Duplicate record key"));
        // The records without the gaps that replacements leave in the store's list.
        const QList<Record> list = records.toList();

        // Each name folded once into one buffer, then a stable sort over it.
        RecordOrderKeys keys(list.size());
        for (const Record &record : list)
            keys.append(record.filename, record.type.fourCC().rawValue);
        const std::vector<std::uint32_t> order = keys.sortedPositions();

        // Every record encoded once, where it lies in the list (reading them in file order would jump
        // about memory), into one buffer; the tree is built over their sizes in file order, and each node is
        // written straight into its place in the file from that buffer.
        BinaryWriter encoding;
        encoding.reserve(list.size() * 72);
        std::vector<std::uint32_t> starts(size_t(list.size()) + 1);
        try {
            for (qsizetype i = 0; i < list.size(); ++i) {
                starts[size_t(i)] = std::uint32_t(encoding.data().size());
                appendRecord(list[i], encoding);
                if (encoding.data().size() > std::numeric_limits<std::uint32_t>::max())
                    throw Error::writeFailed(QStringLiteral("Record count exceeds UInt32"));
            }
        } catch (...) {
            // The error is the one of the first record in file order that cannot be encoded.
            for (const std::uint32_t position : order)
                encodeRecord(list[position]);
            throw;
        }
        starts.back() = std::uint32_t(encoding.data().size());
        QList<RecordBTree::RecordSlot> recordSlots;
        recordSlots.reserve(list.size());
        for (std::uint32_t number = 0; number < std::uint32_t(order.size()); ++number)
            recordSlots.append({number, starts[order[number] + 1] - starts[order[number]]});
        const RecordBTree::Built tree = RecordBTree::build(recordSlots);
        const char *encoded = encoding.data().constData();
        const RecordBTree::RecordWriter writeRecord = [&](std::uint32_t number, char *destination) {
            // The records are copied in file order, from all over the buffer: ask for the next ones early.
            if (number + 8 < order.size())
                __builtin_prefetch(encoded + starts[order[number + 8]]);
            const std::uint32_t position = order[number];
            std::memcpy(destination, encoded + starts[position], starts[position + 1] - starts[position]);
        };
        QList<BuddyAllocator::NodeBlock> blocks;
        blocks.reserve(tree.nodes.size());
        for (const RecordBTree::BTreeNode *node : tree.nodes)
            blocks.append({node->blockID, qsizetype(node->encodedSize)});
        return BuddyAllocator::layOutFile(tree.header, blocks, [&](qsizetype node, char *destination) {
            RecordBTree::writeNode(*tree.nodes[node], destination, writeRecord);
        });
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
    // Unbuffered, and on after a short write (no error to Qt): on a full disk the write that fails is the one that
    // records why.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error::writeFailed(file.errorString());
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw Error::writeFailed(file.errorString());
        done += written;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw Error::writeFailed(file.errorString());
}

void Tessera::writeToPath(const QString &path) const
{
    write(QUrl::fromLocalFile(path));
}
