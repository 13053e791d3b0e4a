/*
 * Derives a certificate's kind, team and account from its display name, once, at construction. The
 * hash function mixes in the derived fields along with the hash and name.
 */
#include "SigningCertificate.h"

#include "foundation/SpacesAndTabs.h"

#include <QRegularExpression>

SigningCertificate::SigningCertificate(QString hash_, QString name_)
    : hash(std::move(hash_))
    , name(std::move(name_))
{
    // The three flags are tested independently of each other, and a name that matches none leaves
    // all of them false.
    isDeveloperID = name.contains(QLatin1String("Developer ID Application"));
    isDevelopment = name.contains(QLatin1String("Apple Development")) || name.contains(QLatin1String("Mac Developer"));
    isAdHoc = name == QLatin1String("-") || name.toLower().contains(QLatin1String("ad-hoc"));

    static const QRegularExpression withAccount(QStringLiteral(":\\s*([^(]+?)\\s*\\(([A-Z0-9]{10})\\)"));
    static const QRegularExpression teamOnly(QStringLiteral("\\(([A-Z0-9]{10})\\)"));
    // "Apple Development: Some Name (AB12CD34EF)" gives the account "Some Name" and the team
    // "AB12CD34EF". Without a colon and an account before the parentheses, the second pattern
    // still finds the team.
    if (const QRegularExpressionMatch match = withAccount.match(name); match.hasMatch()) {
        accountName = trimSpacesAndTabs(match.captured(1));
        teamID = trimSpacesAndTabs(match.captured(2));
    } else if (const QRegularExpressionMatch team = teamOnly.match(name); team.hasMatch()) {
        teamID = trimSpacesAndTabs(team.captured(1));
    }
}

size_t qHash(const SigningCertificate &c, size_t seed)
{
    // has_value is mixed in because value_or alone would make a missing value look like an empty
    // one.
    return qHashMulti(seed, c.hash, c.name, c.isDeveloperID, c.isDevelopment, c.isAdHoc, c.teamID.value_or(QString()),
        c.teamID.has_value(), c.accountName.value_or(QString()), c.accountName.has_value());
}
