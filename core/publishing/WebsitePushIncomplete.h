#pragma once

// A release push that some of the website folder's push addresses took and another refused, or that an address
// reported as failed and could not be asked about afterwards (its server went away before it answered). The release
// is public where it landed, so a run counts it as pushed, and its record keeps the addresses it did not reach and
// those that could not say; when no address is known to hold it, whether it landed is not known.

#include "foundation/VellportError.h"

#include <QStringList>

class WebsitePushIncomplete : public VellportError
{
public:
    WebsitePushIncomplete(QString message, QStringList reached, QStringList notReached, QStringList notConfirmed = {})
        : VellportError(kVellportErrorDomain, 400, std::move(message))
        , m_reached(std::move(reached))
        , m_notReached(std::move(notReached))
        , m_notConfirmed(std::move(notConfirmed))
    {
    }

    // The addresses as sentences show them: without a password or token. Those known to hold the release, those
    // whose branch was read without it, and those that could not be asked.
    const QStringList &reached() const { return m_reached; }
    const QStringList &notReached() const { return m_notReached; }
    const QStringList &notConfirmed() const { return m_notConfirmed; }

private:
    QStringList m_reached;
    QStringList m_notReached;
    QStringList m_notConfirmed;
};
