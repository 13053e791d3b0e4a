/*
 * Checks the import of a .p12 certificate, from choosing the file through the run of `security` to
 * the signals and the error text that follow. MacToolsEnvironment supplies the tool and records
 * its calls; a test starts an import and then waits until the model is idle or a signal has
 * arrived. A failure keeps the file and the password for another try, while a success clears the
 * password and emits imported before dismissRequested. Calling reset cuts the sheet off from an
 * import that is still running, but does not stop that import.
 */
#include "MacToolsEnvironment.h"
#include "P12ImportViewModel.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A certificate file the stand-in `security` accepts only with this exact password.
QString writeCertificateFixture(const QTemporaryDir &folder, const QString &password)
{
    // The name contains blanks, so the path has to reach the tool as one argument.
    const QString file = folder.filePath(QStringLiteral("Orbit Labs Developer ID.p12"));
    // The content is JSON and not a real PKCS12 archive. The password is inserted without
    // escaping, so one with a quote or a backslash would spoil the file.
    writeFile(file,
        QString::fromUtf8(R"json({"name": "Developer ID Application: Orbit Labs (ORBIT12345)", "password": "%1"})json")
            .arg(password)
            .toUtf8());
    return file;
}

// Gives false if the import has not ended by the time settle stops waiting, so callers assert on
// it before they look at results.
bool finishImport(P12ImportViewModel &model)
{
    return settle([&] { return !model.isImporting(); });
}

// The failure text is the tool's own, exactly as it wrote it (line breaks and blanks included), or the fallback
// when it wrote nothing; a success shows none, whatever the tool wrote.
TEST(P12ImportViewModel, ImportFailureTexts)
{
    struct Case
    {
        int exitCode;
        const char *errorOutput;
        // No value means that there was no failure, which is different from a failure with empty
        // text.
        std::optional<QString> text;
    };
    // The exit code is judged before the text: a warning with code 0 yields nothing, while a lone
    // line break with code 1 counts as text and keeps the fallback away.
    const Case cases[] = {
        {0, "", std::nullopt},
        {0, "warning: something\n", std::nullopt},
        {1, "", QStringLiteral("Failed to import .p12 certificate into Keychain.")},
        {1, "security: one line\n", QStringLiteral("security: one line\n")},
        {1, "first\r\nsecond\r\n\n", QStringLiteral("first\r\nsecond\r\n\n")},
        {2, "  padded  ", QStringLiteral("  padded  ")},
        {1, "\n", QStringLiteral("\n")},
    };
    for (const Case &c : cases) {
        const ProcessResult result {c.exitCode, QString(), QString::fromUtf8(c.errorOutput)};
        EXPECT_EQ(P12ImportViewModel::failureText(result), c.text) << c.exitCode << c.errorOutput;
    }
}

TEST(P12ImportViewModel, NothingImportsWithoutAFile)
{
    MacToolsEnvironment tools;
    P12ImportViewModel model;
    EXPECT_EQ(model.fileLabel(), QStringLiteral("No file chosen"));
    EXPECT_FALSE(model.canImport());
    // The model itself must refuse, even when the call does not come from a button that canImport
    // has disabled.
    model.startImport();
    EXPECT_FALSE(model.isImporting());
    EXPECT_TRUE(tools.calls().isEmpty());
}

