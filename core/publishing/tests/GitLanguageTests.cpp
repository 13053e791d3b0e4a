// git under a user whose desktop speaks German: git has German messages, but the program reads git's words (a
// refused credential, "nothing to commit") and quotes them in its own English sentences, so it must hear English.

#include "HangGuard.h"
#include "PublishingSandbox.h"
#include "foundation/ManualClock.h"
#include "publishing/WebDeployer.h"
#include "publishing/WebsitePublishingCheckout.h"
#include "publishing/WebsiteRepositoryInspector.h"
#include "tools/SystemGitCommandRunner.h"
#include "updates/ReleaseFeedValidator.h"

#include <AwaitTask.h>
#include <LoopbackHttpServer.h>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// The host is not GitHub: it is named, without gh's advice.
const QString kGitLanguageAuthenticationSentence
    = QStringLiteral("Git Authentication Failed: 127.0.0.1:%1 did not accept Git's credentials for the website "
                     "repository, or Git had none for it. Set up a credential helper or an access token for "
                     "127.0.0.1:%1 that can push, then try again.");

// The German locale's name, and the folder a locale of the test's own lives in (glibc reads it from LOCPATH)
// when the system has none installed; `missing` says why git can't speak German here.
struct GermanLocale
{
    QString folder;
    QString missing;
};

QProcessEnvironment germanEnvironment(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    if (!folder.isEmpty())
        environment.insert(QStringLiteral("LOCPATH"), folder);
    return environment;
}

// Whether git, run as the user's desktop would run it, answers in German.
bool gitSpeaksGerman(const QString &folder)
{
    QTemporaryDir outside;
    QProcess git;
    git.setProcessEnvironment(germanEnvironment(folder));
    git.setWorkingDirectory(outside.path());
    git.start(QStringLiteral("git"), {QStringLiteral("status")});
    git.waitForFinished(kHangGuardMs);
    return QString::fromUtf8(git.readAllStandardError()).contains(QStringLiteral("Schwerwiegend"));
}

// Made once per test program: a German locale compiled from the system's locale sources (the "locales" package)
// when none is installed. Generating it takes a few seconds.
const GermanLocale &germanLocale()
{
    static QTemporaryDir compiled;
    static const GermanLocale locale = [] {
        if (gitSpeaksGerman(QString()))
            return GermanLocale {};
        if (!QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
            return GermanLocale {QString(), QStringLiteral("no German locale and no locale sources to make one")};
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
            {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                QStringLiteral("UTF-8"), compiled.filePath(QStringLiteral("de_DE.UTF-8"))});
        localedef.waitForFinished(kHangGuardMs);
        if (!gitSpeaksGerman(compiled.path()))
            return GermanLocale {QString(), QStringLiteral("git has no German messages on this machine")};
        return GermanLocale {compiled.path(), QString()};
    }();
    return locale;
}

// The user's German desktop for the test's lifetime: LANG names the German locale, nothing outranks it.
class GermanDesktop
{
public:
    explicit GermanDesktop(const QString &folder)
    {
        const QProcessEnvironment german = germanEnvironment(folder);
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG", "LOCPATH"}) {
            m_saved.emplace_back(
                name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::optional<QByteArray>());
            const QString key = QString::fromLatin1(name);
            if (german.contains(key))
                qputenv(name, german.value(key).toUtf8());
            else
                qunsetenv(name);
        }
    }
    ~GermanDesktop()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    GermanDesktop(const GermanDesktop &) = delete;
    GermanDesktop &operator=(const GermanDesktop &) = delete;

private:
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

class GitInGermanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!germanLocale().missing.isEmpty())
            GTEST_SKIP() << "git can't answer in German here: " << germanLocale().missing.toStdString();
        desktop.emplace(germanLocale().folder);
        site = sandbox.makeWebsite();
        writeFile(site + QStringLiteral("/downloads/appcast.xml"), "<rss>44</rss>\n");
        sandbox.commitAndPush(site);
        dmg = sandbox.git.path(QStringLiteral("build/Notes.dmg"));
        writeFile(dmg, QByteArray(5000, 'd'));
        sandbox.logIn();
    }

    // A release from a clone of the site's publishing branch, as the pipeline makes it; `prepare` is given the clone
    // before the release is written into it.
    bool deploy(const std::function<void(WebsitePublishingCheckout &)> &prepare = {})
    {
        WebsitePublishingCheckout::Options options;
        options.homeDirectory = sandbox.git.home();
        WebsitePublishingCheckout checkout
            = awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(site), options));
        const auto removing = qScopeGuard([&] { checkout.cleanUp(); });
        writeFile(checkout.directory + QStringLiteral("/downloads/appcast.xml"), "<rss>45</rss>\n");
        if (prepare)
            prepare(checkout);
        const WebDeployer deployer(ProcessRunner(clock),
            WebsiteRepositoryInspector(std::make_shared<SystemGitCommandRunner>(), sandbox.git.home()), &session,
            clock);
        return awaitTask(deployer.deploy(PublishingSandbox::config(checkout.directory), dmg, QStringLiteral("Notes"),
            QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("- Sync\n"), std::nullopt, {}, {}, checkout));
    }
    int originCommits() const
    {
        return sandbox.git
            .git(
                sandbox.originOf(site), {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("main")})
            .trimmed()
            .toInt();
    }

    PublishingSandbox sandbox;
    std::optional<GermanDesktop> desktop;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QNetworkAccessManager session;
    QString site;
    QString dmg;
};

