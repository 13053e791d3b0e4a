#include "GitInvocation.h"

#include "files/AtomicFile.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFile>

namespace {

// Never an address of its own: only the rewrite given with the clone gives it one.
const QString kStandInAddress = QStringLiteral("vellport-clone-origin:");

// `value` as a quoted value of a git configuration file.
QString quotedConfigValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

bool GitInvocation::isPath(const QString &address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    return !address.contains(QLatin1String("://")) && (colon < 0 || (slash >= 0 && slash < colon));
}

QString GitInvocation::wholeAddress(const QString &address, const QString &folder)
{
    if (!isPath(address) || !QDir::isRelativePath(address))
        return address;
    return QDir::cleanPath(QDir(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath(address));
}

ProcessRunOptions GitInvocation::options(const QString &folder)
{
    ProcessRunOptions options;
    options.currentDirectory = folder;
    options.environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    return options;
}

QCoro::Task<ProcessResult> GitInvocation::clone(ProcessRunner runner, QStringList arguments, QString address,
    QString folder, ProcessRunOptions options, CancellationToken cancel)
{
    // A line break would end the setting early in the configuration file.
    if (address.contains(QLatin1Char('\n')) || address.contains(QLatin1Char('\r')))
        throw makeVellportError(QStringLiteral("The address to clone holds a line break, so it can't be cloned."));
    // A folder's path is kept whole, as git keeps it for a clone it was given directly: the clone's own folder is
    // not the one a relative path was meant from.
    address = wholeAddress(address, options.currentDirectory);
    // Written after the user's settings, so it is the one that rewrites the stand-in.
    options.gitConfiguration.append({QStringLiteral("url.") + address + QStringLiteral(".insteadOf"), kStandInAddress});
    arguments.prepend(QStringLiteral("clone"));
    arguments << QStringLiteral("--") << kStandInAddress << folder;
    auto cloning = runner.run(command, arguments, std::move(options), std::move(cancel));
    ProcessResult cloned = co_await cloning;
    if (cloned.exitCode != 0)
        co_return cloned;

    const QString configPath = QDir(folder).filePath(QStringLiteral(".git/config"));
    QFile config(configPath);
    QByteArray settings;
    if (config.open(QIODevice::ReadOnly))
        settings = config.readAll();
    config.close();
    const QByteArray standIn = "\turl = " + kStandInAddress.toUtf8() + '\n';
    const qsizetype at = settings.indexOf(standIn);
    AtomicFile::Result written;
    if (at >= 0) {
        settings.replace(at, standIn.size(), "\turl = " + quotedConfigValue(address).toUtf8() + '\n');
        written = AtomicFile::write(configPath, settings);
    }
    if (!written) {
        QDir(folder).removeRecursively();
        throw makeVellportError(QStringLiteral("Could not set the address of the clone in ") + folder
            + (written.reason.isEmpty() ? QStringLiteral(".")
                                        : QStringLiteral(": ") + written.reason + QStringLiteral(".")));
    }
    co_return cloned;
}