TEST(P12ImportViewModel, AWrongPasswordKeepsFileAndPasswordAndTheRightOneImports)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString file = writeCertificateFixture(folder, QStringLiteral(" s3cret "));
    P12ImportViewModel model;
    QSignalSpy imported(&model, &P12ImportViewModel::imported);
    QSignalSpy dismissed(&model, &P12ImportViewModel::dismissRequested);
    // Two separate spies can count the signals but not tell which came first, so both handlers
    // write into one list.
    QStringList order;
    QObject::connect(&model, &P12ImportViewModel::imported, &model, [&] { order << QStringLiteral("imported"); });
    QObject::connect(
        &model, &P12ImportViewModel::dismissRequested, &model, [&] { order << QStringLiteral("dismiss"); });

    model.chooseFile(QUrl::fromLocalFile(file));
    EXPECT_EQ(model.fileLabel(), QStringLiteral("Orbit Labs Developer ID.p12"));
    model.setPassword(QStringLiteral("s3cret"));
    model.startImport();
    EXPECT_TRUE(model.isImporting());
    EXPECT_FALSE(model.canImport());
    // A second press while importing starts nothing.
    model.startImport();
    ASSERT_TRUE(finishImport(model));
    EXPECT_EQ(model.errorMessage(),
        QStringLiteral(
            "security: SecKeychainItemImport: MAC verification failed during PKCS12 import (wrong password?)\n"));
    EXPECT_EQ(model.selectedFilePath(), file);
    EXPECT_EQ(model.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(imported.count(), 0);
    // Two presses, one call. It is checked after the import has ended, so a second run that was
    // merely queued behind the first is less likely to go unseen.
    EXPECT_EQ(tools.calls(QStringLiteral("security")).size(), 1);

    // Blanks around the password are the password's own.
    model.setPassword(QStringLiteral(" s3cret "));
    // Typing a new password leaves the old error in place; it goes when the next import starts.
    EXPECT_TRUE(model.errorMessage().has_value());
    model.startImport();
    EXPECT_FALSE(model.errorMessage().has_value());
    ASSERT_TRUE(finishImport(model));
    EXPECT_FALSE(model.errorMessage().has_value());
    EXPECT_EQ(order, (QStringList {QStringLiteral("imported"), QStringLiteral("dismiss")}));
    EXPECT_TRUE(model.password().isEmpty());

    const QList<MacToolsEnvironment::Call> calls = tools.calls(QStringLiteral("security"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].arguments,
        (QStringList {QStringLiteral("import"), file, QStringLiteral("-P"), QStringLiteral("-T"),
            QStringLiteral("/usr/bin/codesign")}));
    // The text is searched for without its blanks, so it would match the password of either call.
    EXPECT_FALSE(readFile(tools.stateDirectory() + QStringLiteral("/calls.jsonl")).contains("s3cret"));
}

TEST(P12ImportViewModel, ChoosingAFileClearsTheErrorAndResetStartsFresh)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString file = writeCertificateFixture(folder, QStringLiteral("right"));
    P12ImportViewModel model;
    model.chooseFilePath(file);
    model.setPassword(QStringLiteral("wrong"));
    model.startImport();
    ASSERT_TRUE(finishImport(model));
    ASSERT_TRUE(model.errorMessage().has_value());
    // A cancelled panel reports nothing, so nothing changes; a chosen file clears the error.
    model.chooseFile(QUrl());
    EXPECT_TRUE(model.errorMessage().has_value());
    model.chooseFilePath(file);
    EXPECT_FALSE(model.errorMessage().has_value());
    // Choosing a file clears the error but keeps the password; reset below drops the file, the
    // password and the error.
    EXPECT_EQ(model.password(), QStringLiteral("wrong"));

    model.reset();
    EXPECT_FALSE(model.hasFile());
    EXPECT_TRUE(model.password().isEmpty());
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST(P12ImportViewModel, AnImportOutlivesAClosedSheetAndStillReportsItsSuccess)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString file = writeCertificateFixture(folder, QStringLiteral("right"));
    P12ImportViewModel model;
    QSignalSpy imported(&model, &P12ImportViewModel::imported);
    QSignalSpy dismissed(&model, &P12ImportViewModel::dismissRequested);
    model.chooseFilePath(file);
    model.setPassword(QStringLiteral("right"));
    model.startImport();
    // The sheet closes (and is shown afresh) while the tool runs.
    model.reset();
    // The model looks idle although the tool may still be running, so waiting for isImporting to
    // turn false would return at once. The imported signal marks the end instead.
    EXPECT_FALSE(model.isImporting());
    EXPECT_TRUE(model.password().isEmpty());
    ASSERT_TRUE(settle([&] { return imported.count() == 1; }));
    // The success is still announced, because the certificate was imported, but no dismissal may
    // follow: it would close the sheet that has since been shown afresh.
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_FALSE(model.hasFile());

    // A failure of an import from an earlier presentation leaves the fresh sheet alone.
    model.chooseFilePath(file);
    model.setPassword(QStringLiteral("wrong"));
    // This run will produce neither imported nor an error message, so importFinished, which is
    // emitted even after a reset, is what tells that it has ended.
    QSignalSpy finished(&model, &P12ImportViewModel::importFinished);
    model.startImport();
    model.reset();
    ASSERT_TRUE(settle([&] { return finished.count() == 1; }));
    // Still the one from the first import.
    EXPECT_EQ(imported.count(), 1);
    EXPECT_FALSE(model.errorMessage().has_value());
    EXPECT_FALSE(model.isImporting());
}

} // namespace
