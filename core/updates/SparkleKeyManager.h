#pragma once

// The user's one update-signing key: the Base64 of a 32-byte Ed25519 private key in "~/.sparkle/ed25519_priv",
// created on first use inside a folder only the user can open and never readable by anyone else, and never
// replaced once it exists.

#include <QByteArray>
#include <QString>
#include <optional>

struct SparkleKeyPair
{
    // Always "~/.sparkle/ed25519_priv", the tilde not expanded.
    QString privateKeyPath;
    // Base64 (44 characters) of the 32-byte raw public key, for the app's "SUPublicEDKey".
    QString publicKey;

    friend bool operator==(const SparkleKeyPair &, const SparkleKeyPair &) = default;
};

class SparkleKeyManager
{
public:
    // `homeDirectory` empty: the user's home folder.
    explicit SparkleKeyManager(QString homeDirectory = {});

    inline static const QString keyPath = QStringLiteral("~/.sparkle/ed25519_priv");

    // Loads the key file, or creates the folder (0700) and a new key file (0600, written whole before it
    // appears under its name) when there is none. Throws VellportError when the file cannot be read or written,
    // or holds no usable key (it is then left as it is).
    SparkleKeyPair ensureSparkleKeys() const;

    // The 32-byte seed in a key file's text: surrounding white space ignored, Base64 decoded, the first 32 bytes
    // taken; nothing when the text does not decode or holds fewer than 32 bytes.
    static std::optional<QByteArray> seedFromKeyText(const QString &text);

    QString keyFolder() const;
    QString keyFile() const;

private:
    QString m_homeDirectory;
};
