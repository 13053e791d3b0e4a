/*
 * Hands each copied text to the shared pasteboard object as plain text.
 */
#include "SetupPasteboard.h"

#include "StudioPasteboard.h"

SetupPasteboard::SetupPasteboard(QObject *parent)
    : QObject(parent)
{
}

void SetupPasteboard::copy(const QString &text)
{
    StudioPasteboard::system()->setPlainText(text);
}
