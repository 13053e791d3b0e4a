// The check of the README's picture against the drawn window: a change of the window is a difference, the noise of
// text rendering on another machine is none.

#include "DocsPicture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// How a drawing of the window below is varied.
struct WindowDrawing
{
    QSize size {1280, 800};
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting;
    // Moves what is painted to the right by this many pixels. With 1, a button edge changes one of
    // a cell's eight pixel columns: red 0x3b against 0xf6 is 187, an eighth of that about 23, more
    // than `kSlightStep` but less than `kStrongStep`.
    int shift = 0;
    QColor background {0xf6, 0xf6, 0xf6};
    QColor accent {0x3b, 0x78, 0xe7};
    bool withCard = true;
    bool withSecondButton = false;
};

// A window of the studio's kind: a sidebar, a heading, lines of text, a card and an accent button.
QImage drawWindow(const WindowDrawing &drawing)
{
    QImage picture(drawing.size, QImage::Format_RGB32);
    picture.fill(drawing.background);
    QPainter painter(&picture);
    // Set after the fill, so the background still covers the whole picture and a shift uncovers it
    // at the left edge.
    painter.translate(drawing.shift, 0);
    painter.fillRect(QRect(0, 0, 240, drawing.size.height()), QColor(0xea, 0xea, 0xea));
    QFont font(QStringLiteral("Inter"));
    font.setHintingPreference(drawing.hinting);
    // `at` is the left end of the text's baseline. The one font is changed in place, so the
    // hinting set above holds for every text, the button labels included.
    const auto write = [&](QPoint at, int pixels, bool bold, const QString &text, QColor colour) {
        font.setPixelSize(pixels);
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(at, text);
    };
    write({16, 90}, 15, true, QStringLiteral("Apps"), Qt::black);
    write({54, 175}, 14, true, QStringLiteral("Orbit"), Qt::black);
    write({415, 140}, 20, true, QStringLiteral("Build Setup"), Qt::black);
    write({415, 162}, 12, false, QStringLiteral("Choose the project, Xcode scheme, and source code for this release."),
        QColor(0x6e, 0x6e, 0x73));
    if (drawing.withCard) {
        painter.setPen(QColor(0xdd, 0xdd, 0xdd));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRect(415, 185, 696, 104), 8, 8);
        write({431, 213}, 14, true, QStringLiteral("Orbit"), Qt::black);
        write({431, 236}, 11, false, QStringLiteral("~/Projects/Orbit/Orbit.xcodeproj"), QColor(0x6e, 0x6e, 0x73));
    }
    // Sets its own pen, brush and font, so a button looks the same whether or not the card was
    // drawn before it.
    const auto button = [&](QRect area, const QString &label) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(drawing.accent);
        painter.drawRoundedRect(area, 6, 6);
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, label);
    };
    button(QRect(879, 400, 232, 30), QStringLiteral("Continue to Signing & Notary"));
    // Covers some 84 cells of the 16000: too few for the slight share (320), enough for the strong
    // one (32).
    if (drawing.withSecondButton)
        button(QRect(1081, 761, 180, 30), QStringLiteral("Ship Release (Ctrl+R)"));
    painter.end();
    return picture;
}

TEST(DocsPicture, AChangeOfTheWindowDiffersAndTheNoiseOfTextRenderingDoesNot)
{
    // Stands in for the committed file, so the result does not depend on the picture in docs.
    const QImage committed = drawWindow({});
    const struct
    {
        const char *what;
        std::function<void(WindowDrawing &)> vary;
        bool differs;
    } rows[] = {
        {"the same window", [](WindowDrawing &) {}, false},
        {"text hinted otherwise", [](WindowDrawing &d) { d.hinting = QFont::PreferFullHinting; }, false},
        {"everything a pixel over", [](WindowDrawing &d) { d.shift = 1; }, false},
        {"a button more", [](WindowDrawing &d) { d.withSecondButton = true; }, true},
        {"the card gone", [](WindowDrawing &d) { d.withCard = false; }, true},
        {"another accent", [](WindowDrawing &d) { d.accent = QColor(0x34, 0xc7, 0x59); }, true},
        {"a lighter background", [](WindowDrawing &d) { d.background = QColor(0xfd, 0xfd, 0xfd); }, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Starts from the defaults for each row, so that variations do not add up.
        WindowDrawing drawing;
        row.vary(drawing);
        const QString difference = DocsPicture::difference(committed, drawWindow(drawing));
        // The sentence is empty when an expected difference is missed; the trace then still names
        // the row.
        EXPECT_EQ(!difference.isEmpty(), row.differs) << difference.toStdString();
    }
}

TEST(DocsPicture, AMissingPictureOrAnotherSizeIsNamed)
{
    // A null picture has to be reported before the sizes are compared, or it would be described as
    // 0 by 0 pixels.
    const QImage drawn = drawWindow({});
    EXPECT_EQ(DocsPicture::difference(QImage(), drawn),
        QStringLiteral("There is no picture at %1.").arg(DocsPicture::committedPath()));
    WindowDrawing smaller;
    // Only the width differs, which is enough to end the comparison before any cell is averaged.
    smaller.size = QSize(1200, 800);
    EXPECT_EQ(DocsPicture::difference(drawWindow(smaller), drawn),
        QStringLiteral("The committed picture is 1200 by 800 pixels, the window is drawn at 1280 by 800."));
}

} // namespace
