#pragma once

// The README's picture of the main window, docs/main-window.png, is the light picture the screenshots draw of the
// main window with the sample app. Run with VELLPORT_UPDATE_DOCS_PICTURE=1, the screenshot test writes it anew;
// otherwise it compares the committed copy with the drawn one coarsely, so that a change of the window fails the
// test and the noise of text rendering does not.

#include "TestPaths.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace DocsPicture {

inline QString committedPath()
{
    return TestPaths::source(QStringLiteral("docs/main-window.png"));
}

inline bool updateRequested()
{
    return qEnvironmentVariableIntValue("VELLPORT_UPDATE_DOCS_PICTURE") == 1;
}

// Side of the square cells whose average colours are compared.
inline constexpr int kCell = 8;
// Text drawn with another hinting, or everything a pixel off, moves some cells' averages by up to some 30 steps of a
// channel's 255 (in a few dozen cells of a window). A change of the window moves more: a control that comes, goes or
// takes another colour moves its cells by more than `kStrongStep`, a surface that comes or goes moves many cells a
// little, by more than `kSlightStep`.
inline constexpr int kStrongStep = 40;
inline constexpr double kStronglyDifferingShare = 0.002;
inline constexpr int kSlightStep = 6;
inline constexpr double kSlightlyDifferingShare = 0.02;

// The average colour of each cell, row by row, red, green and blue in turn.
inline std::vector<int> cellAverages(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int columns = (rgb.width() + kCell - 1) / kCell;
    const int rows = (rgb.height() + kCell - 1) / kCell;
    std::vector<long long> sums(size_t(columns) * size_t(rows) * 3, 0);
    std::vector<int> counts(size_t(columns) * size_t(rows), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const size_t cell = size_t(y / kCell) * size_t(columns) + size_t(x / kCell);
            sums[cell * 3] += qRed(line[x]);
            sums[cell * 3 + 1] += qGreen(line[x]);
            sums[cell * 3 + 2] += qBlue(line[x]);
            ++counts[cell];
        }
    }
    std::vector<int> averages(sums.size());
    for (size_t index = 0; index < sums.size(); ++index)
        averages[index] = int(sums[index] / counts[index / 3]);
    return averages;
}

// How the committed picture differs from the drawn one, in a sentence; empty when they show the same window.
inline QString difference(const QImage &committed, const QImage &drawn)
{
    if (committed.isNull())
        return QStringLiteral("There is no picture at %1.").arg(committedPath());
    if (committed.size() != drawn.size()) {
        return QStringLiteral("The committed picture is %1 by %2 pixels, the window is drawn at %3 by %4.")
            .arg(committed.width())
            .arg(committed.height())
            .arg(drawn.width())
            .arg(drawn.height());
    }
    const std::vector<int> before = cellAverages(committed);
    const std::vector<int> after = cellAverages(drawn);
    const size_t cells = before.size() / 3;
    size_t slightly = 0;
    size_t strongly = 0;
    for (size_t cell = 0; cell < cells; ++cell) {
        int step = 0;
        for (size_t channel = 0; channel < 3; ++channel)
            step = std::max(step, std::abs(before[cell * 3 + channel] - after[cell * 3 + channel]));
        slightly += step > kSlightStep ? 1 : 0;
        strongly += step > kStrongStep ? 1 : 0;
    }
    if (double(slightly) <= kSlightlyDifferingShare * double(cells)
        && double(strongly) <= kStronglyDifferingShare * double(cells))
        return {};
    return QStringLiteral("%1 of the picture's %2 cells of %3 by %3 pixels differ from the drawn window, %4 of them "
                          "strongly.")
        .arg(slightly)
        .arg(cells)
        .arg(kCell)
        .arg(strongly);
}

// Writes the drawn picture's file as the committed copy, byte for byte.
inline bool update(const QString &drawnFile)
{
    QFile::remove(committedPath());
    return QFile::copy(drawnFile, committedPath());
}

} // namespace DocsPicture
