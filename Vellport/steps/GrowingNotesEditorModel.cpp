#include "GrowingNotesEditorModel.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

GrowingNotesEditorModel::GrowingNotesEditorModel(QObject *parent)
    : QObject(parent)
{
}

double GrowingNotesEditorModel::editorHeight(double contentHeight, double windowHeight)
{
    const double cap = std::min(std::max(windowHeight * windowShare, minimumHeight), maximumHeight);
    return std::min(cap, std::max(contentHeight, minimumHeight));
}

double GrowingNotesEditorModel::textHeight(double laidOutHeight)
{
    return std::ceil(laidOutHeight + 2 * verticalInset);
}

std::optional<int> GrowingNotesEditorModel::caretAfterOutsideChange(
    const QString &shown, const QString &incoming, int caret)
{
    if (shown == incoming)
        return std::nullopt;
    return std::clamp(caret, 0, static_cast<int>(incoming.size()));
}

void GrowingNotesEditorModel::measure(
    const QString &text, double contentWidth, double laidOutHeight, double windowHeight)
{
    if (!(contentWidth > 0))
        return;
    const double window = windowHeight < 0 ? defaultWindowHeight : windowHeight;
    if (text == m_measuredText && contentWidth == m_measuredWidth && window == m_lastWindowHeight)
        return;
    m_measuredText = text;
    m_measuredWidth = contentWidth;

    const double height = textHeight(laidOutHeight);
    if (std::abs(height - m_lastHeight) <= 0.5 && std::abs(window - m_lastWindowHeight) <= 0.5)
        return;
    m_lastHeight = height;
    m_lastWindowHeight = window;
    // Never inside the layout that measured: the new height lays the editor out again.
    QTimer::singleShot(0, this, [this, height, window] { publish(height, window); });
}

void GrowingNotesEditorModel::publish(double contentHeight, double windowHeight)
{
    if (m_contentHeight == contentHeight && m_windowHeight == windowHeight)
        return;
    m_contentHeight = contentHeight;
    m_windowHeight = windowHeight;
    Q_EMIT heightsChanged();
}
