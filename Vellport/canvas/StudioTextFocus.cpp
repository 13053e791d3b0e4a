/*
 * Tells typed text from read-only text by class name and the readOnly property, without needing Qt
 * Quick's private headers; a null item counts as neither.
 */
#include "StudioTextFocus.h"

#include <QQuickItem>

StudioTextFocus::StudioTextFocus(QObject *parent)
    : QObject(parent)
{
}

bool StudioTextFocus::isText(const QQuickItem *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool StudioTextFocus::isReadOnlyText(const QQuickItem *item)
{
    return isText(item) && item->property("readOnly").toBool();
}

bool StudioTextFocus::isTypedText(const QQuickItem *item)
{
    return isText(item) && !item->property("readOnly").toBool();
}
