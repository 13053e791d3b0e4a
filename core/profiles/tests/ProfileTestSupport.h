#pragma once

// Helpers shared by the profile tests: a serial queue that runs only when told, a temporary home folder
// and small profile builders.

#include "profiles/ProfileStore.h"
#include "profiles/ProjectProfile.h"
#include "profiles/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <sys/stat.h>

// Queued work waits until the test runs it; a synchronous submission first runs everything queued.
class ManualSerialQueue : public SerialQueue
{
public:
    void async(std::function<void()> work) override { m_queued.push_back(std::move(work)); }
    void sync(std::function<void()> work) override
    {
        runAll();
        work();
    }
    void runAll()
    {
        while (!m_queued.empty()) {
            auto work = std::move(m_queued.front());
            m_queued.pop_front();
            work();
        }
    }
    std::size_t queuedCount() const { return m_queued.size(); }

private:
    std::deque<std::function<void()>> m_queued;
};

// A fresh home folder, so nothing touches the real one.
struct TemporaryHome
{
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString file(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString profileFile() const { return file(QStringLiteral(".vellport/profiles.json")); }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile in(file(relative));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    void makeFolder(const QString &relative) const { QDir().mkpath(file(relative)); }
};

// The permission bits of a file or folder.
inline unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

inline ProjectProfile makeProfile(const QString &appName)
{
    return ProjectProfile::forNewApp(appName, QStringLiteral("com.example.") + appName.toLower());
}
