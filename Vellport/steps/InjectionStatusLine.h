#pragma once

// The outcome line of the update-framework set-up: the view model's text as it is, its leading "✓ " or "❌ "
// included, green with a check mark when it tells of success (it holds "✓"), red with a warning sign otherwise;
// nothing without a text.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct InjectionStatusLine
{
    Q_GADGET
    QML_VALUE_TYPE(injectionStatusLine)
    Q_PROPERTY(bool isShown MEMBER isShown)
    Q_PROPERTY(bool isFailure MEMBER isFailure)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString color MEMBER color)

public:
    bool isShown = false;
    bool isFailure = false;
    // The view model's text, shown as it is.
    QString text;
    QString symbol;
    // A colour role of StudioColor.
    QString color;

    static InjectionStatusLine of(const std::optional<QString> &status);

    friend bool operator==(const InjectionStatusLine &, const InjectionStatusLine &) = default;
};
