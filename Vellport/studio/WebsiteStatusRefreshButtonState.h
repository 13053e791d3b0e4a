#pragma once

// What the website status refresh button shows: its title, symbol and accessibility label, and whether it waits
// for a running refresh (then it is disabled and its symbol turns).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct WebsiteStatusRefreshButtonState
{
    Q_GADGET
    QML_VALUE_TYPE(websiteStatusRefreshButtonState)
    Q_PROPERTY(bool isRefreshing MEMBER isRefreshing)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString accessibilityLabel MEMBER accessibilityLabel)

public:
    bool isRefreshing = false;
    QString title;
    QString symbol;
    QString accessibilityLabel;

    static WebsiteStatusRefreshButtonState of(bool refreshing)
    {
        WebsiteStatusRefreshButtonState state;
        state.isRefreshing = refreshing;
        state.title = refreshing ? QStringLiteral("Refreshing…") : QStringLiteral("Refresh status");
        state.symbol = QStringLiteral("arrow.clockwise");
        state.accessibilityLabel
            = refreshing ? QStringLiteral("Refreshing website status") : QStringLiteral("Refresh website status");
        return state;
    }

    friend bool operator==(const WebsiteStatusRefreshButtonState &, const WebsiteStatusRefreshButtonState &) = default;
};
