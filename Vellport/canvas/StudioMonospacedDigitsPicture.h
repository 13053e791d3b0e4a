#pragma once

// One line of text whose digits all take the width of the widest digit (monospaced digits), so that a duration or
// a count keeps its place when its numbers change; other characters keep their own widths. Qt 6.4 cannot switch on
// a font's tabular figures, so each digit is centred in a cell of that width, as tabular figures are drawn, and the
// text between digits is drawn in one piece. Drawn as one picture rather than a text item per digit: a long list
// shows many of these. StudioMonospacedDigitsText gives it the font of a text style.

#include "StudioPictureItem.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class StudioMonospacedDigitsPicture : public StudioPictureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The width every digit takes.
    Q_PROPERTY(double digitWidth READ digitWidth NOTIFY layoutChanged)
    // Each piece ("text", "x", "width"), left to right.
    Q_PROPERTY(QVariantList pieces READ pieceValues NOTIFY layoutChanged)

public:
    explicit StudioMonospacedDigitsPicture(QQuickItem *parent = nullptr);

    struct Piece
    {
        QString text;
        double x = 0;
        double width = 0;
        bool isDigit = false;
    };

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    double digitWidth() const { return m_digitWidth; }
    const QList<Piece> &pieces() const { return m_pieces; }

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void layoutChanged();

protected:
    bool showsPicture() const override;
    QImage drawPicture(const QSize &pixels, qreal ratio) const override;

private:
    void layOut();
    QVariantList pieceValues() const;

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    double m_digitWidth = 0;
    QList<Piece> m_pieces;
};
