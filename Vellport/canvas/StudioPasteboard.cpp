/*
 * Puts plain text on the application's clipboard through one object shared by the whole process,
 * and tells the caller whether the text arrived.
 */
#include "StudioPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

std::shared_ptr<StudioPasteboard> StudioPasteboard::system()
{
    // Built on the first call.
    static const auto pasteboard = std::make_shared<SystemStudioPasteboard>();
    return pasteboard;
}

bool SystemStudioPasteboard::setPlainText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    clipboard->setText(text);
    // Reading it back is how a refusal shows.
    return clipboard->text() == text;
}
