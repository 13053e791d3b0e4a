#pragma once

// The error every core operation raises: a domain, a code and one user-facing sentence.

#include <QString>
#include <QByteArray>
#include <exception>

class VellportError : public std::exception
{
public:
    VellportError(QString domain, int code, QString message);

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    // The sentence shown to the user, word for word.
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_domain;
    int m_code;
    QString m_message;
    QByteArray m_utf8;
};

inline const QString kVellportErrorDomain = QStringLiteral("Vellport");

// The core's standard error: domain "Vellport", code 400.
VellportError makeVellportError(const QString &message);
// Same domain with one of the core's other codes (401, 404, 412, 500, 502, 503).
VellportError makeVellportError(const QString &message, int code);

// Raised when an operation stops because its caller cancelled it.
class CancellationError : public std::exception
{
public:
    const char *what() const noexcept override { return "The operation was cancelled."; }
};
