#pragma once

// The rings of dots of the account website replica's logos: on the sign-in page three rings of 25 dots coloured
// by a wheel of seven stops that closes on itself, in the dialogs two small rings in the site's blue. The item
// draws them centred in its bounds; the symbol over them is the view's.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AccountLogoDots : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // "signIn" or "dialog".
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY styleChanged)
    // The dialog rings' colour.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    struct Dot
    {
        // From the centre of the logo, y growing downwards.
        QPointF offset;
        double diameter = 0;
        QColor color;
    };

    explicit AccountLogoDots(QQuickItem *parent = nullptr);

    const QString &style() const { return m_style; }
    void setStyle(const QString &style);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

    // The 75 dots of the sign-in logo, ring by ring from the inside, each ring clockwise from its first dot.
    static QList<Dot> signInDots();
    // The 54 dots of a dialog's logo in one colour: 24 on a radius of 22, then 30 on a radius of 28.
    static QList<Dot> dialogDots(const QColor &color);
    // The wheel's colour at an angle (radians, 0 pointing right, growing clockwise); straight up is its start.
    static QColor wheelColor(double angle);

Q_SIGNALS:
    void styleChanged();
    void colorChanged();

private:
    QString m_style = QStringLiteral("signIn");
    QColor m_color = Qt::blue;
};
