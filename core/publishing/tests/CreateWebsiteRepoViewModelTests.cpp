#include "PublishingSandbox.h"
#include "publishing/CreateWebsiteRepoViewModel.h"
#include "publishing/WebsiteTemplateGenerator.h"

#include <AwaitTask.h>
#include <MacToolsEnvironment.h>
#include <WaitUntil.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the same picture whatever project or name is asked for. A null image plays the app that
// has no icon of its own.
class FixedIcon : public AppIconResolving
{
public:
    explicit FixedIcon(QImage image)
        : m_image(std::move(image))
    {
    }
    QImage resolveIcon(const std::optional<QString> &, const QString &, const QString &) const override
    {
        return m_image;
    }

private:
    QImage m_image;
};

QImage blueSquare()
{
    // The size is what a later test finds again when it decodes the site's "icon.png". QImage
    // leaves new pixels uninitialised, hence the fill.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

class CreateWebsiteRepoTest : public ::testing::Test
{
protected:
    // The folder chooser captures the fixture, so a view model must not outlive it; those held in
    // a test's locals don't. The "sites" folder is not made here: a test that needs it to exist
    // beforehand has to create it.
    std::unique_ptr<CreateWebsiteRepoViewModel> model(std::optional<QString> initialOwner = std::nullopt,
        QString appName = QStringLiteral("My App"), QImage icon = blueSquare())
    {
        CreateWebsiteRepoEnvironment environment;
        environment.iconResolver = std::make_shared<FixedIcon>(std::move(icon));
        environment.homeDirectory = sandbox.git.home();
        // Answers before it returns, so a test can check the result right after
        // chooseLocalDirectory. The call is logged as "start folder|prompt"; an absent
        // `chosenFolder` plays a cancelled panel.
        environment.chooseFolder = [this](const QString &start, const QString &prompt, auto completion) {
            chooserCalls.append(start + QLatin1Char('|') + prompt);
            completion(chosenFolder);
        };
        return std::make_unique<CreateWebsiteRepoViewModel>(appName, std::nullopt, QStringLiteral("/tmp/out"),
            initialOwner, sandbox.git.path(QStringLiteral("sites")), std::nullopt, environment);
    }
    // Runs the create flow; true when it called both completions, in order.
    bool create(CreateWebsiteRepoViewModel &vm)
    {
        // The completions capture this list by reference, which holds because awaitTask returns
        // after the coroutine has finished.
        QStringList events;
        awaitTask(vm.executeRepositoryCreation([&](QString path) { events.append(QStringLiteral("created ") + path); },
            [&] { events.append(QStringLiteral("dismiss")); }));
        // No completion at all means the flow stopped with an error. A single completion, or both
        // in the wrong order, fails the comparison below instead of passing for a refusal.
        if (events.isEmpty())
            return false;
        EXPECT_EQ(events, QStringList({QStringLiteral("created ") + vm.targetFullPath(), QStringLiteral("dismiss")}));
        return true;
    }
    // The arguments alone, without the working directory, in the order of the calls.
    QList<QStringList> ghCalls() const
    {
        QList<QStringList> calls;
        for (const auto &call : sandbox.tools.calls(QStringLiteral("gh")))
            calls.append(call.arguments);
        return calls;
    }
    // Lists the `main` branch of the repository on the service side, so it shows what was really
    // pushed and not what lies in the local folder. "octo/site" is looked up as "octo/site.git"
    // below the service's folder.
    QStringList serviceFiles(const QString &fullName) const
    {
        return sandbox.git
            .git(QDir(sandbox.serviceRepositories()).filePath(fullName + QStringLiteral(".git")),
                {QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("--name-only"),
                    QStringLiteral("main")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every text the progress line shows during `body`.
    template<typename Body> QStringList steps(CreateWebsiteRepoViewModel &vm, Body body)
    {
        QStringList seen;
        // Connected to the step's change signal, so a step that is set and replaced within `body`
        // is still caught.
        QObject::connect(
            &vm, &CreateWebsiteRepoViewModel::creationStepChanged, &vm, [&] { seen.append(vm.creationStep()); });
        body();
        // The slot refers to the local `seen`, so it must be gone before this returns. The null
        // receiver cuts all connections of this signal, a test's own included.
        QObject::disconnect(&vm, &CreateWebsiteRepoViewModel::creationStepChanged, nullptr, nullptr);
        return seen;
    }

    PublishingSandbox sandbox;
    QStringList chooserCalls;
    // What the chooser hands back next; absent for a cancelled choice.
    std::optional<QString> chosenFolder;
};

TEST_F(CreateWebsiteRepoTest, InitialValues)
{
    // The three empty strings are given values, not absent ones: the empty parent folder falls
    // back to the home folder, while the empty folder name is kept. The second view model below
    // passes no folder name at all and gets "website".
    CreateWebsiteRepoViewModel plain(QStringLiteral("Notes"), QStringLiteral("/p/Notes.xcodeproj"),
        QStringLiteral("/out"), QString(), QString(), QString(),
        CreateWebsiteRepoEnvironment {ProcessRunner(), nullptr, QStringLiteral("/home/u"), {}, {}});
    EXPECT_EQ(plain.selectedParentDir(), QStringLiteral("/home/u"));
    EXPECT_EQ(plain.localFolderName(), QString());
    EXPECT_EQ(plain.selectedOwner(), QString());
    EXPECT_EQ(plain.ghStatus(), GitHubCLIStatus::checking());
    EXPECT_FALSE(plain.isCreating());
    EXPECT_FALSE(plain.errorMessage());
    // An absent error reads as an invalid QVariant through the property system, not as an empty
    // string, so a binding can tell "no error" from an error without words.
    EXPECT_FALSE(plain.property("errorMessage").isValid());
    EXPECT_EQ(plain.sourceProjectPath(), std::optional(QStringLiteral("/p/Notes.xcodeproj")));

    // An initial owner is selected from the start, before any check has asked `gh` who is logged
    // in.
    const auto vm = model(QStringLiteral("acme"));
    EXPECT_EQ(vm->localFolderName(), QStringLiteral("website"));
    EXPECT_EQ(vm->selectedParentDir(), sandbox.git.path(QStringLiteral("sites")));
    EXPECT_EQ(vm->selectedOwner(), QStringLiteral("acme"));
    EXPECT_EQ(vm->initialOwner(), std::optional(QStringLiteral("acme")));
}

TEST_F(CreateWebsiteRepoTest, DerivedNames)
{
    // Letters are lowered, a space becomes "-", and "!" is dropped while "_" stays: "My Site_v2!"
    // gives "my-site_v2". Letters outside ASCII survive, and a name without a usable character
    // gives an empty result.
    const struct
    {
        QString name;
        QString repo;
    } names[] = {
        {QStringLiteral("My Site_v2!"), QStringLiteral("my-site_v2")},
        {QStringLiteral("Café Über 2"), QStringLiteral("café-über-2")},
        {QStringLiteral("!!!"), QString()},
    };
    for (const auto &n : names)
        EXPECT_EQ(CreateWebsiteRepoViewModel::sanitizedRepoName(n.name), n.repo) << n.name.toStdString();

    // The slug differs from the repository name in two ways: it falls back to "app" where nothing
    // is left, and it drops the underscore, so "My_App 2" becomes "myapp-2".
    EXPECT_EQ(model(std::nullopt, QStringLiteral("!!!"))->defaultSlug(), QStringLiteral("app"));
    EXPECT_EQ(model(std::nullopt, QStringLiteral("My_App 2"))->defaultSlug(), QStringLiteral("myapp-2"));

    const auto vm = model();
    EXPECT_EQ(vm->effectiveOwner(), QString());
    // customOwner is a marker in the owner choice, not an account. With it selected the effective
    // owner is the typed organisation name in sanitized form, and empty until one is typed.
    vm->setSelectedOwner(CreateWebsiteRepoViewModel::customOwner);
    EXPECT_EQ(vm->effectiveOwner(), QString());
    vm->setCustomOrgName(QStringLiteral("Acme Labs"));
    EXPECT_EQ(vm->effectiveOwner(), QStringLiteral("acme-labs"));

    // A trailing slash on the parent must not double the separator, and a folder name of nothing
    // but white space counts as not given. Around a real name the white space is trimmed.
    vm->setSelectedParentDir(QStringLiteral("/Users/u/Sites/"));
    vm->setLocalFolderName(QStringLiteral("  \n"));
    EXPECT_EQ(vm->targetFullPath(), QStringLiteral("/Users/u/Sites/website"));
    vm->setSelectedParentDir(QStringLiteral("/Users/u/Sites"));
    vm->setLocalFolderName(QStringLiteral(" notes-site "));
    EXPECT_EQ(vm->targetFullPath(), QStringLiteral("/Users/u/Sites/notes-site"));
}

TEST_F(CreateWebsiteRepoTest, ToolStatus)
{
    const auto vm = model();
    QSignalSpy statusChanges(vm.get(), &CreateWebsiteRepoViewModel::ghStatusChanged);

    // Logged out: the login query fails; organisations and owner stay.
    awaitTask(vm->checkGitHubCLI());
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::notAuthenticated());
    EXPECT_TRUE(vm->availableOrgs().isEmpty());
    EXPECT_FALSE(vm->isCLIReady());

    // The blank organisation is skipped and the padded one trimmed, so three entries give two
    // names.
    sandbox.logIn(QStringLiteral("octo"), {QStringLiteral("alpha"), QString(), QStringLiteral("  beta  ")});
    awaitTask(vm->checkGitHubCLI());
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::authenticated(QStringLiteral("octo")));
    // Logins compare by exact letters here, which the cases with the initial owner "Octo" below
    // build on.
    EXPECT_NE(vm->ghStatus(), GitHubCLIStatus::authenticated(QStringLiteral("Octo")));
    EXPECT_EQ(vm->availableOrgs(), QStringList({"alpha", "beta"}));
    EXPECT_EQ(vm->selectedOwner(), QStringLiteral("octo"));
    EXPECT_TRUE(vm->isCLIReady());
    // Each check passes through "checking".
    EXPECT_EQ(statusChanges.count(), 3);
    // A check asks for the version, then the login, then the organisations. The last three calls
    // are taken because the logged-out check before left calls of its own.
    EXPECT_EQ(ghCalls().mid(ghCalls().size() - 3),
        QList<QStringList>(
            {{"--version"}, {"api", "user", "-q", ".login"}, {"api", "user/orgs", "--jq", ".[].login"}}));

    // A chosen owner stays; an initial owner is offered first unless it is the login, compared exactly.
    vm->setSelectedOwner(QStringLiteral("beta"));
    awaitTask(vm->checkGitHubCLI());
    EXPECT_EQ(vm->selectedOwner(), QStringLiteral("beta"));
    // "Octo" is not the login "octo" letter for letter, so it is put in front of the organisations
    // and stays selected. The same owner in the login's spelling, further down, adds no entry.
    const auto withOwner = model(QStringLiteral("Octo"));
    awaitTask(withOwner->checkGitHubCLI());
    EXPECT_EQ(withOwner->availableOrgs(), QStringList({"Octo", "alpha", "beta"}));
    EXPECT_EQ(withOwner->selectedOwner(), QStringLiteral("Octo"));
    const auto sameOwner = model(QStringLiteral("octo"));
    awaitTask(sameOwner->checkGitHubCLI());
    EXPECT_EQ(sameOwner->availableOrgs(), QStringList({"alpha", "beta"}));

    // Organisations that can't be read are none; still logged in.
    sandbox.tools.setFailure(QStringLiteral("gh"), QStringLiteral("orgs"));
    awaitTask(vm->checkGitHubCLI());
    EXPECT_TRUE(vm->availableOrgs().isEmpty());
    EXPECT_TRUE(vm->isCLIReady());

    // A `gh` that is there but fails its version query is reported like one that isn't installed.
    sandbox.tools.setFailure(QStringLiteral("gh"), QStringLiteral("version"));
    awaitTask(vm->checkGitHubCLI());
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::notInstalled());
}

TEST_F(CreateWebsiteRepoTest, ToolMissing)
{
    const auto vm = model(QStringLiteral("acme"));
    // An empty folder. Both search variables lead to it, since either one left alone could still
    // turn up a `gh`.
    QTemporaryDir bin;
    sandbox.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", bin.path().toUtf8());
    sandbox.tools.setVariable("PATH", bin.path().toUtf8());
    awaitTask(vm->checkGitHubCLI());
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::notInstalled());
    EXPECT_TRUE(vm->availableOrgs().isEmpty());
    // The owner chosen at the start survives a failed check although the list of organisations is
    // empty.
    EXPECT_EQ(vm->selectedOwner(), QStringLiteral("acme"));
}

