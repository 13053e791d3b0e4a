#pragma once

// A client that records what it is handed, and a transport that answers from a script and records each batch.

#include "analytics/AnalyticsClient.h"
#include "analytics/MonitoringTransport.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <deque>
#include <utility>

struct CapturedEvent
{
    QString event;
    QMap<QString, QString> properties;
};

class RecordingClient : public AnalyticsClient
{
public:
    explicit RecordingClient(bool enabled = true)
        : enabled(enabled)
    {
    }
    bool isEnabled() const override { return enabled; }
    void capture(const QString &event, const QMap<QString, QString> &properties) override
    {
        events.append({event, properties});
    }
    QStringList names() const
    {
        QStringList list;
        for (const CapturedEvent &captured : events)
            list.append(captured.event);
        return list;
    }

    bool enabled;
    QList<CapturedEvent> events;
};

class ScriptedTransport : public MonitoringTransport
{
public:
    QCoro::Task<bool> send(QJsonArray batch) override
    {
        batches.append(batch);
        bool accepted = acceptByDefault;
        if (!answers.empty()) {
            accepted = answers.front();
            answers.pop_front();
        }
        co_return accepted;
    }

    std::deque<bool> answers;
    bool acceptByDefault = true;
    QList<QJsonArray> batches;
};
