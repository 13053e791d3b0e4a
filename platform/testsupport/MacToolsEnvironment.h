#pragma once

// Puts the stand-ins for Apple's command-line tools first on the search path for one test, gives them a
// fresh state folder, and reads back what they were called with. Restores the environment when destroyed.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MacToolsEnvironment
{
public:
    struct Call
    {
        QString tool;
        QStringList arguments;
        QString workingDirectory;
        QByteArray standardInput; // only for tools that read it
    };

    MacToolsEnvironment();
    ~MacToolsEnvironment();
    MacToolsEnvironment(const MacToolsEnvironment &) = delete;
    MacToolsEnvironment &operator=(const MacToolsEnvironment &) = delete;

    static QString toolsDirectory();
    QString stateDirectory() const { return m_state.path(); }

    // Switches a failure on for one tool ("xcodebuild", "notarytool", ...); empty mode switches it off.
    void setFailure(const QString &tool, const QString &mode);
    // Any other variable a stand-in reads, set for the lifetime of this environment.
    void setVariable(const QByteArray &name, const QByteArray &value);

    // Every call so far, oldest first; with a tool name, only that tool's calls.
    QList<Call> calls(const QString &tool = {}) const;
    void clearCalls();

private:
    QTemporaryDir m_state;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
    void remember(const QByteArray &name);
};

// Name of the variable that switches a tool's failure mode: VELLPORT_FAIL_ + upper-cased tool name,
// other characters as "_" ("notarytool" -> VELLPORT_FAIL_NOTARYTOOL).
QByteArray macToolFailureVariable(const QString &tool);