TEST_F(CreateWebsiteRepoTest, AnOlderStatusCheckNeverOverwritesANewerOne)
{
    // A `gh` in front of the stand-in that answers the first account query as it stood when asked, but only
    // once the test lets it go: a slow check started before the user logged in.
    QTemporaryDir front;
    // Three marker files steer the script: "hold" arms the delay, "started" tells the test that
    // the old answer has been taken, and "go" lets that answer out.
    const QString hold = front.filePath(QStringLiteral("hold"));
    const QString started = front.filePath(QStringLiteral("started"));
    const QString go = front.filePath(QStringLiteral("go"));
    QFile script(front.filePath(QStringLiteral("gh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "if [ \"$1\" = api ] && [ \"$2\" = user ] && [ -e '%1' ]; then\n"
                                "  rm -f '%1'; out=$('%2/gh' \"$@\"); code=$?; touch '%3'\n"
                                "  while [ ! -e '%4' ]; do sleep 0.02; done; printf '%s' \"$out\"; exit $code\n"
                                "fi\n"
                                "exec '%2/gh' \"$@\"\n")
                     .arg(hold, MacToolsEnvironment::toolsDirectory(), started, go)
                     .toUtf8());
    // Closing flushes the script to disk before anything runs it; the next line adds the execute
    // permission a newly written file lacks.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    sandbox.tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        front.path().toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
    // Opening for writing creates the empty marker, and the temporary QFile closes it again at
    // once.
    QFile(hold).open(QIODevice::WriteOnly);

    const auto vm = model();
    // A QCoro task starts running when it is called, so this check is under way although it is
    // awaited much later.
    auto older = vm->checkGitHubCLI();
    // Without this wait the login below could come before the old query, which would then report
    // the new login and leave nothing stale to test.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(started); }));

    sandbox.logIn(QStringLiteral("octo"));
    awaitTask(vm->checkGitHubCLI());
    ASSERT_EQ(vm->ghStatus(), GitHubCLIStatus::authenticated(QStringLiteral("octo")));
    // Set up after the newer check has ended, so it counts nothing but what the older one does.
    QSignalSpy statusChanges(vm.get(), &CreateWebsiteRepoViewModel::ghStatusChanged);

    QFile(go).open(QIODevice::WriteOnly);
    // The older check now ends with its logged-out answer. It must drop that answer without a
    // single change signal: even a passing "checking" would count.
    awaitTask(std::move(older));
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::authenticated(QStringLiteral("octo")));
    EXPECT_EQ(statusChanges.count(), 0);
}

TEST_F(CreateWebsiteRepoTest, TokenLogin)
{
    const auto vm = model();
    // The line break at the end shows that a rejected token is left exactly as typed, for the user
    // to correct.
    vm->setPersonalAccessToken(QStringLiteral("ghp_bad\n"));
    sandbox.tools.setFailure(QStringLiteral("gh"), QStringLiteral("login-rejected"));
    awaitTask(vm->authenticateWithToken());
    ASSERT_TRUE(vm->tokenAuthError());
    EXPECT_TRUE(vm->tokenAuthError()->startsWith(QStringLiteral("error validating token: HTTP 401")));
    EXPECT_EQ(vm->personalAccessToken(), QStringLiteral("ghp_bad\n"));
    EXPECT_FALSE(vm->isAuthenticatingToken());
    // Still the starting value: a rejected token leads to no status check.
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::checking());

    // The next attempt clears the old error before it starts, and ends with a fresh check.
    sandbox.tools.setFailure(QStringLiteral("gh"), QString());
    vm->setPersonalAccessToken(QStringLiteral("ghp_good"));
    // Becomes true if the error is seen absent while the login is running. This needs the running
    // flag to be set before the error is cleared, and the error to be cleared before the attempt
    // ends.
    bool clearedFirst = false;
    QObject::connect(vm.get(), &CreateWebsiteRepoViewModel::tokenAuthErrorChanged, vm.get(),
        [&] { clearedFirst = clearedFirst || (!vm->tokenAuthError() && vm->isAuthenticatingToken()); });
    awaitTask(vm->authenticateWithToken());
    EXPECT_TRUE(clearedFirst);
    EXPECT_FALSE(vm->tokenAuthError());
    EXPECT_EQ(vm->personalAccessToken(), QString());
    EXPECT_EQ(vm->ghStatus(), GitHubCLIStatus::authenticated(QStringLiteral("octo")));
    EXPECT_FALSE(vm->isAuthenticatingToken());

    // White space alone counts as no token.
    vm->setPersonalAccessToken(QStringLiteral("   "));
    awaitTask(vm->authenticateWithToken());
    EXPECT_EQ(vm->tokenAuthError(), std::optional(QStringLiteral("Personal Access Token cannot be empty.")));
}

