#pragma once

// Shared by the guides' tests: the stand-in keychain (whose `security` can be held until the test lets it
// answer), a launcher that records how Xcode was opened, a manual clock that the guides' animations run on,
// and QML loaded from text in the program's modules.

#include "GuideAnimationClock.h"
#include "ShellTestSupport.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "tools/CertificateScanner.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// The stand-in keychain. Its `security` answers at once, or, once held, waits until release().
class GuideKeychain : public SigningTools
{
public:
    void hold()
    {
        const QString script = QStringLiteral("#!/bin/sh\ntouch '%1'\nwhile [ ! -e '%2' ]; do sleep 0.02; done\nexec '%3' \"$@\"\n")
                                   .arg(scripts.filePath(QStringLiteral("started")), scripts.filePath(QStringLiteral("go")),
                                       MacToolsEnvironment::toolsDirectory() + QStringLiteral("/security"));
        const QString path = scripts.filePath(QStringLiteral("security"));
        writeFile(path, script.toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    }
    int listings() const { return int(tools.calls(QStringLiteral("security")).size()); }
};

// Xcode "installed"; every opening and script recorded, the delayed script run at once.
class RecordingXcodeLauncher : public ApplicationLauncher
{
public:
    QStringList events;
    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override
    {
        return bundleIdentifier == QLatin1String("com.apple.dt.Xcode") ? std::optional(QStringLiteral("/Applications/Xcode.app"))
                                                                       : std::nullopt;
    }
    void open(const QString &path, std::function<void()> finished) override
    {
        events << QStringLiteral("open ") + path;
        finished();
    }
    void runScript(const QString &) override { events << QStringLiteral("script"); }
    void later(double, std::function<void()> work) override { work(); }
    int opens() const { return int(events.filter(QStringLiteral("open ")).size()); }
};

// The guides' animations run on a manual clock for the test's lifetime.
struct ManualGuideClock
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualGuideClock() { GuideAnimationClock::setShared(clock); }
    ~ManualGuideClock() { GuideAnimationClock::setShared(nullptr); }
    ManualGuideClock(const ManualGuideClock &) = delete;
    ManualGuideClock &operator=(const ManualGuideClock &) = delete;

    // Moves time on in millisecond ticks, letting every woken animation take its next step at each tick; `each`
    // runs after every tick.
    void advance(double seconds, const std::function<void()> &each = {})
    {
        const int ticks = int(seconds * 1000 + 0.5);
        for (int tick = 0; tick < ticks; ++tick) {
            clock->advance(0.001);
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            if (each)
                each();
        }
    }
    // Lets the queued starts of the animations run.
    static void settle()
    {
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
};

// An object made from QML text in the program's modules; null (with the errors reported) when it cannot be made.
inline QObject *makeQml(QQmlEngine &engine, const QByteArray &qml, const QVariantMap &properties = {})
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/guides-test.qml")));
    QObject *object = component.createWithInitialProperties(properties);
    EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    return object;
}

// Whether the object is gone once the deletions it was handed to are carried out (outside a running event loop
// they wait for an explicit call).
template<typename T>
bool isDeletedLater(const QPointer<T> &object)
{
    return waitUntil([&object] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
    });
}

// The item of that name under a window or an item, found through the visual tree (a repeater's items have no
// object parent to find them by).
inline QQuickItem *child(QObject *root, const QString &objectName)
{
    QList<QQuickItem *> pending;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        pending.append(window->contentItem());
    else if (auto *item = qobject_cast<QQuickItem *>(root))
        pending.append(item);
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == objectName)
            return item;
        pending.append(item->childItems());
    }
    return nullptr;
}
