#pragma once

// The one table from the symbol names the views use (the names of the design) to pictures: an icon of the
// installed freedesktop theme (Breeze) where one fits, else a small drawing of our own in ":/canvas/symbols/".
// Symbols are monochrome: they are drawn in the colour asked for, like text (see StudioSymbol).

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class StudioSymbols
{
public:
    // Every symbol name the table knows.
    static QStringList names();
    // The SVG file that draws the symbol; empty for a name the table does not know or a theme icon that is not
    // installed.
    static QString filePath(const QString &symbolName);
    // The symbol in the colour, fitted into the size and centred; a transparent image when it cannot be drawn.
    static QImage render(const QString &symbolName, const QSize &size, const QColor &color);
    // The same picture, drawn on the first request for that name, size and colour and kept for the next ones (a
    // window shows the same few symbols many times); any thread.
    static QImage picture(const QString &symbolName, const QSize &size, const QColor &color);
    // Pictures drawn by `picture` so far (its misses), for tests.
    static int picturesDrawn();
};
