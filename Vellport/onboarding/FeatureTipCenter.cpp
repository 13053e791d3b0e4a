/*
 * Decides whether a discovery tip may appear and records each appearance through the user
 * defaults. Nothing can begin until configure() succeeds; a view then checks isShownElsewhere()
 * and canBeginDisplay(), takes the hold, and calls beginDisplay(), which counts the display.
 * Counts, retirements and the last display go through the defaults, while the holder of each tip
 * lives only in m_shownIn. The changed() signal makes connected views evaluate their tips again.
 */
#include "FeatureTipCenter.h"

#include "profiles/VellportLocalization.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(featureTipsLog, "Vellport.FeatureTips")

const QList<FeatureTipCenter::Tip> &FeatureTipCenter::tips()
{
    // Entries are filled by position in the field order of Tip. The name is also part of the
    // defaults keys, so renaming a tip loses its stored count and retirement.
    static const QList<Tip> list {
        {FeatureTip::guidedSteps, QStringLiteral("Prefer a walkthrough?"),
            QStringLiteral("Guided steps walk you through build, signing, updates, and distribution."),
            QStringLiteral("list.number"), {}, 0, 2},
        {FeatureTip::importReleaseNotes, QStringLiteral("Start your notes from Git"),
            QStringLiteral("Import the latest commit message, then edit it into release notes for your users."),
            QStringLiteral("doc.on.doc"), FeatureTip::releaseNotesEditorVisits, 2, 2},
        {FeatureTip::includeLocalChanges, QStringLiteral("Choose what goes into this build"),
            QStringLiteral("Turn this on to build your current files, including uncommitted edits. Leave it off to "
                           "build the selected commit."),
            QStringLiteral("point.3.connected.trianglepath.dotted"), {}, 0, 2},
    };
    return list;
}

const FeatureTipCenter::Tip *FeatureTipCenter::tip(const QString &name)
{
    // The returned pointer refers into the static list, so callers may keep it.
    for (const Tip &candidate : tips()) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

FeatureTipCenter::FeatureTipCenter(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clock(clock ? std::move(clock) : Clock::system())
{
}

bool FeatureTipCenter::configure(const QString &previewsVariable)
{
    if (previewsVariable == QLatin1String("1"))
        return false;
    if (!m_defaults) {
        qCCritical(featureTipsLog, "TipKit configuration failed: %s", "The tips' data store is unavailable.");
        return false;
    }
    if (!m_configured) {
        // Set only once the defaults are known to exist, which lets methods that check
        // m_configured use m_defaults without a null test.
        m_configured = true;
        Q_EMIT changed();
    }
    return true;
}

QString FeatureTipCenter::key(const QString &name, const char *field) const
{
    return QStringLiteral("featureTips.%1.%2").arg(name, QLatin1String(field));
}

void FeatureTipCenter::invalidate(const QString &tip)
{
    if (!m_configured || isInvalidated(tip))
        return;
    m_defaults->setValue(key(tip, "invalidated"), true);
    Q_EMIT changed();
}

void FeatureTipCenter::donate(const QString &event)
{
    if (!m_configured)
        return;
    // A missing count reads as 0, so the first donation stores 1.
    m_defaults->setValue(key(event, "donations"), donationCount(event) + 1);
    Q_EMIT changed();
}

int FeatureTipCenter::displayCount(const QString &tip) const
{
    return m_defaults ? int(m_defaults->integerValue(key(tip, "displayCount")).value_or(0)) : 0;
}

bool FeatureTipCenter::isInvalidated(const QString &tip) const
{
    return m_defaults && m_defaults->boolValue(key(tip, "invalidated"));
}

int FeatureTipCenter::donationCount(const QString &event) const
{
    return m_defaults ? int(m_defaults->integerValue(key(event, "donations")).value_or(0)) : 0;
}

bool FeatureTipCenter::rulesMet(const QString &name) const
{
    const Tip *known = tip(name);
    // With two donations required, one gives 1 >= 2 and fails; the second passes. A tip without an
    // event passes at once.
    return known && (known->ruleEvent.isEmpty() || donationCount(known->ruleEvent) >= known->ruleDonations);
}

bool FeatureTipCenter::canBeginDisplay(const QString &name) const
{
    const Tip *known = tip(name);
    if (!m_configured || !known || isInvalidated(name) || !rulesMet(name)
        || displayCount(name) >= known->maximumDisplayCount)
        return false;
    const QString lastTip = m_defaults->stringValue(QStringLiteral("featureTips.lastDisplayedTip"));
    const std::optional<double> lastAt = m_defaults->doubleValue(QStringLiteral("featureTips.lastDisplayedAt"));
    // The wait applies only between different tips; the same tip may return at once. After one tip
    // at 1000, another is refused at 50000 (49000 elapsed) and allowed from 87400.
    if (!lastTip.isEmpty() && lastTip != name && lastAt && m_clock->now() - *lastAt < displayInterval)
        return false;
    return true;
}

bool FeatureTipCenter::beginDisplay(const QString &name)
{
    if (!canBeginDisplay(name))
        return false;
    m_defaults->setValue(key(name, "displayCount"), displayCount(name) + 1);
    m_defaults->setValue(QStringLiteral("featureTips.lastDisplayedTip"), name);
    m_defaults->setValue(QStringLiteral("featureTips.lastDisplayedAt"), m_clock->now());
    // Emitted after all three writes, because directly connected views run canBeginDisplay()
    // inside this call and must see the new count and time.
    Q_EMIT changed();
    return true;
}

bool FeatureTipCenter::isShownElsewhere(const QString &name, const QObject *view) const
{
    const QPointer<QObject> holder = m_shownIn.value(name);
    // The QPointer turns null when its view is destroyed, so a leftover entry does not block
    // others.
    return holder && holder != view;
}

void FeatureTipCenter::holdDisplay(const QString &name, QObject *view)
{
    m_shownIn.insert(name, view);
}

void FeatureTipCenter::endDisplay(const QString &name, const QObject *view)
{
    // A view that is not the holder must not release another view's hold.
    if (m_shownIn.value(name) != view)
        return;
    m_shownIn.remove(name);
    // A view that waited may show the tip now.
    Q_EMIT changed();
}

QVariantMap FeatureTipCenter::contentOf(const QString &name)
{
    const Tip *known = tip(name);
    if (!known)
        return {};
    return {{QStringLiteral("title"), VellportLocalization::string(known->title)},
        {QStringLiteral("message"), VellportLocalization::string(known->message)},
        {QStringLiteral("symbol"), known->symbol}};
}
