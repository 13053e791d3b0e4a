#pragma once

// The three discovery tips and their bookkeeping, kept in the user defaults: whether tips were set up at
// launch, how often each tip was shown (at most twice), the donations of the events a tip's rule counts, which
// tips were retired because the user did what they suggest, and the daily frequency: once a tip has been shown,
// another tip waits a day. A view asks to show a wanted tip and shows it only when the centre agrees.

#include "FeatureTips.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class FeatureTipCenter : public QObject, public FeatureTips
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application sets the tips up at launch.")
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY changed)

public:
    struct Tip
    {
        QString name;
        QString title;
        QString message;
        QString symbol;
        // The event whose donations the rule counts, and how many it needs; none without a rule.
        QString ruleEvent;
        int ruleDonations = 0;
        int maximumDisplayCount = 2;
    };

    static const QList<Tip> &tips();
    static const Tip *tip(const QString &name);
    static constexpr double displayInterval = 86400;

    // `clock` times the daily frequency (the system clock when null).
    explicit FeatureTipCenter(
        std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Clock> clock = nullptr, QObject *parent = nullptr);

    // The launch set-up: nothing in design previews ("XCODE_RUNNING_FOR_PREVIEWS" is "1"), else the tips are
    // configured; a failure is logged and leaves them off. Returns whether they are configured.
    bool configure(const QString &previewsVariable);

    bool isConfigured() const override { return m_configured; }
    // Retires the tip (the user did what it suggests); nothing while the tips are not configured.
    void invalidate(const QString &tip) override;
    Q_INVOKABLE void invalidateTip(const QString &tip) { invalidate(tip); }
    void donate(const QString &event) override;

    int displayCount(const QString &tip) const;
    bool isInvalidated(const QString &tip) const;
    int donationCount(const QString &event) const;
    bool rulesMet(const QString &tip) const;
    // Whether the tip may begin a display now: configured, known, not retired, its rule met, shown fewer than
    // twice, and no other tip shown within the last day.
    bool canBeginDisplay(const QString &tip) const;
    // Begins a display when it may, counting it; returns whether it is shown.
    bool beginDisplay(const QString &tip);
    // A tip shows in one place at a time: the view that shows it holds it until it ends its display (or goes),
    // and only then may another view begin one.
    bool isShownElsewhere(const QString &tip, const QObject *view) const;
    void holdDisplay(const QString &tip, QObject *view);
    void endDisplay(const QString &tip, const QObject *view);

    // {title, message, symbol} of a known tip, else empty.
    static QVariantMap contentOf(const QString &tip);
    Q_INVOKABLE QVariantMap content(const QString &tip) const { return contentOf(tip); }

Q_SIGNALS:
    void changed();

private:
    QString key(const QString &name, const char *field) const;

    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<Clock> m_clock;
    bool m_configured = false;
    QHash<QString, QPointer<QObject>> m_shownIn;
};