TEST_F(CreateWebsiteRepoTest, ParentFolderChoice)
{
    const auto vm = model();
    // The chooser opens at the selected parent only if that folder exists, so it is made for the
    // first choice.
    QDir().mkpath(vm->selectedParentDir());
    // The chosen folder bears the local folder's name, "website", so it is taken for the site
    // itself and its parent is selected. Taken as the parent, it would lead to
    // "/Users/u/Sites/website/website".
    chosenFolder = QStringLiteral("/Users/u/Sites/website");
    vm->chooseLocalDirectory();
    EXPECT_EQ(chooserCalls,
        QStringList({sandbox.git.path(QStringLiteral("sites")) + QStringLiteral("|Choose Parent Folder")}));
    EXPECT_EQ(vm->selectedParentDir(), QStringLiteral("/Users/u/Sites"));
    EXPECT_EQ(vm->localFolderName(), QStringLiteral("website"));

    // A parent that no longer exists: the chooser opens at home.
    vm->setLocalFolderName(QStringLiteral("notes-site"));
    // "Projects" is not the local folder's name "notes-site", so it becomes the parent as it is.
    // The start at home relies on "/Users/u/Sites" not existing on the machine that runs the test.
    chosenFolder = QStringLiteral("/Users/u/Projects");
    vm->chooseLocalDirectory();
    EXPECT_EQ(chooserCalls.last(), sandbox.git.home() + QStringLiteral("|Choose Parent Folder"));
    EXPECT_EQ(vm->selectedParentDir(), QStringLiteral("/Users/u/Projects"));
    EXPECT_EQ(vm->localFolderName(), QStringLiteral("notes-site"));

    // The chosen folder may also match the sanitized repository name: "My Site" gives "my-site".
    // The parent is then selected and the local folder name changes from "notes-site" to
    // "my-site".
    vm->setRepoName(QStringLiteral("My Site"));
    vm->applyChosenLocalDirectory(QStringLiteral("/Users/u/Sites/my-site"));
    EXPECT_EQ(vm->selectedParentDir(), QStringLiteral("/Users/u/Sites"));
    EXPECT_EQ(vm->localFolderName(), QStringLiteral("my-site"));

    // A cancelled choice leaves the selection alone.
    chosenFolder.reset();
    vm->chooseLocalDirectory();
    EXPECT_EQ(vm->selectedParentDir(), QStringLiteral("/Users/u/Sites"));
}

