#pragma once

// One control's discovery tip: wanted while the screen finds it `eligible` and the enclosing views do not
// silence tips; shown while wanted and the tip centre agreed when it became wanted, until the tip is retired.
// Each time it becomes wanted again is a new display.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class FeatureTipCenter;

class DiscoveryTip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tip READ tip WRITE setTip NOTIFY inputsChanged)
    Q_PROPERTY(bool eligible READ eligible WRITE setEligible NOTIFY inputsChanged)
    Q_PROPERTY(bool suppressed READ suppressed WRITE setSuppressed NOTIFY inputsChanged)
    // The FeatureTipCenter; no tip shows without one.
    Q_PROPERTY(QObject *center READ center WRITE setCenter NOTIFY inputsChanged)
    Q_PROPERTY(bool wanted READ wanted NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString message READ message NOTIFY inputsChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY inputsChanged)

public:
    explicit DiscoveryTip(QObject *parent = nullptr);
    ~DiscoveryTip() override;

    const QString &tip() const { return m_tip; }
    void setTip(const QString &tip);
    bool eligible() const { return m_eligible; }
    void setEligible(bool eligible);
    bool suppressed() const { return m_suppressed; }
    void setSuppressed(bool suppressed);
    QObject *center() const;
    void setCenter(QObject *center);
    bool wanted() const { return m_eligible && !m_suppressed; }
    bool shown() const { return m_shown; }
    QString title() const;
    QString message() const;
    QString symbol() const;

Q_SIGNALS:
    void inputsChanged();
    void shownChanged();

private:
    void update();
    void setShown(bool shown);

    QString m_tip;
    bool m_eligible = false;
    bool m_suppressed = false;
    QPointer<FeatureTipCenter> m_center;
    bool m_shown = false;
    bool m_updating = false;
};