// The code host turns the credential down: git says so in German on the user's desktop, and the user must still get
// the program's sentence on what to do, whether the clone or the push met the refusal.
TEST_F(GitInGermanTest, ARefusedCredentialIsToldAsAnAuthenticationFailure)
{
    LoopbackHttpServer host;
    host.setHandler({}, QStringLiteral("/site.git/info/refs"), [](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply refused;
        refused.status = 401;
        refused.headers = {{"WWW-Authenticate", "Basic realm=\"GitHub\""}};
        return refused;
    });
    QString address = host.url(QStringLiteral("/site.git")).toString();
    address.replace(QStringLiteral("http://"), QStringLiteral("http://octo:expired-token@"));

    // The website folder pushes to the refusing host, and fetches from its own origin: the checks before the release
    // and the clone ask the host, and name it, without the token in its address.
    enum class Step { clone, push, pushAddressChecked, pushAddressCloned };
    const QString pushAddress
        = QStringLiteral("http://127.0.0.1:%1/site.git, where the website folder pushes: ").arg(host.port());
    const struct
    {
        const char *name;
        Step step;
        QString prefix;
    } cases[] = {
        {"cloning the publishing branch", Step::clone, QStringLiteral("Could not load the website's 'main' branch: ")},
        {"pushing the release", Step::push, QStringLiteral("Could not publish release to origin/main: ")},
        {"checking the address the website folder pushes to", Step::pushAddressChecked,
            QStringLiteral("Could not check the website publishing branch at ") + pushAddress},
        {"cloning beside the address the website folder pushes to", Step::pushAddressCloned,
            QStringLiteral("Could not load the website's 'main' branch from ") + pushAddress},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int requestsBefore = host.requestCount(QStringLiteral("/site.git/info/refs"));
        const QString origin = sandbox.originOf(site);
        // The clone fetches from the refusing host; the push alone goes there when the clone pushes there.
        if (c.step == Step::clone) {
            sandbox.git.git(
                site, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), address});
        }
        const bool pushesThere = c.step == Step::pushAddressChecked || c.step == Step::pushAddressCloned;
        if (pushesThere)
            sandbox.git.git(site, {QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), address});
        const VellportError error = expectVellportError([&] {
            if (c.step == Step::pushAddressChecked) {
                const ReleaseFeedValidator validator(ProcessRunner(), sandbox.git.home());
                awaitTask(validator.fetchPublishingBranch(PublishingSandbox::config(site), QStringLiteral("Notes")));
            } else if (c.step == Step::clone || c.step == Step::pushAddressCloned) {
                WebsitePublishingCheckout::Options options;
                options.homeDirectory = sandbox.git.home();
                awaitTask(WebsitePublishingCheckout::create(PublishingSandbox::config(site), options));
            } else {
                // The origin moved to the refusing host once the clone was made.
                deploy([&](WebsitePublishingCheckout &clone) { clone.remote.addresses.first().url = address; });
            }
        });
        EXPECT_TRUE(error.message().startsWith(
            c.prefix + kGitLanguageAuthenticationSentence.arg(host.port()) + QStringLiteral("\nDiagnostic: ")))
            << error.message().toStdString();
        EXPECT_GT(host.requestCount(QStringLiteral("/site.git/info/refs")), requestsBefore);
        EXPECT_FALSE(error.message().contains(QStringLiteral("expired-token")));
        if (pushesThere)
            sandbox.git.git(
                site, {QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("remote.origin.pushurl")});
        if (c.step == Step::clone)
            sandbox.git.git(
                site, {QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), origin});
    }
}

// Shipping the same release again finds it committed already: git says there is nothing to commit, in German, and
// the release is still pushed.
TEST_F(GitInGermanTest, ARerunOfACommittedReleaseStillPublishes)
{
    EXPECT_TRUE(deploy());
    const int commits = originCommits();
    EXPECT_TRUE(deploy());
    EXPECT_EQ(originCommits(), commits);
}

} // namespace
