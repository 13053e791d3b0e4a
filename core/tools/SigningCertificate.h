#pragma once

// One code-signing identity of the keychain; its kind, team and account are read from its name.

#include <QHash>
#include <QString>
#include <optional>

// The name every Developer ID Application certificate carries.
inline const QString kDeveloperIDApplication = QStringLiteral("Developer ID Application");

struct SigningCertificate
{
    SigningCertificate() = default;
    SigningCertificate(QString hash, QString name);

    // 40 hexadecimal digits, as `security` prints it; also the identity in lists.
    QString hash;
    // "-" is the ad hoc identity.
    QString name;
    bool isDeveloperID = false;
    bool isDevelopment = false;
    bool isAdHoc = false;
    std::optional<QString> teamID;
    std::optional<QString> accountName;

    const QString &id() const { return hash; }
    bool operator==(const SigningCertificate &) const = default;
};

size_t qHash(const SigningCertificate &certificate, size_t seed = 0);
