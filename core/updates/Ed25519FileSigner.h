#pragma once

// Ed25519 signatures of whole files without loading them: the message is read twice in fixed-size blocks (once
// for the nonce, once for the challenge), so signing a disk image of any size takes a few blocks of memory.
// The result equals libsodium's crypto_sign_detached over the same bytes.

#include "foundation/Cancellation.h"

#include <QByteArray>
#include <QString>

class Ed25519FileSigner
{
public:
    static constexpr qsizetype seedSize = 32;
    static constexpr qsizetype publicKeySize = 32;
    static constexpr qsizetype signatureSize = 64;
    static constexpr qsizetype blockSize = 1024 * 1024;

    // The 32-byte public key of a 32-byte seed (the raw private key).
    static QByteArray publicKey(const QByteArray &seed);

    // A fresh random seed.
    static QByteArray generateSeed();

    // The 64-byte signature of the file's bytes. Throws VellportError when the file cannot be read or changes
    // size between the two passes, CancellationError when `cancel` fires between blocks.
    static QByteArray signFile(const QByteArray &seed, const QString &path, CancellationToken cancel = {});
};
