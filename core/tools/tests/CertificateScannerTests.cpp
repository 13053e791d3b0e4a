#include "AwaitTask.h"
#include "ToolTestSupport.h"
#include "tools/CertificateScanner.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Replaces the stand-in keychain's identities.
void setIdentities(const MacToolsEnvironment &tools, const QList<QPair<QString, QString>> &identities)
{
    // The file is replaced as a whole, so the identities the environment starts with are gone
    // afterwards. The array keeps the order given, which the scan results follow.
    QJsonArray list;
    for (const auto &identity : identities)
        list.append(QJsonObject {{QStringLiteral("hash"), identity.first}, {QStringLiteral("name"), identity.second}});
    writeFile(tools.stateDirectory() + QStringLiteral("/security/identities.json"), QJsonDocument(list).toJson());
}

QString hashOf(char digit)
{
    return QString(40, QLatin1Char(digit));
}

TEST(SigningCertificate, DerivesKindTeamAndAccountFromTheName)
{
    // A team needs exactly ten capital letters or digits in the closing parentheses: "abcde12345",
    // the nine of "ABCDE1234" and the eleven of "ABCDE123456" all give none, and without a team
    // there is no account either. The account is the text between the colon and the parentheses,
    // so "Team Certificate (ABCDE12345)", which has no colon, yields a team only. An installer
    // certificate has both but does not count as a Developer ID, and "ad-hoc" is found in any case
    // of letters.
    const struct
    {
        QString name;
        bool developerID, development, adHoc;
        std::optional<QString> team, account;
    } cases[] = {
        {QStringLiteral("-"), false, false, true, {}, {}},
        {QStringLiteral("Local AD-HOC signing"), false, false, true, {}, {}},
        {QStringLiteral("Developer ID Application: Acme Tools Ltd (ABCDE12345)"), true, false, false,
            QStringLiteral("ABCDE12345"), QStringLiteral("Acme Tools Ltd")},
        {QStringLiteral("Apple Development: jane@example.com (Z9Y8X7W6V5)"), false, true, false,
            QStringLiteral("Z9Y8X7W6V5"), QStringLiteral("jane@example.com")},
        {QStringLiteral("Mac Developer: Jane Roe (Q1W2E3R4T5)"), false, true, false, QStringLiteral("Q1W2E3R4T5"),
            QStringLiteral("Jane Roe")},
        {QStringLiteral("Developer ID Installer: Acme (ABCDE12345)"), false, false, false, QStringLiteral("ABCDE12345"),
            QStringLiteral("Acme")},
        {QStringLiteral("Developer ID Application: Acme (abcde12345)"), true, false, false, {}, {}},
        {QStringLiteral("Developer ID Application: Acme (ABCDE1234)"), true, false, false, {}, {}},
        {QStringLiteral("Developer ID Application: Acme (ABCDE123456)"), true, false, false, {}, {}},
        {QStringLiteral("Team Certificate (ABCDE12345)"), false, false, false, QStringLiteral("ABCDE12345"), {}},
    };
    for (const auto &c : cases) {
        const SigningCertificate certificate(hashOf('A'), c.name);
        EXPECT_EQ(certificate.hash, hashOf('A'));
        EXPECT_EQ(certificate.id(), hashOf('A'));
        EXPECT_EQ(certificate.name, c.name);
        EXPECT_EQ(certificate.isDeveloperID, c.developerID) << c.name.toStdString();
        EXPECT_EQ(certificate.isDevelopment, c.development) << c.name.toStdString();
        EXPECT_EQ(certificate.isAdHoc, c.adHoc) << c.name.toStdString();
        EXPECT_EQ(certificate.teamID, c.team) << c.name.toStdString();
        EXPECT_EQ(certificate.accountName, c.account) << c.name.toStdString();
    }
}

TEST(CertificateScanner, ListsEveryIdentityInTheToolsOrder)
{
    MacToolsEnvironment tools;
    // The environment starts with two identities, and a scan returns them in the order the tool
    // prints them.
    QList<SigningCertificate> certificates = awaitTask(CertificateScanner().scan());
    ASSERT_EQ(certificates.size(), 2);
    EXPECT_EQ(certificates[0].name, QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)"));
    EXPECT_EQ(certificates[0].hash, QStringLiteral("3F1C2A7E9B4D6F8012A3C5E7B9D1F3A5C7E9B1D3"));
    EXPECT_EQ(certificates[1].teamID, QStringLiteral("VPDEV56789"));
    // One scan is one run of the tool. The -v limits the list to valid identities, and the policy
    // limits it to those fit for code signing.
    ASSERT_EQ(tools.calls().size(), 1);
    EXPECT_EQ(tools.calls()[0].tool, QStringLiteral("security"));
    EXPECT_EQ(tools.calls()[0].arguments,
        (QStringList {QStringLiteral("find-identity"), QStringLiteral("-v"), QStringLiteral("-p"), QStringLiteral("codesigning")}));

    // The same identity listed twice stays twice: the scanner does not merge entries, not even
    // with equal hash and name.
    const QString twice = QStringLiteral("Apple Development: a@b.c (ABCDE12345)");
    setIdentities(tools, {{hashOf('1'), twice}, {hashOf('1'), twice}});
    certificates = awaitTask(CertificateScanner().scan());
    ASSERT_EQ(certificates.size(), 2);
    EXPECT_EQ(certificates[0], certificates[1]);

    // The two identities are still in the file, so the empty result comes from the tool's answer
    // alone.
    tools.setFailure(QStringLiteral("security"), QStringLiteral("no-identities"));
    EXPECT_TRUE(awaitTask(CertificateScanner().scan()).isEmpty());
}

