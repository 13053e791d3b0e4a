/*
 * Keeps the sentence twice, as text and as UTF-8, because what() hands out a pointer that must
 * stay valid as long as the error.
 */
#include "VellportError.h"

VellportError::VellportError(QString domain, int code, QString message)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

VellportError makeVellportError(const QString &message)
{
    return VellportError(kVellportErrorDomain, 400, message);
}

VellportError makeVellportError(const QString &message, int code)
{
    return VellportError(kVellportErrorDomain, code, message);
}
