#pragma once

// A release push that a stop ended while git pushed, or before what it did could be read. Each push address was asked
// once more afterwards, briefly, whatever the stop: one whose branch holds the release's commit took it. Of every
// other one it is not confirmed: a host may still apply a push whose answer it had not sent when git was ended, and
// one that could not be asked may hold it.

#include "foundation/VellportError.h"

#include <QStringList>

class WebsitePushStopped : public CancellationError
{
public:
    WebsitePushStopped(QStringList reached, QStringList notConfirmed)
        : m_reached(std::move(reached))
        , m_notConfirmed(std::move(notConfirmed))
    {
    }

    // The addresses as sentences show them: without a password or token.
    const QStringList &reached() const { return m_reached; }
    const QStringList &notConfirmed() const { return m_notConfirmed; }

private:
    QStringList m_reached;
    QStringList m_notConfirmed;
};
