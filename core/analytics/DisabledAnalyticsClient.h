#pragma once

// The client used when analytics is off: reports itself disabled and drops every event.

#include "analytics/AnalyticsClient.h"

class DisabledAnalyticsClient : public AnalyticsClient
{
public:
    bool isEnabled() const override { return false; }
    void capture(const QString &, const QMap<QString, QString> &) override { }
};
