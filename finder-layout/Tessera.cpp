#include "Tessera.h"

#include "RecordBTree.h"
#include "RecordOrder.h"
#include "TesseraDiagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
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
        RecordBTree::read(reader, store.allocator, treeBlock, store.records);
        // The tree's last check: one record per file name and type code. The index that checks it serves the
        // store's record operations afterwards.
        if (!store.m_index.rebuild(store.records))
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
        RecordIndex scratch;
        const RecordIndex *index = currentIndex();
        if (!index) {
            scratch.rebuild(records);
            index = &scratch;
        }
        if (index->hasDuplicates())
            throw Error::writeFailed(QStringLiteral("Duplicate record key"));

        // Each name folded once into one buffer, then a stable sort over it.
        RecordOrderKeys keys(records.size());
        for (qsizetype i = 0; i < records.size(); ++i)
            keys.append(records[i].filename, index->keys()[i].code);
        const std::vector<std::uint32_t> order = keys.sortedPositions();

        // All records in one buffer, the tree built over views of it and written straight into the file.
        BinaryWriter writer;
        writer.reserve(records.size() * 48);
        std::vector<qsizetype> ends;
        ends.reserve(order.size());
        for (const std::uint32_t position : order) {
            appendRecord(records[position], writer);
            ends.push_back(writer.data().size());
        }
        const QByteArray &bytes = writer.data();
        QList<QByteArrayView> encoded;
        encoded.reserve(records.size());
        qsizetype start = 0;
        for (const qsizetype end : ends) {
            encoded.append(QByteArrayView(bytes.constData() + start, end - start));
            start = end;
        }
        const RecordBTree::Built tree = RecordBTree::build(encoded);
        QList<BuddyAllocator::NodeBlock> blocks;
        blocks.reserve(tree.nodes.size());
        for (const RecordBTree::BTreeNode *node : tree.nodes)
            blocks.append({node->blockID, qsizetype(node->encodedSize)});
        return BuddyAllocator::layOutFile(tree.header, blocks,
            [&tree](qsizetype node, char *destination) { RecordBTree::writeNode(*tree.nodes[node], destination); });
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
