#include "DiscoveryTip.h"

#include "FeatureTipCenter.h"

#include <QScopedValueRollback>

DiscoveryTip::DiscoveryTip(QObject *parent)
    : QObject(parent)
{
}

void DiscoveryTip::setTip(const QString &tip)
{
    if (m_tip == tip)
        return;
    m_tip = tip;
    setShown(false);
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
    if (m_center)
        disconnect(m_center, nullptr, this, nullptr);
    m_center = tips;
    if (m_center)
        connect(m_center, &FeatureTipCenter::changed, this, &DiscoveryTip::update);
    setShown(false);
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
    setShown(m_center->beginDisplay(m_tip));
}

void DiscoveryTip::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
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