TEST_F(CreateWebsiteRepoTest, ValidationComesFirst)
{
    const auto vm = model();
    QSignalSpy creating(vm.get(), &CreateWebsiteRepoViewModel::isCreatingChanged);
    // Neither an owner nor a login is known at this point, and the missing owner is reported
    // first.
    EXPECT_FALSE(create(*vm));
    EXPECT_EQ(vm->errorMessage(),
        std::optional(
            QStringLiteral("Please select or specify a repository owner (personal profile or organization).")));
    EXPECT_FALSE(vm->errorRecoveryHint());

    vm->setSelectedOwner(CreateWebsiteRepoViewModel::customOwner);
    EXPECT_FALSE(create(*vm));
    EXPECT_EQ(vm->errorMessage(),
        std::optional(
            QStringLiteral("Please select or specify a repository owner (personal profile or organization).")));

    // With an owner the next check is reached. The status is still "checking", which counts as not
    // authenticated.
    vm->setSelectedOwner(QStringLiteral("acme"));
    EXPECT_FALSE(create(*vm));
    EXPECT_EQ(vm->errorMessage(), std::optional(QStringLiteral("GitHub CLI is not authenticated.")));
    EXPECT_EQ(vm->errorRecoveryHint(), std::optional(QStringLiteral("Run 'gh auth login' in Terminal and try again.")));
    // A refused input must leave no trace: the running flag never flips, no step is shown, no tool
    // is started and no folder is made.
    EXPECT_EQ(creating.count(), 0);
    EXPECT_TRUE(vm->creationStep().isEmpty());
    EXPECT_TRUE(sandbox.tools.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(vm->targetFullPath()));

    // An owner that would reach `gh` as an option.
    vm->setSelectedOwner(CreateWebsiteRepoViewModel::customOwner);
    // Sanitizing lowers the letter but keeps the leading "-", so "-R" arrives as "-r". The status
    // is still "checking" here, so the owner's form is judged before the login.
    vm->setCustomOrgName(QStringLiteral("-R"));
    EXPECT_FALSE(create(*vm));
    EXPECT_EQ(vm->errorMessage(),
        std::optional(QStringLiteral("The repository owner '-r' is not a valid GitHub account or organization name.")));
}

