// A desktop portal with a file chooser for the tests, on a private session bus. It owns
// "org.freedesktop.portal.Desktop", records every request of its file chooser (the title, the default button's
// label, the starting folder if any, whether folders are chosen, the filters) and answers a request when the test
// says so, through the request object's "Response" signal, as a desktop's chooser does once the user has chosen.
// The test talks to it on "org.vellport.FileChooserPortalFixture": the recorded requests, the answer, quitting.
//
//   file_chooser_portal_fixture [--version=N] [--no-file-chooser] [--silent]
//
// Prints "READY <bus address>" once it can be reached. `--silent`: it owns the portal's name and never answers
// anything, as a portal that hangs.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

class FixtureFileChooser : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version CONSTANT)

public:
    uint portalVersion = 3;
    QJsonArray requests;
    // The request objects not answered yet, oldest first.
    QStringList pending;

    uint version() const { return portalVersion; }

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return record(QStringLiteral("OpenFile"), parentWindow, title, options);
    }
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return record(QStringLiteral("SaveFile"), parentWindow, title, options);
    }

private:
    QDBusObjectPath record(const QString &method, const QString &parentWindow, const QString &title,
        const QVariantMap &options)
    {
        QJsonObject request {
            {QStringLiteral("method"), method},
            {QStringLiteral("parentWindow"), parentWindow},
            {QStringLiteral("title"), title},
            {QStringLiteral("directory"), options.value(QStringLiteral("directory")).toBool()},
            {QStringLiteral("multiple"), options.value(QStringLiteral("multiple")).toBool()},
            {QStringLiteral("modal"), options.value(QStringLiteral("modal"), true).toBool()},
        };
        if (options.contains(QStringLiteral("accept_label")))
            request.insert(QStringLiteral("acceptLabel"), options.value(QStringLiteral("accept_label")).toString());
        // A path as bytes ending in a zero byte.
        if (options.contains(QStringLiteral("current_folder"))) {
            QByteArray folder = options.value(QStringLiteral("current_folder")).toByteArray();
            if (folder.endsWith('\0'))
                folder.chop(1);
            request.insert(QStringLiteral("currentFolder"), QString::fromUtf8(folder));
        }
        if (options.contains(QStringLiteral("filters")))
            request.insert(QStringLiteral("filters"), filters(options.value(QStringLiteral("filters"))));
        requests.append(request);

        // The request object's path, as the portal makes it from the caller's name and its token.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, token.isEmpty() ? QString::number(requests.size()) : token);
        pending.append(path);
        return QDBusObjectPath(path);
    }

    // a(sa(us)): each filter's name and its patterns ("Images: *.png *.jpg").
    static QJsonArray filters(const QVariant &value)
    {
        QJsonArray named;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString name;
            QStringList patterns;
            argument.beginStructure();
            argument >> name;
            argument.beginArray();
            while (!argument.atEnd()) {
                uint kind = 0;
                QString pattern;
                argument.beginStructure();
                argument >> kind >> pattern;
                argument.endStructure();
                patterns.append(pattern);
            }
            argument.endArray();
            argument.endStructure();
            named.append(name.trimmed() + QStringLiteral(": ") + patterns.join(QLatin1Char(' ')));
        }
        argument.endArray();
        return named;
    }
};

class FixtureControl : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellport.FileChooserPortalFixture")

public:
    explicit FixtureControl(FixtureFileChooser *chooser)
        : m_chooser(chooser)
    {
    }

public Q_SLOTS:
    QString Requests() { return QString::fromUtf8(QJsonDocument(m_chooser->requests).toJson(QJsonDocument::Compact)); }

    // The user ends the oldest open request: response 0 with the chosen addresses, 1 for a cancel. False when no
    // request is open.
    bool Answer(uint response, const QStringList &uris)
    {
        if (m_chooser->pending.isEmpty())
            return false;
        QDBusMessage answer = QDBusMessage::createSignal(
            m_chooser->pending.takeFirst(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        if (response == 0)
            results.insert(QStringLiteral("uris"), uris);
        answer << response << results;
        return QDBusConnection::sessionBus().send(answer);
    }

    void Quit()
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    FixtureFileChooser *m_chooser;
};

int main(int argc, char **argv)
{
    // Goes with the bus that started it, or the test that did.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    FixtureFileChooser chooser;
    bool exportChooser = true;
    bool silent = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--version=")))
            chooser.portalVersion = argument.mid(10).toUInt();
        else if (argument == QLatin1String("--no-file-chooser"))
            exportChooser = false;
        else if (argument == QLatin1String("--silent"))
            silent = true;
    }
    FixtureControl control(&chooser);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    // A portal without a file chooser backend owns its name but has no such interface.
    if (exportChooser) {
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &chooser,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    }
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "could not own org.freedesktop.portal.Desktop\n");
        return 1;
    }
    bus.registerObject(QStringLiteral("/fixture"), &control, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.vellport.FileChooserPortalFixture"));

    std::printf("READY %s\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData());
    std::fflush(stdout);
    if (silent) {
        // Calls to its objects are handed to this thread, which never takes them: none is answered, none refused.
        for (;;)
            ::pause();
    }
    return app.exec();
}

#include "FileChooserPortalFixture.moc"
