#pragma once

// A release push that some of the website folder's push addresses took and another refused. The release is public
// where it landed, so a run counts it as pushed; its record keeps the addresses it did not reach.

#include "foundation/VellportError.h"

#include <QStringList>

class WebsitePushIncomplete : public VellportError
{
public:
    WebsitePushIncomplete(QString message, QStringList reached, QStringList notReached)
        : VellportError(kVellportErrorDomain, 400, std::move(message))
        , m_reached(std::move(reached))
        , m_notReached(std::move(notReached))
    {
    }

    // The addresses as sentences show them: without a password or token.
    const QStringList &reached() const { return m_reached; }
    const QStringList &notReached() const { return m_notReached; }

private:
    QStringList m_reached;
    QStringList m_notReached;
};