TEST_F(CreateWebsiteRepoTest, CreatesAPublicRepositoryWithPages)
{
    sandbox.logIn();
    const auto vm = model();
    awaitTask(vm->checkGitHubCLI());
    // Logging starts, and the `gh` record is emptied, after the status check, so that the lists
    // compared below hold the calls of the creation alone.
    sandbox.git.logGitCalls();
    sandbox.tools.clearCalls();
    bool created = false;
    const QStringList seen = steps(*vm, [&] { created = create(*vm); });
    EXPECT_TRUE(created) << (vm->errorMessage() ? vm->errorMessage()->toStdString() : std::string());
    EXPECT_FALSE(vm->isCreating());
    EXPECT_EQ(seen,
        QStringList({"Scaffolding local website structure…", "Initializing Git repository…",
            "Creating remote repository on GitHub in octo (Public)…", "Configuring GitHub Pages…"}));
    // The last step's text stays after the flow has ended; isCreating is what tells that it is
    // over.
    EXPECT_EQ(vm->creationStep(), QStringLiteral("Configuring GitHub Pages…"));

    const QString path = vm->targetFullPath();
    EXPECT_EQ(path, sandbox.git.path(QStringLiteral("sites/website")));
    EXPECT_EQ(serviceFiles(QStringLiteral("octo/my-app-website")),
        QStringList({"README.md", "downloads/icon.png", "index.html"}));
    EXPECT_EQ(QImage::fromData(readFile(path + QStringLiteral("/downloads/icon.png"))).size(), QSize(16, 16));

    // The first entry of a logged call is not one of git's arguments, so it is left out of the
    // comparison.
    QList<QStringList> git;
    for (const QStringList &call : sandbox.gitCalls())
        git.append(call.mid(1));
    // The first four commands are fixed in this order and the last one is checked by itself; what
    // git runs in between is left open. Here `config user.name` finds a name, so no identity has
    // to be written before the commit.
    EXPECT_EQ(git.mid(0, 4),
        QList<QStringList>({{"init", "-b", "main"}, {"config", "user.name"}, {"add", "."},
            {"commit", "-m", "Initial commit — generated by Vellport"}}));
    EXPECT_EQ(git.last(), QStringList({"branch", "--show-current"}));
    // `repo view` comes first because its answer decides between creating a repository and linking
    // to one. Here it fails, so the repository is created and pushed in one command, and Pages is
    // requested after the push.
    EXPECT_EQ(ghCalls(),
        QList<QStringList>({{"repo", "view", "octo/my-app-website"},
            {"repo", "create", "octo/my-app-website", "--public", "--source", ".", "--remote", "origin", "--push"},
            {"api", "--method", "POST", "-H", "Accept: application/vnd.github+json", "-H",
                "X-GitHub-Api-Version: 2022-11-28", "/repos/octo/my-app-website/pages", "-F", "source[branch]=main",
                "-F", "source[path]=/"}}));
    // `--source .` means the folder `gh` runs in, so another working directory would publish the
    // wrong folder.
    for (const auto &call : sandbox.tools.calls(QStringLiteral("gh")))
        EXPECT_EQ(call.workingDirectory, path);
    // A user name configured globally: no identity in the repository.
    EXPECT_TRUE(sandbox.git
                    .git(path,
                        {QStringLiteral("config"), QStringLiteral("--local"), QStringLiteral("--get-regexp"),
                            QStringLiteral("^user\\.")},
                        true)
                    .isEmpty());
    const QJsonArray pages = sandbox.ghState(QStringLiteral("pages.json"));
    // Fatal on purpose: the next line reads the first entry.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].toObject().value(QStringLiteral("branch")).toString(), QStringLiteral("main"));
}

