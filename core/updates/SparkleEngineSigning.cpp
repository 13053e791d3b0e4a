// SparkleEngine: signing a disk image and finding Sparkle's sign_update tool.
#include "SparkleEngine.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "foundation/WorkerThread.h"
#include "profiles/ProjectPaths.h"
#include "updates/Ed25519FileSigner.h"
#include "updates/SparkleKeyManager.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The isFile test matters because folders usually carry the execute permission too.
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Returns the first match in the order the iterator yields entries, which is not sorted. An empty
// result means no folder, no match or a cancelled walk; the caller has to tell the last one apart.
std::optional<QString> searchFolder(const QString &folder, const CancellationToken &cancel)
{
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    // Hidden entries are neither listed nor entered; links to folders are not followed.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    // The token is polled once per entry, so a walk through a large tree stops soon after
    // cancellation.
    while (walk.hasNext() && !cancel.isCancelled()) {
        const QString path = walk.next();
        if (walk.fileName() == QLatin1String("sign_update") && !path.contains(QLatin1String("old_dsa_scripts"))
            && isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

// Shared by the two dead ends of signing with the key file: the file does not exist, or its text
// yields no seed. The message shows the path as the caller gave it, before "~" is expanded.
VellportError signatureUnavailable(const QString &privateKeyPath)
{
    return makeVellportError(
        QStringLiteral("Could not generate Sparkle signature: sign_update binary and private key at '") + privateKeyPath
            + QStringLiteral("' not available."),
        404);
}

} // namespace

// Goes from cheap to costly: one process, a few fixed paths, then a walk of whole folder trees.
// The first hit ends the search.
QCoro::Task<std::optional<QString>> SparkleEngine::findSignUpdate(
    std::optional<QString> searchFolderPath, CancellationToken cancel) const
{
    try {
        auto whichRun = runner.run(QStringLiteral("which"), {QStringLiteral("sign_update")}, {}, cancel);
        const ProcessResult which = co_await whichRun;
        const QString found = which.output.trimmed();
        // The output counts only if it names an executable file, so empty output or a printed
        // message leads on to the next places.
        if (!found.isEmpty() && isExecutableFile(found))
            co_return found;
    } catch (const CancellationError &) {
        // Must stand before the general handler, which would otherwise swallow a cancellation and
        // let the search go on.
        throw;
    } catch (const std::exception &) {
        // "which" could not run: look in the usual places instead.
    }
    for (const QString &path : installedSignUpdatePaths) {
        if (isExecutableFile(path))
            co_return path;
    }
    QStringList folders;
    if (searchFolderPath && !searchFolderPath->isEmpty())
        folders.append(*searchFolderPath);
    // Added last, so a tool in the caller's folder is preferred to one in derived data.
    folders.append(QDir(m_homeDirectory).filePath(QStringLiteral("Library/Developer/Xcode/DerivedData")));
    // The folder list and the token are captured by value, so the worker does not depend on this
    // coroutine's locals.
    auto walk = onWorkerThread<std::optional<QString>>([folders, cancel] {
        for (const QString &folder : folders) {
            if (auto found = searchFolder(folder, cancel))
                return found;
        }
        return std::optional<QString>();
    });
    std::optional<QString> found = co_await walk;
    // A cancelled walk returns empty just as a fruitless one does; this turns it into an error so
    // that the caller does not go on to sign with the key file.
    cancel.throwIfCancelled();
    co_return found;
}

// Tries the tool first and falls back to the key file when there is no tool or its output holds no
// signature. An exception from running the tool is not caught here and ends the signing.
QCoro::Task<SparkleSignResult> SparkleEngine::sign(QString dmgPath, QString privateKeyPath,
    std::optional<QString> signUpdatePath, std::optional<QString> searchFolderPath, UpdateLog log,
    CancellationToken cancel) const
{
    sendLog(log, QStringLiteral("Signing Sparkle update for ") + QFileInfo(dmgPath).fileName() + QStringLiteral("..."));
    const QFileInfo image(dmgPath);
    if (!image.exists())
        throw makeVellportError(
            QStringLiteral("Could not read the disk image \"%1\": it does not exist.").arg(dmgPath));
    SparkleSignResult result;
    // Taken from the file's size before either way of signing, so both return paths carry the
    // length.
    result.length = QString::number(image.size());

    const QString keyPath = expandTildeInPath(privateKeyPath, m_homeDirectory);
    std::optional<QString> tool;
    if (signUpdatePath && !signUpdatePath->isEmpty()) {
        // A path that was given but is not executable leaves the tool empty and starts no search;
        // signing then goes straight to the key file.
        if (isExecutableFile(*signUpdatePath))
            tool = signUpdatePath;
    } else {
        auto search = findSignUpdate(searchFolderPath, cancel);
        tool = co_await search;
    }

    if (tool) {
        sendLog(log, QStringLiteral("   Success: Located Sparkle sign_update tool"));
        // The key option is passed only for a file that exists; otherwise the tool is run with the
        // disk image alone.
        const QStringList arguments = QFileInfo::exists(keyPath)
            ? QStringList {QStringLiteral("--ed-key-file"), keyPath, dmgPath}
            : QStringList {dmgPath};
        auto toolRun = runner.run(*tool, arguments, {}, cancel);
        const ProcessResult output = co_await toolRun;
        // Captures what stands between the quotes: sparkle:edSignature="abc" gives abc. Both
        // output streams are searched, joined by a line break so that text cannot run together
        // across them.
        static const QRegularExpression signaturePattern(QStringLiteral("sparkle:edSignature=\"([^\"]+)\""));
        const QRegularExpressionMatch match
            = signaturePattern.match(output.output + QLatin1Char('\n') + output.errorOutput);
        if (match.hasMatch()) {
            result.signature = match.captured(1);
            sendLog(log,
                QStringLiteral("   Success: Generated Ed25519 signature: ") + result.signature.left(16)
                    + QStringLiteral("..."));
            co_return result;
        }
    }

    // From here on the key file is required, whether or not a tool was run before.
    if (!QFileInfo::exists(keyPath))
        throw signatureUnavailable(privateKeyPath);
    sendLog(log,
        QStringLiteral("   Using native CryptoKit Ed25519 signer with key at: ") + keyPath + QStringLiteral("..."));
    QString reason;
    const std::optional<QString> keyText = readUtf8File(keyPath, &reason);
    if (!keyText)
        throw makeVellportError(
            QStringLiteral("Could not read the update-signing key \"%1\": %2.").arg(keyPath, reason));
    std::optional<QByteArray> seed = SparkleKeyManager::seedFromKeyText(*keyText);
    if (!seed)
        throw signatureUnavailable(privateKeyPath);
    // Two passes over the file in blocks, away from the caller's thread: a disk image can be gigabytes.
    auto signing = onWorkerThread<QByteArray>([seed = *seed, dmgPath, cancel]() mutable {
        QByteArray signature = Ed25519FileSigner::signFile(seed, dmgPath, cancel);
        seed.fill('\0');
        return signature;
    });
    // The lambda holds its own value of the seed. QByteArray copies on write, so filling this one
    // before the await does not change what the worker signs with.
    seed->fill('\0');
    const QByteArray signature = co_await signing;
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    result.signature = QString::fromLatin1(signature.toBase64());
    sendLog(log,
        QStringLiteral("Success: Native CryptoKit signature: ") + result.signature.left(16) + QStringLiteral("..."));
    co_return result;
}
