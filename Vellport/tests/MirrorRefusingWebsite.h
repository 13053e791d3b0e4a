#pragma once

// A website folder that pushes to an origin and a mirror, where a release's push reaches the origin alone: what the
// walk-throughs and the screenshots of a push some addresses took are made over.

#include "GitSandbox.h"
#include "LoadedShell.h"
#include "publishing/WebsitePushIncomplete.h"

// A push that reached the origin and that the mirror refused: the deployer's failure.
inline QCoro::Task<bool> pushRefusedByTheMirror(QString message, QString origin, QString mirror)
{
    throw WebsitePushIncomplete(message, {origin}, {mirror});
    co_return false;
}

// The website of refusePushAtMirror: its two push addresses, and the deployer's sentence.
struct MirrorRefusingWebsite
{
    QString origin;
    QString mirror;
    QString refusal;
};

// Orbit published as publishingThrough sets it up to a website folder (made in `git`) that pushes to an origin and a
// mirror, releasing v1.0.0 (build 8). A release's commit, made in a clone of the origin as a release makes it, reaches
// the origin alone (its feed there lists the release, and the site `server` serves that feed), and the mirror refuses
// it, as the deployer then says.
inline MirrorRefusingWebsite refusePushAtMirror(LoadedShell &loading, const GitSandbox &git, LoopbackHttpServer &server)
{
    const QString site = git.makeRepositoryWithOrigin(QStringLiteral("site"));
    MirrorRefusingWebsite website;
    website.origin = git.path(QStringLiteral("site-origin.git"));
    website.mirror = git.path(QStringLiteral("site-mirror.git"));
    git.git(git.path(QString()),
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), website.origin, website.mirror});
    for (const QString &address : {website.origin, website.mirror}) {
        git.git(site,
            {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("--add"), QStringLiteral("--push"),
                QStringLiteral("origin"), address});
    }
    loading.orbit = publishingThrough(loading.orbit, site, server, *loading.engines);
    loading.engines->app.version = QStringLiteral("1.0.0");
    loading.engines->app.build = QStringLiteral("8");
    website.refusal = QStringLiteral("Could not publish release to %1: rejected. %2 took the release; %1 does not hold "
                                     "it. Your next release brings %1 up to date; shipping this build again is "
                                     "refused as already published.")
                          .arg(website.mirror, website.origin);
    FakeReleaseEngines *engines = loading.engines.get();
    engines->deployer = [&git, &server, engines, website](WebDeployConfig, auto, CancellationToken) {
        const QString clone = git.path(QStringLiteral("release-clone"));
        git.git(git.path(QString()), {QStringLiteral("clone"), QStringLiteral("-q"), website.origin, clone});
        QFile feed(engines->websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml"));
        EXPECT_TRUE(feed.open(QIODevice::ReadOnly));
        const QByteArray published = feed.readAll();
        git.commit(clone, QStringLiteral("Release Orbit 1.0.0"), QStringLiteral("downloads/appcast.xml"), published);
        server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), {200, published, {}, false});
        git.git(
            clone, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
        return pushRefusedByTheMirror(website.refusal, website.origin, website.mirror);
    };
    return website;
}