TEST(CertificateScanner, MissingToolGivesAnEmptyList)
{
    MacToolsEnvironment tools;
    // Both search paths point to a folder that does not exist, because a `security` found through
    // either one would still be run. A missing tool then reads as an empty list and not as an
    // error.
    tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", "/nonexistent");
    tools.setVariable("PATH", "/nonexistent");
    EXPECT_TRUE(awaitTask(CertificateScanner().scan()).isEmpty());
    EXPECT_EQ(awaitTask(CertificateScanner().detectTeam()), std::nullopt);
}

// A stopped scan is no empty keychain: the caller learns that it was stopped, and nothing runs.
TEST(CertificateScanner, ACancelledCallerIsToldSoAndNothingRuns)
{
    MacToolsEnvironment tools;
    CancellationSource source;
    // Cancelled before the first call, so the empty call log at the end proves that the token is
    // checked before a process is started. The certificate path is never opened and need not
    // exist.
    source.cancel();
    EXPECT_THROW(awaitTask(CertificateScanner().scan(source.token())), CancellationError);
    EXPECT_THROW(awaitTask(CertificateScanner().detectTeam(source.token())), CancellationError);
    EXPECT_THROW(awaitTask(CertificateScanner().importCertificate(
                     QStringLiteral("/tmp/Developer ID.p12"), QStringLiteral("secret"), source.token())),
        CancellationError);
    EXPECT_TRUE(tools.calls().isEmpty());
}

// A `security` that never answers is ended by the caller's stop, which reaches the caller as a cancellation.
TEST(CertificateScanner, AStopEndsAHangingScan)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString started = folder.filePath(QStringLiteral("started"));
    // The marker comes before the sleep, which lets the test tell that the tool is running. The
    // exec puts sleep in the shell's place, so the process being stopped is the one that hangs.
    writeFile(folder.filePath(QStringLiteral("security")),
        "#!/bin/sh\ntouch '" + started.toUtf8() + "'\nexec sleep 600\n");
    // A freshly written file is not executable, and a shell script needs the read permission as
    // well as the execute one.
    QFile::setPermissions(folder.filePath(QStringLiteral("security")), QFile::ReadOwner | QFile::ExeOwner);
    tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", folder.path().toUtf8());
    CancellationSource source;
    QTimer poll;
    // Runs from the event loop while awaitTask waits. Cancelling only once the marker exists makes
    // this the stop of a running process, unlike the test above; the timer keeps ticking, so
    // cancel() may be called more than once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(started))
            source.cancel();
    });
    poll.start(10);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(awaitTask(CertificateScanner().scan(source.token())), CancellationError);
    // Far below the 600 seconds of the sleep, so a scan that waited for the tool to end by itself
    // would fail here.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(CertificateScanner, DetectsTheTeamByKindOfIdentity)
{
    const QString developerID = QStringLiteral("Developer ID Application: Acme (DEVIDTEAM1)");
    const QString developerIDWithoutTeam = QStringLiteral("Developer ID Application: Acme");
    const QString development = QStringLiteral("Apple Development: jane@example.com (DEVTEAM002)");
    const QString other = QStringLiteral("3rd Party Installer (OTHERTEAM3)");
    const struct
    {
        QStringList names;
        std::optional<DetectedTeamInfo> team;
    } cases[] = {
        {{development, developerID}, DetectedTeamInfo {QStringLiteral("DEVIDTEAM1"), QStringLiteral("Acme"), QStringLiteral("Developer ID")}},
        {{developerIDWithoutTeam, development},
            DetectedTeamInfo {QStringLiteral("DEVTEAM002"), QStringLiteral("jane@example.com"), QStringLiteral("Apple Development")}},
        {{QStringLiteral("-"), other}, DetectedTeamInfo {QStringLiteral("OTHERTEAM3"), std::nullopt, QStringLiteral("Signing Identity")}},
        {{QStringLiteral("-"), developerIDWithoutTeam}, std::nullopt},
    };
    for (const auto &c : cases) {
        MacToolsEnvironment tools;
        QList<QPair<QString, QString>> identities;
        // The hashes count up from forty times '1', so the identities within one case stay
        // distinct.
        for (const QString &name : c.names)
            identities.append({hashOf(char('1' + identities.size())), name});
        setIdentities(tools, identities);
        EXPECT_EQ(awaitTask(CertificateScanner().detectTeam()), c.team) << c.names.join(QLatin1Char(',')).toStdString();
    }
}

