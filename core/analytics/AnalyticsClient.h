#pragma once

// The seam to the analytics service: whether analytics is on, and capturing one event with text properties.

#include <QMap>
#include <QString>

class AnalyticsClient
{
public:
    virtual ~AnalyticsClient() = default;
    virtual bool isEnabled() const = 0;
    virtual void capture(const QString &event, const QMap<QString, QString> &properties) = 0;
};
