/*
 * Runs Apple's command-line tools through ProcessRunner to notarize and staple a file, and to
 * check or store a keychain profile. A submission's output is used twice: line by line, through a
 * filter that shortens it for the log, and as a whole once the tool has ended, when it decides the
 * verdict. Stapling starts only after that verdict is good. The methods share no state but the
 * runner, which each copies before it first suspends.
 */
#include "NotarizationEngine.h"

#include "foundation/SpacesAndTabs.h"
#include "foundation/VellportError.h"

#include <QFileInfo>
#include <QMutex>
#include <memory>

// Named, not anonymous: coroutine frames hold these (see "Unity builds" in docs/architecture.md).
namespace NotarizationEngineDetail {

// Turns notarytool's streamed output into at most one log line per stage of the submission.
class NotaryLogFilter
{
public:
    // One whole line of the tool's output.
    void process(const QString &outputLine, const ToolLog &log)
    {
        // Held until the call returns, so log runs under the lock too: stages are logged one at a
        // time, and a log that fed a line back into this filter on the same thread would deadlock,
        // since QMutex is not recursive.
        QMutexLocker locker(&m_lock);
        const QString line = outputLine.trimmed();
        if (line.isEmpty())
            return;
        if (!m_loggedSubmissionID && line.startsWith(QLatin1String("id: "))) {
            QString id = line;
            id.remove(QStringLiteral("id: "));
            id = trimSpacesAndTabs(id);
            // A shorter id is dropped without setting the flag, so a later id line can still be
            // logged: "id: 12345" leaves 5 characters and logs nothing.
            if (id.size() >= 10) {
                m_loggedSubmissionID = true;
                send(log, QStringLiteral("   Success: Submission ID: ") + id);
            }
            return;
        }
        // Once the flag is set, further progress lines no longer stop here but go on to the status
        // tests below.
        if (!m_loggedProcessing
            && (line.contains(QLatin1String("Waiting for processing")) || line.contains(QLatin1String("In Progress")))) {
            m_loggedProcessing = true;
            send(log, QStringLiteral("   Waiting for Apple Notary processing..."));
            return;
        }
        if (!m_loggedAccepted
            && (line.contains(QLatin1String("status: Accepted")) || line.contains(QLatin1String("status: accepted")))) {
            m_loggedAccepted = true;
            send(log, QStringLiteral("   Success: Apple Notarization accepted"));
            return;
        }
        // This only reports the verdict; notarize raises the error itself, from the captured
        // output.
        if (line.contains(QLatin1String("status: Invalid")))
            send(log, QStringLiteral("   Error: Apple Notarization marked as Invalid"));
    }

private:
    static void send(const ToolLog &log, const QString &line)
    {
        if (log)
            log(line);
    }

    QMutex m_lock;
    bool m_loggedSubmissionID = false;
    bool m_loggedProcessing = false;
    bool m_loggedAccepted = false;
};

} // namespace NotarizationEngineDetail

namespace {

using NotarizationEngineDetail::NotaryLogFilter;

// ToolLog defaults to an empty function, and calling an empty std::function throws
// std::bad_function_call, hence the test.
void writeNotaryLog(const ToolLog &log, const QString &line)
{
    if (log)
        log(line);
}

} // namespace

