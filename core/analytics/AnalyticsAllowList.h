#pragma once

// The names that may leave the program: each allowed event with the property keys it may carry, and the rule a
// property's text value must meet before a usage event is queued.

#include <QMap>
#include <QSet>
#include <QString>

class AnalyticsAllowList
{
public:
    // True when the event is allowed and every property key is one that event may carry.
    static bool allows(const QString &event, const QMap<QString, QString> &properties);
    static bool allowsEvent(const QString &event);
    // True when the value meets its key's rule (a fixed word list, an identifier or a number); unknown keys fail.
    static bool allowsValue(const QString &key, const QString &value);
    // The onboarding guide's set-up events, which the recorder sends without the value rules.
    static bool skipsValueRules(const QString &event);
    // The keys an allowed event may carry; empty for an event that is not allowed.
    static QSet<QString> keysOf(const QString &event);
};
