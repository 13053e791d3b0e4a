/*
 * Keeps the events in one JSON array file, oldest first, and rewrites that whole file for a
 * change. The public methods hold m_lock around load() and store(), which take no lock themselves.
 * load() tells an empty queue from a file it could neither read nor move away; on the latter,
 * changes stop before store(), so that file is not overwritten. Events have one JSON form for the
 * file and another for the upload.
 */
#include "MonitoringEventQueue.h"

#include "foundation/ClaimedAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QtDebug>

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString kindName(MonitoringEventKind kind)
{
    return kind == MonitoringEventKind::crash ? QStringLiteral("crash") : QStringLiteral("usage");
}

// An unknown name gives no kind instead of a default one, since removeKind() deletes by kind and a
// guess could drop or keep the wrong events.
std::optional<MonitoringEventKind> kindFromName(const QString &name)
{
    if (name == QLatin1String("usage"))
        return MonitoringEventKind::usage;
    if (name == QLatin1String("crash"))
        return MonitoringEventKind::crash;
    return std::nullopt;
}

QJsonObject propertiesJson(const QMap<QString, QString> &properties)
{
    QJsonObject object;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

QJsonObject QueuedMonitoringEvent::toJson() const
{
    return QJsonObject {
        {QStringLiteral("uuid"), uuid},
        {QStringLiteral("event"), event},
        {QStringLiteral("properties"), propertiesJson(properties)},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("kind"), kindName(kind)},
    };
}

// All or nothing: a missing field, an empty uuid or event name, an unknown kind or one property
// that is not a string refuses the whole event. load() then treats the entire file as unreadable,
// so a field newly required here would also turn away queues already on disk.
std::optional<QueuedMonitoringEvent> QueuedMonitoringEvent::fromJson(const QJsonObject &object)
{
    const QJsonValue uuid = object.value(QStringLiteral("uuid"));
    const QJsonValue event = object.value(QStringLiteral("event"));
    const QJsonValue properties = object.value(QStringLiteral("properties"));
    const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
    const auto kind = kindFromName(object.value(QStringLiteral("kind")).toString());
    if (!uuid.isString() || uuid.toString().isEmpty() || !event.isString() || event.toString().isEmpty()
        || !properties.isObject() || !timestamp.isString() || !kind)
        return std::nullopt;
    QueuedMonitoringEvent result;
    result.uuid = uuid.toString();
    result.event = event.toString();
    result.timestamp = timestamp.toString();
    result.kind = *kind;
    const QJsonObject values = properties.toObject();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        result.properties.insert(it.key(), it.value().toString());
    }
    return result;
}

// The upload form leaves out the kind, which matters only locally. The sender id goes in after the
// properties, so it replaces a property already named "distinct_id".
QJsonObject QueuedMonitoringEvent::toBatchJson(const QString &distinctID) const
{
    QJsonObject values = propertiesJson(properties);
    values.insert(QStringLiteral("distinct_id"), distinctID);
    return QJsonObject {
        {QStringLiteral("event"), event},
        {QStringLiteral("properties"), values},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("uuid"), uuid},
    };
}

// A capacity of zero or less becomes 1, so append() can keep at least the event it was given.
// m_path is built from m_folder, which must therefore stay declared before it in the class.
MonitoringEventQueue::MonitoringEventQueue(QString folder, int capacity)
    : m_folder(std::move(folder))
    , m_path(QDir(m_folder).filePath(fileName()))
    , m_capacity(qMax(1, capacity))
{
    // A process killed while it rewrote the queue leaves its write's folder behind; the queue itself is whole.
    ClaimedAtomicFile::removeLeftovers(m_path);
}

bool MonitoringEventQueue::append(const QueuedMonitoringEvent &event)
{
    const QMutexLocker locker(&m_lock);
    std::optional<QList<QueuedMonitoringEvent>> events = load();
    if (!events)
        return false;
    events->append(event);
    // The oldest events give way: with a capacity of 3, a fourth event pushes out the first. A
    // file holding more than that, written under a larger capacity, is cut down in the same step.
    if (events->size() > m_capacity)
        events->remove(0, events->size() - m_capacity);
    return store(*events);
}

