/*
 * Derives Ed25519 keys from a 32-byte seed and signs files in two streaming passes. signFile
 * supplies a reader that feeds the file into a hash, and sign calls it once for the nonce and once
 * for the challenge, because the challenge covers a commitment that exists only after the first
 * pass. SecretScalars holds the derived key material for one call and wipes the secret parts when
 * it goes out of scope, also when a read error or cancellation unwinds the stack.
 */
#include "Ed25519FileSigner.h"

#include "foundation/VellportError.h"

#include <QFile>
#include <array>
#include <functional>
#include <sodium.h>
#include <vector>

namespace {

void ensureSodium()
{
    // sodium_init returns 1 when the library is already initialised, so calling this before each
    // operation is fine; only a negative result is a failure.
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised.");
}

// Feeds the message to `hash`, block by block; returns the number of bytes fed.
using MessageReader = std::function<qint64(crypto_hash_sha512_state &hash)>;

struct SecretScalars
{
    std::array<unsigned char, 64> expanded {}; // SHA-512 of the seed: the clamped scalar, then the nonce prefix
    std::array<unsigned char, 32> scalar {}; // the clamped scalar reduced modulo the group order
    std::array<unsigned char, 32> publicKey {};

    explicit SecretScalars(const QByteArray &seed)
    {
        // Checked first, since the calls below read exactly 32 bytes through a raw pointer.
        if (seed.size() != Ed25519FileSigner::seedSize)
            throw makeVellportError(QStringLiteral("An Ed25519 private key must be 32 bytes long."));
        const auto *seedBytes = reinterpret_cast<const unsigned char *>(seed.constData());
        std::array<unsigned char, 64> secretKey {};
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seedBytes);
        // libsodium's secret key contains the seed itself, and only the public key is needed from
        // this call.
        sodium_memzero(secretKey.data(), secretKey.size());
        crypto_hash_sha512(expanded.data(), seedBytes, 32);
        // Clamping of the little-endian scalar: the lowest three bits and the top bit are cleared,
        // and bit 254 is set. A first byte of 0xFF becomes 0xF8, and a last byte of 0x9F becomes
        // 0x1F, then 0x5F.
        expanded[0] &= 248;
        expanded[31] &= 127;
        expanded[31] |= 64;
        // The reduction reads 64 bytes; the upper half stays zero so that the value is that of the
        // scalar alone.
        std::array<unsigned char, 64> wide {};
        std::copy_n(expanded.begin(), 32, wide.begin());
        crypto_core_ed25519_scalar_reduce(scalar.data(), wide.data());
        sodium_memzero(wide.data(), wide.size());
    }
    ~SecretScalars()
    {
        sodium_memzero(expanded.data(), expanded.size());
        sodium_memzero(scalar.data(), scalar.size());
    }
};

QByteArray sign(const QByteArray &seed, const MessageReader &readMessage)
{
    ensureSodium();
    const SecretScalars secret(seed);

    // Nonce r = H(prefix || M) mod L, commitment R = r·B.
    crypto_hash_sha512_state hash;
    crypto_hash_sha512_init(&hash);
    crypto_hash_sha512_update(&hash, secret.expanded.data() + 32, 32);
    const qint64 firstLength = readMessage(hash);
    std::array<unsigned char, 64> digest {};
    crypto_hash_sha512_final(&hash, digest.data());
    std::array<unsigned char, 32> nonce {};
    crypto_core_ed25519_scalar_reduce(nonce.data(), digest.data());
    std::array<unsigned char, 32> commitment {};
    // The variant without clamping is required: clamping would change r, and R would no longer
    // match the r used in S.
    if (crypto_scalarmult_ed25519_base_noclamp(commitment.data(), nonce.data()) != 0)
        throw makeVellportError(QStringLiteral("The Ed25519 signature could not be computed."));

    // Challenge k = H(R || A || M) mod L, response S = r + k·a mod L.
    crypto_hash_sha512_init(&hash);
    // Verifiers hash R, A and M in this order, so it must not change.
    crypto_hash_sha512_update(&hash, commitment.data(), commitment.size());
    crypto_hash_sha512_update(&hash, secret.publicKey.data(), secret.publicKey.size());
    const qint64 secondLength = readMessage(hash);
    crypto_hash_sha512_final(&hash, digest.data());
    if (firstLength != secondLength)
        throw makeVellportError(QStringLiteral("The disk image changed while it was being signed. Sign it again."));
    std::array<unsigned char, 32> challenge {};
    crypto_core_ed25519_scalar_reduce(challenge.data(), digest.data());
    std::array<unsigned char, 32> product {};
    crypto_core_ed25519_scalar_mul(product.data(), challenge.data(), secret.scalar.data());
    std::array<unsigned char, 32> response {};
    crypto_core_ed25519_scalar_add(response.data(), nonce.data(), product.data());
    // With r, the private scalar could be solved from the published signature, as S = r + k·a.
    sodium_memzero(nonce.data(), nonce.size());

    // Left uninitialised because R and S, 32 bytes each, fill all 64.
    QByteArray signature(Ed25519FileSigner::signatureSize, Qt::Uninitialized);
    std::copy(commitment.begin(), commitment.end(), signature.data());
    std::copy(response.begin(), response.end(), signature.data() + 32);
    return signature;
}

} // namespace

QByteArray Ed25519FileSigner::publicKey(const QByteArray &seed)
{
    ensureSodium();
    const SecretScalars secret(seed);
    return QByteArray(reinterpret_cast<const char *>(secret.publicKey.data()), publicKeySize);
}

QByteArray Ed25519FileSigner::generateSeed()
{
    ensureSodium();
    QByteArray seed(seedSize, Qt::Uninitialized);
    randombytes_buf(seed.data(), size_t(seed.size()));
    return seed;
}

QByteArray Ed25519FileSigner::signFile(const QByteArray &seed, const QString &path, CancellationToken cancel)
{
    std::vector<char> block(static_cast<size_t>(blockSize));
    return sign(seed, [&](crypto_hash_sha512_state &hash) -> qint64 {
        // Opened anew on each call, so the second pass starts at the first byte again. Both passes
        // share the one block buffer.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw makeVellportError(QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString()));
        qint64 total = 0;
        while (true) {
            // Checked before each read, the first included, so a cancelled token stops the work
            // within one block.
            cancel.throwIfCancelled();
            const qint64 read = file.read(block.data(), blockSize);
            if (read < 0)
                throw makeVellportError(QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString()));
            // Zero marks the end of the file. A file of 2.5 MiB read in full blocks gives 1 MiB, 1
            // MiB, 0.5 MiB and then 0, for a total of 2621440; an empty file feeds nothing and
            // returns 0.
            if (read == 0)
                return total;
            crypto_hash_sha512_update(&hash, reinterpret_cast<const unsigned char *>(block.data()), quint64(read));
            total += read;
        }
    });
}
