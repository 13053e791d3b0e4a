/*
 * Asks git where the website folder's origin fetches from and pushes to, and turns the answer into
 * run options that reach one of those addresses under a remote name of its own. The git commands
 * run one after another in the same folder, and a failure of one leaves no partial result. The
 * settings gathered then travel with each address through the environment. The rest is text work:
 * cutting credentials out of addresses, wording sentences, and picking one commit from a remote's
 * listing.
 */
#include "WebsitePushAddresses.h"

#include "tools/GitInvocation.h"
#include "updates/PublishingBranchFetch.h"

namespace {

// Trims each line and drops blank ones, so the line break that ends git's output does not count as
// an empty address.
QStringList outputLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

} // namespace

QCoro::Task<std::optional<WebsitePushAddresses>> WebsitePushAddresses::read(
    ProcessRunner runner, ProcessRunOptions inFolder, CancellationToken cancel, std::optional<QByteArray> listing)
{
    if (!listing) {
        auto listingRun = runner.run(GitInvocation::command,
            {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"), QStringLiteral("-z")},
            inFolder, cancel);
        const ProcessResult configuration = co_await listingRun;
        if (configuration.exitCode != 0)
            co_return std::nullopt;
        listing = configuration.output.toUtf8();
    }
    auto fetching = runner.run(GitInvocation::command,
        {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}, inFolder, cancel);
    const ProcessResult fetch = co_await fetching;
    auto pushing = runner.run(GitInvocation::command,
        {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("--push"), QStringLiteral("--all"),
            QStringLiteral("origin")},
        inFolder, cancel);
    const ProcessResult push = co_await pushing;
    WebsitePushAddresses read;
    read.fetchAddress = fetch.output.trimmed();
    read.addresses = outputLines(push.output);
    // Both commands have run by now. Empty output counts as failure even with exit code 0, so a
    // returned value has a fetch address and at least one push address.
    if (fetch.exitCode != 0 || push.exitCode != 0 || read.fetchAddress.isEmpty() || read.addresses.isEmpty())
        co_return std::nullopt;
    read.settings = settingsFrom(*listing);
    co_return read;
}

// Renames the origin's settings for the new remote: "remote.origin.proxy" becomes
// "remote.vellport-push.proxy". Other settings keep their key and the listing's order.
QList<std::pair<QString, QString>> WebsitePushAddresses::settingsFrom(const QByteArray &listing)
{
    const QString origin = QStringLiteral("remote.origin.");
    QList<std::pair<QString, QString>> settings;
    for (const auto &[key, value] : PublishingBranchFetch::fetchSettings(listing)) {
        // The addresses are rewritten already.
        if (key.startsWith(QLatin1String("url.")) || key == QLatin1String("remote.origin.url"))
            continue;
        if (key.startsWith(origin))
            settings.append(
                {QStringLiteral("remote.") + remoteName + QLatin1Char('.') + key.mid(origin.size()), value});
        else
            settings.append({key, value});
    }
    return settings;
}

ProcessRunOptions WebsitePushAddresses::options(ProcessRunOptions base, const QString &address) const
{
    // The user's files would add their rewrites again; what they hold for reaching a remote is in `settings`.
    base.environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    base.environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    // Replaces whatever configuration `base` carried, while its other environment variables and
    // its time-out stay.
    base.gitConfiguration = settings;
    // The settings carry no "remote.origin.url", so this is the address the remote gets; git would
    // otherwise collect several values of this key.
    base.gitConfiguration.append({QStringLiteral("remote.") + remoteName + QStringLiteral(".url"), address});
    return base;
}

QString WebsitePushAddresses::shown(const QString &address)
{
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    // A form without a scheme, such as "me@host:path", is returned whole.
    if (schemeEnd <= 0)
        return address;
    const qsizetype hostStart = schemeEnd + 3;
    qsizetype authorityEnd = address.indexOf(QLatin1Char('/'), hostStart);
    if (authorityEnd < 0)
        authorityEnd = address.size();
    // Searching backwards from the end of the authority takes its last "@", so a password holding
    // a raw "@" is cut completely, and an "@" in the path is not mistaken for one.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < hostStart)
        return address;
    const QString scheme = address.left(schemeEnd).toLower();
    const bool userIsSecret = scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps");
    QString user = address.mid(hostStart, at - hostStart);
    user = user.left(user.indexOf(QLatin1Char(':')) < 0 ? user.size() : user.indexOf(QLatin1Char(':')));
    const QString kept = userIsSecret || user.isEmpty() ? QString() : user + QLatin1Char('@');
    return address.left(hostStart) + kept + address.mid(at + 1);
}

QString WebsitePushAddresses::named(const QString &address)
{
    return shown(address) + QStringLiteral(", where the website folder pushes");
}

QString WebsitePushAddresses::missingBranchSentence(const QString &branch, const QString &address)
{
    // The release would make the branch there, which a branch deleted there must never be made again.
    return QStringLiteral("The publishing branch '") + branch + QStringLiteral("' is not at ") + named(address)
        + QStringLiteral(". Push it there from the website folder, then ship again.");
}

std::optional<QString> WebsitePushAddresses::listedCommit(const QString &output, const QString &ref)
{
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(QLatin1Char('\t'));
        // A listed line is a commit, a tab and a ref; comparing the whole ref passes over longer
        // names with the same ending.
        if (fields.size() == 2 && fields[1] == ref)
            return fields[0];
    }
    return std::nullopt;
}