QCoro::Task<void> NotarizationEngine::notarize(
    QString filePath, QString keychainProfile, ToolLog log, CancellationToken cancel) const
{
    // The copy lives in the coroutine's frame, so the steps after a co_await do not read the
    // engine, which may be gone by then.
    const ProcessRunner tool = runner;
    const QString fileName = QFileInfo(filePath).fileName();
    writeNotaryLog(log, QStringLiteral("   Submitting ") + fileName + QStringLiteral(" to Apple Notary Service (profile: '")
            + keychainProfile + QStringLiteral("')..."));

    // Shared with the callback below, which may be copied and called from another thread: the
    // filter and its flags live as long as the last copy of the callback.
    auto filter = std::make_shared<NotaryLogFilter>();
    ProcessRunOptions options;
    options.onLine = [filter, log](const QString &line) { filter->process(line, log); };
    const QString xcrun = QStringLiteral("xcrun");
    // With --wait the tool ends only once Apple has decided, so its output holds the final status
    // and stapling can follow directly.
    const QStringList submit {QStringLiteral("notarytool"), QStringLiteral("submit"), filePath,
        QStringLiteral("--keychain-profile"), keychainProfile, QStringLiteral("--wait")};
    // Named tasks: g++ 12 destroys temporaries inside a co_await expression twice.
    auto submitting = tool.run(xcrun, submit, std::move(options), cancel);
    const ProcessResult submission = co_await submitting;

    // The text counts as well as the exit code: a run that ends with 0 but prints "status:
    // Invalid" still throws. The newline keeps the last line of one stream from running into the
    // first of the other.
    const QString combined = submission.output + QLatin1Char('\n') + submission.errorOutput;
    if (submission.exitCode != 0 || combined.contains(QLatin1String("status: Invalid")))
        throw makeVellportError(QStringLiteral("Notarization failed or was marked Invalid:\n") + combined.trimmed(), 502);

    writeNotaryLog(log, QStringLiteral("   Stapling Gatekeeper ticket to ") + fileName + QStringLiteral("..."));
    const QStringList stapleArguments {QStringLiteral("stapler"), QStringLiteral("staple"), filePath};
    ProcessRunOptions diagnostics;
    diagnostics.captureLimit = ProcessRunner::diagnosticCaptureLimit;
    // If this step fails or is cancelled, Apple has already accepted the submission, but the file
    // is left without a stapled ticket.
    auto stapling = tool.run(xcrun, stapleArguments, diagnostics, cancel);
    const ProcessResult staple = co_await stapling;
    if (staple.exitCode != 0)
        throw makeVellportError(QStringLiteral("Stapling failed: ") + staple.errorOutput, 503);
    writeNotaryLog(log, QStringLiteral("   Success: Gatekeeper ticket successfully stapled to ") + fileName);
}

QCoro::Task<bool> NotarizationEngine::verifyCredentials(QString keychainProfile, CancellationToken cancel) const
{
    const ProcessRunner tool = runner;
    const QString xcrun = QStringLiteral("xcrun");
    const QStringList arguments {QStringLiteral("notarytool"), QStringLiteral("history"),
        QStringLiteral("--keychain-profile"), keychainProfile, QStringLiteral("--output-format"), QStringLiteral("json")};
    try {
        ProcessRunOptions statusOnly;
        // The exit code alone is the answer, so no output needs to be kept.
        statusOnly.captureLimit = 0;
        auto pending = tool.run(xcrun, arguments, statusOnly, cancel);
        const ProcessResult result = co_await pending;
        co_return result.exitCode == 0;
    } catch (...) {
        // A tool that cannot start, a cancelled run and a refused profile give the same answer, so
        // a caller that must tell them apart has to ask its own token.
        co_return false;
    }
}

QCoro::Task<void> NotarizationEngine::storeCredentials(
    QString keychainProfile, QString appleID, QString password, QString teamID, ToolLog log, CancellationToken cancel) const
{
    const ProcessRunner tool = runner;
    writeNotaryLog(log, QStringLiteral("Storing notarization credentials in macOS Keychain..."));
    ProcessRunOptions options;
    // notarytool reads the password it is not given on its argument list from standard input.
    options.standardInput = password.toUtf8() + '\n';
    const QString xcrun = QStringLiteral("xcrun");
    const QStringList arguments {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), keychainProfile,
        QStringLiteral("--apple-id"), appleID, QStringLiteral("--team-id"), teamID};
    auto pending = tool.run(xcrun, arguments, std::move(options), cancel);
    const ProcessResult result = co_await pending;
    // The error carries the tool's own words, taken from standard output when the error stream is
    // empty.
    if (result.exitCode != 0)
        throw makeVellportError(result.errorOutput.isEmpty() ? result.output : result.errorOutput, 401);
    writeNotaryLog(log, QStringLiteral("Success: Credentials stored under profile '") + keychainProfile + QLatin1Char('\''));
}