TEST_F(CreateWebsiteRepoTest, PrivateRepositoryForAnOrganisationWithARepositoryIdentity)
{
    // No user name anywhere: the repository gets the login's identity.
    const QString bare = sandbox.git.path(QStringLiteral("bare.gitconfig"));
    // A global configuration that holds nothing but an address rewrite: it gives no user name, yet
    // what git sends to GitHub's address still ends up in the sandbox's service folder.
    writeFile(bare, "[url \"" + sandbox.serviceRepositories().toUtf8() + "/\"]\n\tinsteadOf = https://github.com/\n");
    sandbox.git.setVariable("GIT_CONFIG_GLOBAL", bare.toUtf8());
    sandbox.logIn(QStringLiteral("octo"), {QStringLiteral("acme")});
    const auto vm = model(QStringLiteral("acme"));
    awaitTask(vm->checkGitHubCLI());
    vm->setIsPrivate(true);
    // The repository name and the local folder name are independent: the remote becomes
    // "notes-site" while the folder is called "notes".
    vm->setRepoName(QStringLiteral("Notes Site"));
    vm->setLocalFolderName(QStringLiteral("notes"));
    bool created = false;
    const QStringList seen = steps(*vm, [&] { created = create(*vm); });
    EXPECT_TRUE(created) << (vm->errorMessage() ? vm->errorMessage()->toStdString() : std::string());
    // A private repository ends with the creation step. There is no Pages step, and the service's
    // list of Pages sites stays empty.
    EXPECT_EQ(seen.last(), QStringLiteral("Creating remote repository on GitHub in acme (Private)…"));
    EXPECT_EQ(serviceFiles(QStringLiteral("acme/notes-site")),
        QStringList({"README.md", "downloads/icon.png", "index.html"}));
    EXPECT_TRUE(sandbox.ghState(QStringLiteral("pages.json")).isEmpty());
    const QString path = vm->targetFullPath();
    // Read with `--local`, so that the values must come from the repository's own configuration:
    // the login as the name, and GitHub's no-reply address built from it as the email.
    EXPECT_EQ(sandbox.git.git(path, {QStringLiteral("config"), QStringLiteral("--local"), QStringLiteral("user.name")})
                  .trimmed(),
        QStringLiteral("octo"));
    EXPECT_EQ(sandbox.git.git(path, {QStringLiteral("config"), QStringLiteral("--local"), QStringLiteral("user.email")})
                  .trimmed(),
        QStringLiteral("octo@users.noreply.github.com"));
    EXPECT_TRUE(ghCalls().contains(QStringList(
        {"repo", "create", "acme/notes-site", "--private", "--source", ".", "--remote", "origin", "--push"})));
}

