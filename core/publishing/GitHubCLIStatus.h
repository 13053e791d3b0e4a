#pragma once

// The state of the GitHub command-line tool: logged in (with the account's login), being checked, installed but
// logged out, or not usable at all.

#include <QMetaType>
#include <QObject>
#include <QString>

class GitHubCLIStatus
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
public:
    enum class Kind { authenticated, checking, notAuthenticated, notInstalled };
    Q_ENUM(Kind)

    GitHubCLIStatus() = default;
    static GitHubCLIStatus authenticated(QString username)
    {
        return GitHubCLIStatus(Kind::authenticated, std::move(username));
    }
    static GitHubCLIStatus checking() { return GitHubCLIStatus(Kind::checking, {}); }
    static GitHubCLIStatus notAuthenticated() { return GitHubCLIStatus(Kind::notAuthenticated, {}); }
    static GitHubCLIStatus notInstalled() { return GitHubCLIStatus(Kind::notInstalled, {}); }

    Kind kind() const { return m_kind; }
    // The login for `authenticated`, else empty.
    const QString &username() const { return m_username; }
    bool isAuthenticated() const { return m_kind == Kind::authenticated; }

    // Two logged-in states are equal when their logins are.
    friend bool operator==(const GitHubCLIStatus &, const GitHubCLIStatus &) = default;

private:
    GitHubCLIStatus(Kind kind, QString username)
        : m_kind(kind)
        , m_username(std::move(username))
    {
    }
    Kind m_kind = Kind::checking;
    QString m_username;
};

Q_DECLARE_METATYPE(GitHubCLIStatus)
