#pragma once

// Small helpers shared by the tests of the tools: files, readable Qt text in failures, a thread-safe log sink
// and a one-off tool placed before the stand-ins on the search path.

#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>


// Collects log lines from any thread.
class LogSink
{
public:
    std::function<void(const QString &)> callback()
    {
        return [this](const QString &line) {
            QMutexLocker locker(&m_lock);
            m_lines.append(line);
        };
    }
    QStringList lines() const
    {
        QMutexLocker locker(&m_lock);
        return m_lines;
    }

private:
    mutable QMutex m_lock;
    QStringList m_lines;
};

// Puts a shell script named `tool` before the stand-ins for the rest of the test.
inline void overrideTool(MacToolsEnvironment &tools, QTemporaryDir &folder, const QString &tool, const QByteArray &script)
{
    const QString path = folder.filePath(QStringLiteral("bin/") + tool);
    writeFile(path, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
        folder.filePath(QStringLiteral("bin")).toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8()
            + ":/usr/bin:/bin");
}

// Runs `body`, which must throw a VellportError, and returns it.
template<typename Body>
VellportError expectVellportError(Body body)
{
    try {
        body();
    } catch (const VellportError &error) {
        return error;
    }
    ADD_FAILURE() << "no VellportError was thrown";
    return VellportError(QString(), 0, QString());
}
