#pragma once

// The file of events waiting for upload ("Monitoring/events.json" under the application-support folder). Every
// change rewrites the file atomically (owner-only), so the queue survives a restart, a failed upload and a crash;
// events leave it only once the service has accepted them. One caller at a time; any thread.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Usage events need the usage consent, crash reports the crash-report consent.
enum class MonitoringEventKind { usage, crash };

struct QueuedMonitoringEvent
{
    QString uuid; // the service drops a second copy of an event it has already taken
    QString event;
    QMap<QString, QString> properties;
    QString timestamp; // ISO 8601, UTC
    MonitoringEventKind kind = MonitoringEventKind::usage;

    // The stored form: the batch form plus "kind".
    QJsonObject toJson() const;
    static std::optional<QueuedMonitoringEvent> fromJson(const QJsonObject &object);
    // One element of an upload's "batch": event, properties (with the sender's distinct_id), timestamp, uuid.
    QJsonObject toBatchJson(const QString &distinctID) const;

    bool operator==(const QueuedMonitoringEvent &) const = default;
};

class MonitoringEventQueue
{
public:
    // The queue file inside a folder (made owner-only); at most `capacity` events are kept, the oldest go first.
    // Removes what an earlier process left of a write it could not finish (ClaimedAtomicFile).
    explicit MonitoringEventQueue(QString folder, int capacity = 2000);

    static QString fileName() { return QStringLiteral("events.json"); }
    const QString &path() const { return m_path; }

    // False when the file could not be written; the event is then not queued.
    bool append(const QueuedMonitoringEvent &event);
    // The oldest events that match, at most `count`.
    QList<QueuedMonitoringEvent> peek(
        int count, const std::function<bool(const QueuedMonitoringEvent &)> &matches) const;
    QList<QueuedMonitoringEvent> events() const;
    int count() const;
    // Removes the events with these ids (those the service accepted).
    bool remove(const QSet<QString> &uuids);
    // Removes every event of a kind (its consent was withdrawn).
    bool removeKind(MonitoringEventKind kind);

    // Where an unreadable queue file was moved, if one was; it is never emptied in place.
    const std::optional<QString> &setAsidePath() const { return m_setAside; }

private:
    // None when the file can't be read and couldn't be set aside either: it is then left as it is.
    std::optional<QList<QueuedMonitoringEvent>> load() const;
    bool store(const QList<QueuedMonitoringEvent> &events) const;

    QString m_folder;
    QString m_path;
    int m_capacity;
    mutable QMutex m_lock;
    mutable std::optional<QString> m_setAside;
};