TEST(CertificateScanner, ImportsACertificateFileAndHandsBackTheResult)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Developer ID.p12"));
    writeFile(file, R"json({"name": "Developer ID Application: New Co (NEWCO12345)", "password": "s3cret"})json");

    const ProcessResult refused = awaitTask(CertificateScanner().importCertificate(file, QString()));
    // A refused import comes back as an ordinary result with the tool's own error text, so the
    // caller can show it; nothing is thrown.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errorOutput,
        QStringLiteral("security: SecKeychainItemImport: MAC verification failed during PKCS12 import (wrong password?)\n"));
    ASSERT_EQ(tools.calls().size(), 1);
    // The stand-in logs "-P" without the password; the fixture's own password check proves what was passed.
    EXPECT_EQ(tools.calls()[0].arguments,
        (QStringList {QStringLiteral("import"), file, QStringLiteral("-P"), QStringLiteral("-T"),
            QStringLiteral("/usr/bin/codesign")}));

    const ProcessResult imported = awaitTask(CertificateScanner().importCertificate(file, QStringLiteral("s3cret")));
    EXPECT_EQ(imported.exitCode, 0);
    EXPECT_EQ(tools.calls()[1].arguments,
        (QStringList {QStringLiteral("import"), file, QStringLiteral("-P"), QStringLiteral("-T"),
            QStringLiteral("/usr/bin/codesign")}));
    // Looks through the raw log as well, because the parsed arguments alone would not show a
    // password written elsewhere in it.
    EXPECT_FALSE(readFile(tools.stateDirectory() + QStringLiteral("/calls.jsonl")).contains("s3cret"));
    EXPECT_EQ(imported.output, QStringLiteral("1 identity imported.\n"));
    const QList<SigningCertificate> certificates = awaitTask(CertificateScanner().scan());
    // The import adds to the two identities the environment starts with, so the new one is third.
    ASSERT_EQ(certificates.size(), 3);
    EXPECT_EQ(certificates[2].teamID, QStringLiteral("NEWCO12345"));
}

// Stands in for the system's launcher and notes each request in events, in order, without starting
// anything. Delayed work is kept for the test to run by hand, which makes the state before and
// after the delay visible.
class RecordingLauncher : public ApplicationLauncher
{
public:
    // Left empty, it stands for a machine without Xcode.
    std::optional<QString> installed;
    QStringList events;
    std::function<void()> pending;
    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override
    {
        // Answers only for Xcode's bundle identifier, so a lookup under another one would look
        // like a missing installation.
        return bundleIdentifier == QLatin1String("com.apple.dt.Xcode") ? installed : std::nullopt;
    }
    void open(const QString &path, std::function<void()> finished) override
    {
        events << QStringLiteral("open ") + path;
        // Called at once, so whatever follows the opening happens before open() returns.
        finished();
    }
    void runScript(const QString &source) override { events << QStringLiteral("script ") + source; }
    void later(double seconds, std::function<void()> work) override
    {
        events << QStringLiteral("later %1").arg(seconds);
        // Holds one piece of work; a second request would replace the first.
        pending = std::move(work);
    }
};

TEST(CertificateScanner, OpensXcodeSettingsOnlyWhenXcodeIsInstalled)
{
    RecordingLauncher launcher;
    CertificateScanner::openXcode(launcher);
    EXPECT_TRUE(launcher.events.isEmpty());

    launcher.installed = QStringLiteral("/Applications/Xcode.app");
    CertificateScanner::openXcode(launcher);
    // The script is not among the events yet. Xcode is opened first, and the script has to wait
    // for the delay of 0.3 seconds.
    EXPECT_EQ(launcher.events, (QStringList {QStringLiteral("open /Applications/Xcode.app"), QStringLiteral("later 0.3")}));
    ASSERT_TRUE(launcher.pending);
    launcher.pending();
    // Drops the seven characters of "script " that the launcher put in front.
    const QString script = launcher.events.last().mid(7);
    const QStringList lines = script.split(QLatin1Char('\n'));
    // The exact count also rules out a line end after the closing "end tell". The lines picked out
    // below hold the three ways into the settings, in order: the "Settings…" menu item, the
    // "Preferences…" item and the shortcut command-comma. The menu names end in the single
    // ellipsis character, which is not the same text as three dots.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("tell application \"System Events\""));
    EXPECT_EQ(lines[4], QStringLiteral("            click menu item \"Settings\u2026\" of menu \"Xcode\" of menu bar 1"));
    EXPECT_EQ(lines[7], QStringLiteral("                click menu item \"Preferences\u2026\" of menu \"Xcode\" of menu bar 1"));
    EXPECT_EQ(lines[9], QStringLiteral("                keystroke \",\" using command down"));
    EXPECT_EQ(lines[13], QStringLiteral("end tell"));
}

} // namespace
