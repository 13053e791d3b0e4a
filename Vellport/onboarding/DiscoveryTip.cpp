#include "DiscoveryTip.h"

#include "FeatureTipCenter.h"

#include <QScopedValueRollback>

DiscoveryTip::DiscoveryTip(QObject *parent)
    : QObject(parent)
{
}

DiscoveryTip::~DiscoveryTip()
{
    // Another view may take the tip over.
    if (m_shown && m_center)
        m_center->endDisplay(m_tip, this);
}

void DiscoveryTip::setTip(const QString &tip)
{
    if (m_tip == tip)
        return;
    setShown(false);
    m_tip = tip;
    Q_EMIT inputsChanged();
    update();
}

void DiscoveryTip::setEligible(bool eligible)
{
    if (m_eligible == eligible)
        return;
    m_eligible = eligible;
    Q_EMIT inputsChanged();
    update();
}

void DiscoveryTip::setSuppressed(bool suppressed)
{
    if (m_suppressed == suppressed)
        return;
    m_suppressed = suppressed;
    Q_EMIT inputsChanged();
    update();
}

QObject *DiscoveryTip::center() const
{
    return m_center;
}

void DiscoveryTip::setCenter(QObject *center)
{
    auto *tips = qobject_cast<FeatureTipCenter *>(center);
    if (m_center == tips)
        return;
    setShown(false);
    if (m_center)
        disconnect(m_center, nullptr, this, nullptr);
    m_center = tips;
    if (m_center)
        connect(m_center, &FeatureTipCenter::changed, this, &DiscoveryTip::update);
    Q_EMIT inputsChanged();
    update();
}

void DiscoveryTip::update()
{
    // Beginning a display changes the centre, which calls here again before the display is noted.
    if (m_updating)
        return;
    const QScopedValueRollback updating(m_updating, true);
    if (!wanted() || !m_center || m_tip.isEmpty()) {
        setShown(false);
        return;
    }
    if (m_shown) {
        // A tip on show stays until it is retired or no longer wanted.
        if (m_center->isInvalidated(m_tip) || !m_center->isConfigured())
            setShown(false);
        return;
    }
    if (m_center->isShownElsewhere(m_tip, this) || !m_center->canBeginDisplay(m_tip))
        return;
    // Held before the display begins, so that the views the centre's change wakes see it taken.
    m_center->holdDisplay(m_tip, this);
    const bool began = m_center->beginDisplay(m_tip);
    if (!began)
        m_center->endDisplay(m_tip, this);
    setShown(began);
}

void DiscoveryTip::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (!shown && m_center)
        m_center->endDisplay(m_tip, this);
    Q_EMIT shownChanged();
}

QString DiscoveryTip::title() const
{
    return FeatureTipCenter::contentOf(m_tip).value(QStringLiteral("title")).toString();
}

QString DiscoveryTip::message() const
{
    return FeatureTipCenter::contentOf(m_tip).value(QStringLiteral("message")).toString();
}

QString DiscoveryTip::symbol() const
{
    return FeatureTipCenter::contentOf(m_tip).value(QStringLiteral("symbol")).toString();
}
