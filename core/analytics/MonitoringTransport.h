#pragma once

// The seam to the analytics service's upload: one batch of events handed over, and whether it was accepted.

#include <QCoroTask>
#include <QJsonArray>

class MonitoringTransport
{
public:
    virtual ~MonitoringTransport() = default;
    // True only when the service accepted the whole batch; never throws.
    virtual QCoro::Task<bool> send(QJsonArray batch) = 0;
};
