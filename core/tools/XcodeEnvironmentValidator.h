#pragma once

// Checks that a full Xcode (not only the Command Line Tools) is the active developer directory before a
// build, and turns the output of a failed archive into a short message for the user.

#include "ProcessRunner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

class XcodeEnvironmentReading
{
public:
    virtual ~XcodeEnvironmentReading() = default;
    // Runs a tool; a non-zero exit is a result, the runner's errors (a cancellation by `cancel` among them) pass
    // through.
    virtual QCoro::Task<ProcessResult> run(QString command, QStringList arguments, CancellationToken cancel) const = 0;
};

class DefaultXcodeEnvironmentReader : public XcodeEnvironmentReading
{
public:
    QCoro::Task<ProcessResult> run(QString command, QStringList arguments, CancellationToken cancel) const override;

    ProcessRunner runner;
};

class XcodeEnvironmentValidator
{
public:
    explicit XcodeEnvironmentValidator(
        std::shared_ptr<const XcodeEnvironmentReading> reader = std::make_shared<DefaultXcodeEnvironmentReader>());

    static const QString xcodeSelectInstructions;

    // Returns when Xcode is usable; throws a VellportError with code 412 (Command Line Tools selected), 500
    // (Xcode misconfigured) or 404 (no developer tools) otherwise, and CancellationError once `cancel` ends a
    // tool.
    QCoro::Task<void> validate(CancellationToken cancel = {}) const;

    // The message for a failed archive, from its standard error, a line feed and its standard output.
    static QString archiveFailureMessage(const QString &output);

    // The sentence for a Command Line Tools selection, shared with the Release build settings check.
    static QString notSelectedMessage();

private:
    std::shared_ptr<const XcodeEnvironmentReading> m_reader;
};
