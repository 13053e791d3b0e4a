/*
 * Lays out a line of text as pieces and paints them into one image. A change of text or font runs
 * layOut, which measures the digits, cuts the text, sets the implicit size and asks for a new
 * picture, all before the setter's own signal, so its listeners read pieces that match.
 * drawPicture places the stored pieces without cutting the text again.
 */
#include "StudioMonospacedDigitsPicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantMap>
#include <cmath>

StudioMonospacedDigitsPicture::StudioMonospacedDigitsPicture(QQuickItem *parent)
    : StudioPictureItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    layOut();
}

void StudioMonospacedDigitsPicture::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    layOut();
    Q_EMIT textChanged();
}

void StudioMonospacedDigitsPicture::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    layOut();
    Q_EMIT fontChanged();
}

void StudioMonospacedDigitsPicture::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    // Colour moves nothing, so the pieces stay and only the picture is renewed.
    pictureChanged();
    Q_EMIT colorChanged();
}

void StudioMonospacedDigitsPicture::layOut()
{
    const QFontMetricsF metrics(m_font);
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    // Rounded up to a quarter of a unit, so no digit is wider than its cell: 7.13 becomes 7.25.
    m_digitWidth = std::ceil(widest * 4) / 4;

    m_pieces.clear();
    double x = 0;
    qsizetype start = 0;
    while (start < m_text.size()) {
        Piece piece;
        piece.x = x;
        piece.isDigit = m_text.at(start) >= QLatin1Char('0') && m_text.at(start) <= QLatin1Char('9');
        qsizetype end = start + 1;
        // A digit stays a piece of its own while other characters run on to the next digit:
        // "12:05" gives "1", "2", ":", "0", "5". Only ASCII digits count; those of other scripts
        // stay in the runs.
        if (!piece.isDigit) {
            while (end < m_text.size() && !(m_text.at(end) >= QLatin1Char('0') && m_text.at(end) <= QLatin1Char('9')))
                ++end;
        }
        piece.text = m_text.mid(start, end - start);
        // A run's advance, blanks at its end included.
        piece.width = piece.isDigit ? m_digitWidth : metrics.horizontalAdvance(piece.text);
        x += piece.width;
        m_pieces.append(piece);
        start = end;
    }
    // As tall as a line of text in the font.
    setImplicitSize(x, std::ceil(metrics.ascent() + metrics.descent()));
    pictureChanged();
    Q_EMIT layoutChanged();
}

QVariantList StudioMonospacedDigitsPicture::pieceValues() const
{
    QVariantList values;
    for (const Piece &piece : m_pieces) {
        values.append(QVariantMap {{QStringLiteral("text"), piece.text}, {QStringLiteral("x"), piece.x},
            {QStringLiteral("width"), piece.width}});
    }
    return values;
}

bool StudioMonospacedDigitsPicture::showsPicture() const
{
    // Empty text has no pieces, so there is nothing to draw.
    return !m_pieces.isEmpty() && width() > 0 && height() > 0;
}

QImage StudioMonospacedDigitsPicture::drawPicture(const QSize &pixels, qreal ratio) const
{
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The pieces are in item units and the image in pixels; the scale joins the two.
    painter.scale(ratio, ratio);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_font);
    for (const Piece &piece : m_pieces) {
        // Half the cell's spare width goes before the digit: one 5.25 wide in a 7.25 cell starts 1
        // further right.
        const double inset = piece.isDigit ? (piece.width - metrics.horizontalAdvance(piece.text)) / 2 : 0;
        painter.drawText(QPointF(piece.x + inset, metrics.ascent()), piece.text);
    }
    return picture;
}