TEST_F(CreateWebsiteRepoTest, LinksAnExistingRepository)
{
    sandbox.logIn();
    // Made beforehand so that `repo view` finds the repository and the flow links to it. The
    // variable itself isn't used later; the call matters for what it creates.
    const QString existing = sandbox.serviceRepository(QStringLiteral("octo/my-app-website"));
    const auto vm = model();
    awaitTask(vm->checkGitHubCLI());
    // A folder that is already a repository, with an origin of its own.
    const QString path = vm->targetFullPath();
    // Run from the sandbox's own folder because the website folder doesn't exist yet; `git init`
    // creates it.
    sandbox.git.git(sandbox.git.path(QString()),
        {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main"), path});
    sandbox.git.git(path,
        {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
            QStringLiteral("https://example.invalid/x.git")});
    // Switched on after the setup, whose own `git init` would otherwise fail the check further
    // down that the flow runs none.
    sandbox.git.logGitCalls();
    bool created = false;
    const QStringList seen = steps(*vm, [&] { created = create(*vm); });
    EXPECT_TRUE(created) << (vm->errorMessage() ? vm->errorMessage()->toStdString() : std::string());
    EXPECT_TRUE(seen.contains(QStringLiteral("Linking to existing remote repository…")));
    // The earlier origin has been replaced. The configuration is read directly because `git remote
    // get-url` would show the address after any insteadOf rewrite.
    EXPECT_EQ(
        sandbox.git.git(path, {QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("remote.origin.url")})
            .trimmed(),
        QStringLiteral("https://github.com/octo/my-app-website.git"));
    // Set in this repository alone: git then asks `gh` for the credentials of the push.
    EXPECT_EQ(sandbox.git
                  .git(path,
                      {QStringLiteral("config"), QStringLiteral("--local"),
                          QStringLiteral("credential.https://github.com.helper")})
                  .trimmed(),
        QStringLiteral("!gh auth git-credential"));
    EXPECT_EQ(serviceFiles(QStringLiteral("octo/my-app-website")),
        QStringList({"README.md", "downloads/icon.png", "index.html"}));
    Q_UNUSED(existing);
    for (const QStringList &call : sandbox.gitCalls())
        EXPECT_NE(call.value(1), QStringLiteral("init"));
    // `HEAD` pushes the checked-out branch under its own name, whatever it is called, and `-u`
    // makes it track origin.
    bool pushed = false;
    for (const QStringList &call : sandbox.gitCalls())
        pushed = pushed || call.mid(1) == QStringList({"push", "-u", "origin", "HEAD"});
    EXPECT_TRUE(pushed);
}

TEST_F(CreateWebsiteRepoTest, FailureTexts)
{
    sandbox.logIn(QStringLiteral("octo"), {QStringLiteral("acme")});
    const auto vm = model();
    awaitTask(vm->checkGitHubCLI());

    // Creating in an organisation the account may not create in.
    vm->setSelectedOwner(QStringLiteral("other-org"));
    EXPECT_FALSE(create(*vm));
    EXPECT_FALSE(vm->isCreating());
    // The words of `gh` follow the fixed beginning of the sentence. The owner is not the login, so
    // the hint speaks of an organisation's permissions.
    EXPECT_EQ(vm->errorMessage(),
        std::optional(
            QStringLiteral("GitHub repository creation failed: GraphQL: octo does not have the correct permissions to "
                           "execute `CreateRepository` (createRepository)")));
    EXPECT_EQ(vm->errorRecoveryHint(),
        std::optional(QStringLiteral(
            "Ensure your GitHub account has permission to create repositories in organization 'other-org'.")));
    // After a failure the step names the stage that was reached.
    EXPECT_EQ(vm->creationStep(), QStringLiteral("Creating remote repository on GitHub in other-org (Public)…"));

    // Nothing on standard error, and an owner that is the login in other letters: the name hint.
    sandbox.tools.setFailure(QStringLiteral("gh"), QStringLiteral("create-silent"));
    // The hint compares owner and login regardless of case, so "OCTO" counts as the user's own
    // account and the advice is about the repository name.
    vm->setSelectedOwner(QStringLiteral("OCTO"));
    // A second attempt with the same view model, over the folder the first one left behind: local
    // files from a failed attempt must not stand in the way of a new one.
    EXPECT_FALSE(create(*vm));
    EXPECT_EQ(vm->errorMessage(), std::optional(QStringLiteral("GitHub repository creation failed: ")));
    EXPECT_EQ(vm->errorRecoveryHint(),
        std::optional(QStringLiteral(
            "Check if repository name 'my-app-website' is valid and available on your GitHub account.")));

    // The push to an existing repository.
    const auto [authMessage, authHint]
        = CreateWebsiteRepoViewModel::pushFailureTexts(QStringLiteral("octo"), QStringLiteral("site"),
            QStringLiteral("remote: Password authentication is not supported for Git operations.\n"));
    // A known authentication failure is reworded into advice, and the hint names commands to run.
    // Other words, as in the second case below, are passed on unchanged with a general hint.
    EXPECT_EQ(authMessage,
        QStringLiteral(
            "Remote repository 'octo/site' exists, but authentication failed: GitHub Authentication Failed: Password "
            "authentication is not supported by GitHub. Run 'gh auth setup-git' or 'gh auth login' in Terminal to "
            "authorize Git pushes."));
    EXPECT_EQ(authHint, QStringLiteral("Run 'gh auth setup-git' or check write permissions for octo."));
    const auto [unknownMessage, unknownHint] = CreateWebsiteRepoViewModel::pushFailureTexts(
        QStringLiteral("octo"), QStringLiteral("site"), QStringLiteral("Unknown push error"));
    EXPECT_EQ(unknownMessage,
        QStringLiteral(
            "Remote repository 'octo/site' already exists, but pushing initial commit failed: Unknown push error"));
    EXPECT_EQ(unknownHint,
        QStringLiteral("Ensure you have write/push access to octo or choose a different repository name."));
}

TEST_F(CreateWebsiteRepoTest, RejectedPushToAnExistingRepository)
{
    sandbox.logIn();
    const QString existing = sandbox.serviceRepository(QStringLiteral("octo/my-app-website"));
    // The service already holds other history: the initial commit can't be pushed over it.
    const QString other = sandbox.git.makeRepository(QStringLiteral("other"));
    sandbox.git.commit(other, QStringLiteral("theirs"));
    // The branch on the service now starts from a commit that the new site's history doesn't
    // contain, so git refuses the push as not a fast-forward.
    sandbox.git.git(other, {QStringLiteral("push"), QStringLiteral("-q"), existing, QStringLiteral("main")});
    const auto vm = model();
    awaitTask(vm->checkGitHubCLI());
    EXPECT_FALSE(create(*vm));
    ASSERT_TRUE(vm->errorMessage());
    EXPECT_TRUE(vm->errorMessage()->startsWith(
        QStringLiteral("Remote repository 'octo/my-app-website' already exists, but pushing initial commit failed: ")));
    EXPECT_TRUE(vm->errorMessage()->contains(QStringLiteral("[rejected]")));
    // Git's output is appended untrimmed, line break included.
    EXPECT_TRUE(vm->errorMessage()->endsWith(QLatin1Char('\n')));
    EXPECT_EQ(vm->errorRecoveryHint(),
        std::optional(
            QStringLiteral("Ensure you have write/push access to octo or choose a different repository name.")));
    EXPECT_FALSE(vm->isCreating());
    EXPECT_EQ(vm->creationStep(), QStringLiteral("Linking to existing remote repository…"));
}

// An app without an icon of its own: every link of the new page to "icon.png" leads to a picture, the generic
// icon the page shows for such an app, in the app's downloads folder.
TEST_F(CreateWebsiteRepoTest, AnAppWithoutAnIconGetsThePagesGenericIcon)
{
    sandbox.logIn();
    // The null image makes the resolver report no icon, so the flow has to supply one itself.
    const auto vm = model(std::nullopt, QStringLiteral("My App"), QImage());
    vm->setDownloadsFolder(QStringLiteral("files/mac"));
    awaitTask(vm->checkGitHubCLI());
    EXPECT_TRUE(create(*vm)) << (vm->errorMessage() ? vm->errorMessage()->toStdString() : std::string());
    EXPECT_EQ(serviceFiles(QStringLiteral("octo/my-app-website")),
        QStringList({"README.md", "files/mac/icon.png", "index.html"}));
    const QString site = vm->targetFullPath();
    const QByteArray icon = readFile(site + QStringLiteral("/files/mac/icon.png"));
    // The eight bytes every PNG file starts with. Together with the decoding below they show a
    // real picture and not just a file of that name.
    EXPECT_TRUE(icon.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(QImage::fromData(icon, "PNG").isNull());
    // Byte for byte the bundled picture, so it was copied and not encoded anew.
    EXPECT_EQ(icon, WebsiteTemplateGenerator::fallbackIconPNG());
    // What the page links to is that file.
    const QString page = QString::fromUtf8(readFile(site + QStringLiteral("/index.html")));
    // The page refers to the icon in two ways: in `src` or `href` attributes, caught by the first
    // group, and in a script's assignment to `.src`, caught by the second. A match fills one group
    // and leaves the other empty.
    const QRegularExpression links(
        QStringLiteral("(?:src|href)=\"([^\"]*icon\\.png)\"|\\.src = \"([^\"]*icon\\.png)\""));
    int linked = 0;
    for (auto match = links.globalMatch(page); match.hasNext();) {
        const QRegularExpressionMatch link = match.next();
        const QString target = link.captured(1).isEmpty() ? link.captured(2) : link.captured(1);
        // "index.html" lies at the site's root, so a relative link such as "files/mac/icon.png"
        // resolves against the site folder.
        EXPECT_TRUE(QFileInfo(site + QLatin1Char('/') + target).isFile()) << target.toStdString();
        ++linked;
    }
    // Without the count the loop would also pass on a page where the pattern matches nothing.
    EXPECT_EQ(linked, 3);
}

// The app's releases go to another downloads folder: the new site has its icon there and a page linking there;
// a folder outside the website is refused before any file is written or any tool runs.
TEST_F(CreateWebsiteRepoTest, TheSiteFollowsTheAppsDownloadsFolder)
{
    sandbox.logIn();
    const auto vm = model();
    vm->setDownloadsFolder(QStringLiteral("files/mac"));
    awaitTask(vm->checkGitHubCLI());
    EXPECT_TRUE(create(*vm)) << (vm->errorMessage() ? vm->errorMessage()->toStdString() : std::string());
    EXPECT_EQ(serviceFiles(QStringLiteral("octo/my-app-website")),
        QStringList({"README.md", "files/mac/icon.png", "index.html"}));
    const QString page = QString::fromUtf8(readFile(vm->targetFullPath() + QStringLiteral("/index.html")));
    // The downloads folder must reach both the file paths and the page. In the link the space of
    // "My App" becomes "%20", while the slashes between the folder names stay.
    EXPECT_EQ(page, WebsiteTemplateGenerator::defaultHTML(QStringLiteral("My App"), QStringLiteral("files/mac")));
    EXPECT_TRUE(page.contains(QStringLiteral("href=\"files/mac/My%20App.dmg\"")));

    const auto refused = model();
    refused->setDownloadsFolder(QStringLiteral("../files"));
    // A folder of its own: the site made above already fills the default one, and the check that
    // nothing was created would fail on it.
    refused->setLocalFolderName(QStringLiteral("other"));
    awaitTask(refused->checkGitHubCLI());
    // The status check has just called `gh`; with its calls removed, an empty record proves that
    // the refused creation called nothing.
    sandbox.tools.clearCalls();
    EXPECT_FALSE(create(*refused));
    // The path is checked before any folder is made, which is why the website folder itself is
    // missing afterwards too.
    EXPECT_EQ(refused->errorMessage(),
        std::optional(QStringLiteral(
            "Failed to create local files: The website path '../files' must stay inside the website repository.")));
    EXPECT_FALSE(QFileInfo::exists(refused->targetFullPath()));
    EXPECT_TRUE(ghCalls().isEmpty());
}

TEST_F(CreateWebsiteRepoTest, ScaffoldFailure)
{
    sandbox.logIn();
    const auto vm = model();
    awaitTask(vm->checkGitHubCLI());
    // A plain file where the parent folder should be. The first missing folder, "blocked/website",
    // can't be made below it, so the scaffolding fails before a file is written.
    writeFile(sandbox.git.path(QStringLiteral("blocked")), "a file");
    vm->setSelectedParentDir(sandbox.git.path(QStringLiteral("blocked")));
    EXPECT_FALSE(create(*vm));
    ASSERT_TRUE(vm->errorMessage());
    EXPECT_TRUE(vm->errorMessage()->startsWith(QStringLiteral("Failed to create local files: ")));
    // The sentence about the folder is all the user gets: local failures carry no recovery hint,
    // and the step stays at the first one.
    EXPECT_FALSE(vm->errorRecoveryHint());
    EXPECT_FALSE(vm->isCreating());
    EXPECT_EQ(vm->creationStep(), QStringLiteral("Scaffolding local website structure…"));
}

} // namespace