// The events found stay in the file until remove() is given their uuids. The predicate runs with
// the lock held, so it must not call back into this queue. An unreadable queue gives an empty
// list.
QList<QueuedMonitoringEvent> MonitoringEventQueue::peek(
    int count, const std::function<bool(const QueuedMonitoringEvent &)> &matches) const
{
    const QMutexLocker locker(&m_lock);
    QList<QueuedMonitoringEvent> found;
    for (const QueuedMonitoringEvent &event : load().value_or(QList<QueuedMonitoringEvent>())) {
        if (found.size() >= count)
            break;
        if (matches(event))
            found.append(event);
    }
    return found;
}

QList<QueuedMonitoringEvent> MonitoringEventQueue::events() const
{
    const QMutexLocker locker(&m_lock);
    return load().value_or(QList<QueuedMonitoringEvent>());
}

// Takes no lock here because events() already does.
int MonitoringEventQueue::count() const
{
    return int(events().size());
}

bool MonitoringEventQueue::remove(const QSet<QString> &uuids)
{
    const QMutexLocker locker(&m_lock);
    std::optional<QList<QueuedMonitoringEvent>> events = load();
    if (!events)
        return false;
    const qsizetype removed
        = events->removeIf([&](const QueuedMonitoringEvent &event) { return uuids.contains(event.uuid); });
    // With nothing to remove the file is left untouched and the call succeeds, so uuids that are
    // already gone are no error.
    return removed == 0 || store(*events);
}

bool MonitoringEventQueue::removeKind(MonitoringEventKind kind)
{
    const QMutexLocker locker(&m_lock);
    std::optional<QList<QueuedMonitoringEvent>> events = load();
    if (!events)
        return false;
    const qsizetype removed = events->removeIf([&](const QueuedMonitoringEvent &event) { return event.kind == kind; });
    return removed == 0 || store(*events);
}

// Although const, this may rename the file and record the new name in m_setAside, so a mere read
// through peek() or events() can do so too. A file that does not exist is an empty queue.
std::optional<QList<QueuedMonitoringEvent>> MonitoringEventQueue::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return QList<QueuedMonitoringEvent>();
    QList<QueuedMonitoringEvent> events;
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        readable = error.error == QJsonParseError::NoError && document.isArray();
        const QJsonArray array = document.array();
        // The first bad element ends the loop, and the good events before it are not returned
        // either: they stay in the file that is set aside.
        for (qsizetype i = 0; readable && i < array.size(); ++i) {
            const auto event = QueuedMonitoringEvent::fromJson(array.at(i).toObject());
            readable = array.at(i).isObject() && event.has_value();
            if (readable)
                events.append(*event);
        }
        file.close();
    }
    if (readable)
        return events;

    // Keep what could not be read beside the queue for a look later; a fresh queue starts empty.
    QString aside = m_path + QStringLiteral(".unreadable");
    // Takes the first free name, ".unreadable", then ".unreadable-2", ".unreadable-3" and so on,
    // so copies kept earlier survive.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-") + QString::number(n);
    // The unreadable file is still in place here; an empty list instead of nullopt would let the
    // next append() replace it.
    if (!QFile::rename(m_path, aside)) {
        qWarning("The analytics queue could not be read nor set aside; new events are not queued");
        return std::nullopt;
    }
    m_setAside = aside;
    qWarning("The analytics queue could not be read and was set aside as %s", qPrintable(aside));
    return QList<QueuedMonitoringEvent>();
}

bool MonitoringEventQueue::store(const QList<QueuedMonitoringEvent> &events) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    // Set on each write, since mkpath() also succeeds for a folder that already exists with wider
    // permissions.
    QFile::setPermissions(m_folder, kOwnerFolder);
    QJsonArray array;
    for (const QueuedMonitoringEvent &event : events)
        array.append(event.toJson());
    return ClaimedAtomicFile::write(m_path, QJsonDocument(array).toJson(QJsonDocument::Compact), kOwnerFile).written;
}
