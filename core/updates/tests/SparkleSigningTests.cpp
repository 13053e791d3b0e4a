/*
 * Checks how Sparkle keys are created and kept, and how a disk image is signed, either by the
 * sign_update tool or in process with the key file. Signatures are compared with libsodium and
 * checked with the openssl command, so an error shared by our signer and our key code would still
 * show. The Signing fixture gives each test its own home folder, image and tool environment. Tests
 * that need the key file call ensureSparkleKeys or publicKey before sign, and sign collects the
 * engine's progress lines in log.
 */
#include "AwaitTask.h"
#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "updates/Ed25519FileSigner.h"
#include "updates/SparkleEngine.h"
#include "updates/SparkleKeyManager.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

namespace {

// The standard DER prefix of an Ed25519 public key (SubjectPublicKeyInfo), followed by the 32 raw bytes.
const QByteArray kPublicKeyPrefix = QByteArray::fromHex("302a300506032b6570032100");

// Checks the signature with OpenSSL, knowing nothing of our code: a key or message mix-up fails here.
bool verifiedByOpenSSL(const QByteArray &publicKey, const QString &messagePath, const QByteArray &signature)
{
    // The openssl command takes the key and the signature as files, so this folder has to outlive
    // the process.
    QTemporaryDir temp;
    // A raw Ed25519 key has no header of its own. Putting the fixed prefix before the 32 bytes
    // gives a complete DER key that openssl can load.
    writeFile(temp.filePath(QStringLiteral("key.der")), kPublicKeyPrefix + publicKey);
    writeFile(temp.filePath(QStringLiteral("signature")), signature);
    QProcess openssl;
    // The -rawin option passes the message itself rather than a digest, which Ed25519 needs
    // because it does its own hashing over the whole message.
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("pkeyutl"), QStringLiteral("-verify"), QStringLiteral("-pubin"), QStringLiteral("-keyform"),
            QStringLiteral("DER"), QStringLiteral("-inkey"), temp.filePath(QStringLiteral("key.der")),
            QStringLiteral("-rawin"), QStringLiteral("-in"), messagePath, QStringLiteral("-sigfile"),
            temp.filePath(QStringLiteral("signature"))});
    openssl.waitForFinished(kHangGuardMs);
    return openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray randomBytes(qsizetype size)
{
    // The buffer starts uninitialised because the loop overwrites each byte with the low eight
    // bits of a generated number.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->generate() & 0xFF);
    return bytes;
}

// Returns the permission bits together with setuid, setgid and sticky, without the file type. A
// path that cannot be examined gives -1, which matches no real mode, so a missing file fails the
// comparison.
int modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Sets the umask and restores the old one at the end of the scope, even when a failed ASSERT
// leaves the test early. The umask belongs to the whole process, so without the restore it would
// leak into later tests. ::umask returns the previous mask, which is what m_saved keeps.
class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~UmaskScope() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

class Signing : public ::testing::Test
{
protected:
    // Has to stay the first member: keys, engine and image take their paths from it while they are
    // initialised, and members are built in the order of declaration. It is also destroyed last.
    QTemporaryDir home;
    MacToolsEnvironment tools;
    SparkleKeyManager keys {home.path()};
    SparkleEngine engine {ProcessRunner(), home.path()};
    QString image = home.filePath(QStringLiteral("build/Notes.dmg"));
    QStringList log;

    void SetUp() override
    {
        // Several tests expect 70000 as the reported length, so this size and those checks have to
        // change together.
        writeFile(image, randomBytes(70000));
        // Emptied so that a sign_update installed on the machine running the tests cannot be
        // picked up.
        engine.installedSignUpdatePaths.clear();
    }
    // No sign_update anywhere: neither on the search path nor in the usual places.
    void withoutTool()
    {
        tools.setVariable("VELLPORT_TOOL_SEARCH_PATH", "/usr/bin:/bin");
        tools.setVariable("PATH", "/usr/bin:/bin");
    }
    // Waits for the engine to finish and returns its result. Without toolPath the engine looks for
    // the tool itself. The image path is read at the time of the call, so a test can point it
    // elsewhere first. Lines are added to log on each call, so a test that signs twice has to
    // clear it to see only the second run.
    SparkleSignResult sign(
        std::optional<QString> toolPath = {}, const QString &key = QStringLiteral("~/.sparkle/ed25519_priv"))
    {
        return awaitTask(engine.sign(image, key, toolPath, {}, [this](const QString &line) { log.append(line); }));
    }
    // Gives the raw bytes of the public key. It also creates the key file if there is none, which
    // tests use to have a key in place before sign.
    QByteArray publicKey() { return QByteArray::fromBase64(keys.ensureSparkleKeys().publicKey.toLatin1()); }
};

TEST(Ed25519FileSigner, EqualsLibsodiumOverEverySizeAndVerifiesIndependently)
{
    // sodium_init returns 1 when the library is already initialised and a negative number on
    // failure, so 0 and 1 are both accepted.
    ASSERT_GE(sodium_init(), 0);
    QTemporaryDir temp;
    const QByteArray seed = Ed25519FileSigner::generateSeed();
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // Both libraries start from the same seed, so their public keys and signatures can be compared
    // directly.
    crypto_sign_seed_keypair(publicKey, secretKey, reinterpret_cast<const unsigned char *>(seed.constData()));
    EXPECT_EQ(Ed25519FileSigner::publicKey(seed), QByteArray(reinterpret_cast<const char *>(publicKey), 32));

    const qsizetype block = Ed25519FileSigner::blockSize;
    // The sizes sit around the edges of blockSize: nothing, one byte, one short of a block,
    // exactly one, one over, and three blocks with 17 bytes left. A block lost or read twice at an
    // edge would change the signature.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), block - 1, block, block + 1, 3 * block + 17}) {
        const QString path = temp.filePath(QStringLiteral("image-%1").arg(size));
        const QByteArray message = randomBytes(size);
        writeFile(path, message);
        const QByteArray ours = Ed25519FileSigner::signFile(seed, path);
        unsigned char reference[crypto_sign_BYTES];
        crypto_sign_detached(reference, nullptr, reinterpret_cast<const unsigned char *>(message.constData()),
            quint64(message.size()), secretKey);
        EXPECT_EQ(ours, QByteArray(reinterpret_cast<const char *>(reference), crypto_sign_BYTES)) << size;
        // OpenSSL 3.0 cannot read an empty message for a one-shot verification; libsodium covers that size.
        if (size > 0) {
            EXPECT_TRUE(verifiedByOpenSSL(QByteArray(reinterpret_cast<const char *>(publicKey), 32), path, ours))
                << size;
        }
    }
    // A signature over other bytes, or checked against another key, does not verify.
    const QString path = temp.filePath(QStringLiteral("image-1"));
    // image-1 is left over from the loop and holds one random byte. It is signed before the next
    // line overwrites it, so the signature belongs to bytes that are no longer in the file.
    const QByteArray signature = Ed25519FileSigner::signFile(seed, path);
    writeFile(path, "other");
    EXPECT_FALSE(verifiedByOpenSSL(QByteArray(reinterpret_cast<const char *>(publicKey), 32), path, signature));
    EXPECT_THROW(Ed25519FileSigner::signFile(seed, temp.filePath(QStringLiteral("missing"))), VellportError);
    // A seed one byte short of 32 must be refused, not padded.
    EXPECT_THROW(Ed25519FileSigner::signFile(seed.left(31), path), VellportError);
}

TEST_F(Signing, TheKeyFileIsCreatedPrivateOnceAndThenOnlyRead)
{
    // With a umask of 0 the modes below are exactly the ones the code asks for. A stricter umask
    // could produce 0700 and 0600 by itself and hide a missing mode.
    const UmaskScope openUmask(0);
    const SparkleKeyPair first = keys.ensureSparkleKeys();
    // The path is returned in its tilde form, while the file itself is under the fixture's home
    // folder.
    EXPECT_EQ(first.privateKeyPath, QStringLiteral("~/.sparkle/ed25519_priv"));
    // Base64 writes each started group of three bytes as four characters: 32 bytes make 11 groups,
    // hence 44 characters.
    EXPECT_EQ(first.publicKey.size(), 44);
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral(".sparkle"))), 0700);
    const QString keyFile = home.filePath(QStringLiteral(".sparkle/ed25519_priv"));
    EXPECT_EQ(modeOf(keyFile), 0600);
    const QByteArray stored = readFile(keyFile);
    EXPECT_EQ(stored.size(), 44);
    EXPECT_FALSE(stored.endsWith('\n'));
    // The folder is listed with hidden entries, so a temporary file left behind by the write would
    // show up.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral(".sparkle")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("ed25519_priv")});
    // The file holds the private seed as base64, and the published key must be the one derived
    // from that seed.
    EXPECT_EQ(Ed25519FileSigner::publicKey(QByteArray::fromBase64(stored)).toBase64(), first.publicKey.toLatin1());

    EXPECT_EQ(keys.ensureSparkleKeys(), first);
    EXPECT_EQ(readFile(keyFile), stored);

    // A line break after the text, or the public key stored behind the private one, reads as the same key.
    writeFile(keyFile, stored + "\n");
    EXPECT_EQ(keys.ensureSparkleKeys(), first);
    // Here the file holds 64 bytes, the seed first and the public key after it; only the first 32
    // are the seed.
    writeFile(
        keyFile, (QByteArray::fromBase64(stored) + QByteArray::fromBase64(first.publicKey.toLatin1())).toBase64());
    EXPECT_EQ(keys.ensureSparkleKeys(), first);
}

TEST_F(Signing, AnExistingFolderKeepsItsModeAndABrokenKeyIsNeverReplaced)
{
    QDir().mkpath(home.filePath(QStringLiteral(".sparkle")));
    // Owner read, write and search give 7, group read and search give 5, so the folder starts as
    // 0750. It must not be tightened to the 0700 used for a folder the code creates itself.
    QFile::setPermissions(home.filePath(QStringLiteral(".sparkle")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    keys.ensureSparkleKeys();
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral(".sparkle"))), 0750);

    const QString keyFile = home.filePath(QStringLiteral(".sparkle/ed25519_priv"));
    // The first text has characters outside base64, the second is too short, since eight base64
    // characters carry at most six bytes where 32 are needed, and the third is not valid UTF-8.
    for (const QByteArray &broken :
        {QByteArray("not base64 at all!"), QByteArray("c2hvcnQ="), QByteArray("\xff\xfe")}) {
        writeFile(keyFile, broken);
        EXPECT_THROW(keys.ensureSparkleKeys(), VellportError) << broken.toStdString();
        // The broken file must keep its bytes. A fresh key in its place would not match the public
        // key in apps already shipped, and they would refuse updates signed with it.
        EXPECT_EQ(readFile(keyFile), broken);
    }
}

TEST_F(Signing, InProcessSignatureVerifiesAgainstThePublishedKey)
{
    withoutTool();
    // Has to run before sign, because this call creates the key file that the in-process signer
    // reads.
    const QByteArray key = publicKey();
    const SparkleSignResult result = sign();
    EXPECT_EQ(result.length, QStringLiteral("70000"));
    // A signature has 64 bytes, which base64 writes as 22 groups of four characters, so 88.
    EXPECT_EQ(result.signature.size(), 88);
    EXPECT_TRUE(verifiedByOpenSSL(key, image, QByteArray::fromBase64(result.signature.toLatin1())));
    // The log shows the expanded key path and just the first 16 characters of the signature.
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Signing Sparkle update for Notes.dmg..."),
            QStringLiteral("   Using native CryptoKit Ed25519 signer with key at: ")
                + home.filePath(QStringLiteral(".sparkle/ed25519_priv")) + QStringLiteral("..."),
            QStringLiteral("Success: Native CryptoKit signature: ") + result.signature.left(16)
                + QStringLiteral("...")}));
}

TEST_F(Signing, WithoutToolOrKeySigningFailsNamingTheKeyPathAsGiven)
{
    withoutTool();
    for (const QString &key : {QStringLiteral("~/.sparkle/ed25519_priv"), QStringLiteral("~/keys/broken")}) {
        // The first key path names a file that was never created; the second names one that exists
        // but holds no usable key. Both must end in the same error.
        if (key.contains(QLatin1String("broken")))
            writeFile(home.filePath(QStringLiteral("keys/broken")), "!!");
        try {
            sign({}, key);
            ADD_FAILURE() << "signed with " << key.toStdString();
        } catch (const VellportError &error) {
            EXPECT_EQ(error.code(), 404);
            // The message repeats the key path with its tilde as the caller gave it, unlike the
            // log, which shows the expanded path.
            EXPECT_EQ(error.message(),
                QStringLiteral("Could not generate Sparkle signature: sign_update binary and private key at '") + key
                    + QStringLiteral("' not available."));
        }
    }
    // A missing disk image fails before any signing.
    image = home.filePath(QStringLiteral("missing.dmg"));
    EXPECT_THROW(sign(), VellportError);
}

TEST_F(Signing, SignUpdateIsPreferredAndGivesTheSameSignature)
{
    const QByteArray key = publicKey();
    const SparkleSignResult viaTool = sign();
    const QList<MacToolsEnvironment::Call> calls = tools.calls(QStringLiteral("sign_update"));
    ASSERT_EQ(calls.size(), 1);
    // The tool gets the key path already expanded, since no shell is there to resolve the tilde,
    // and the image comes last.
    EXPECT_EQ(calls[0].arguments,
        QStringList({QStringLiteral("--ed-key-file"), home.filePath(QStringLiteral(".sparkle/ed25519_priv")), image}));
    EXPECT_TRUE(verifiedByOpenSSL(key, image, QByteArray::fromBase64(viaTool.signature.toLatin1())));
    EXPECT_EQ(log,
        QStringList({QStringLiteral("Signing Sparkle update for Notes.dmg..."),
            QStringLiteral("   Success: Located Sparkle sign_update tool"),
            QStringLiteral("   Success: Generated Ed25519 signature: ") + viaTool.signature.left(16)
                + QStringLiteral("...")}));

    // Ed25519 is deterministic: the in-process signer must agree byte for byte.
    tools.setFailure(QStringLiteral("sign_update"), QStringLiteral("no-signature"));
    log.clear();
    EXPECT_EQ(sign(), viaTool);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Success: Native CryptoKit signature: ")));

    tools.setFailure(QStringLiteral("sign_update"), QStringLiteral("stderr"));
    // Cleared so that the count below covers only this run. The signature is the same whichever
    // way it was made, so the count is what shows that the tool was tried, and only once.
    tools.clearCalls();
    EXPECT_EQ(sign(), viaTool);
    EXPECT_EQ(tools.calls(QStringLiteral("sign_update")).size(), 1);
}

TEST_F(Signing, WithoutAKeyFileTheToolSignsWithItsOwnKey)
{
    const QByteArray seed = Ed25519FileSigner::generateSeed();
    // The tool takes its own key from this file. No key file is created in the home folder, so the
    // engine calls the tool with the image as its only argument.
    writeFile(tools.stateDirectory() + QStringLiteral("/sparkle-keychain-key"), seed.toBase64());
    const SparkleSignResult result = sign();
    EXPECT_EQ(tools.calls(QStringLiteral("sign_update")).at(0).arguments, QStringList {image});
    EXPECT_TRUE(verifiedByOpenSSL(
        Ed25519FileSigner::publicKey(seed), image, QByteArray::fromBase64(result.signature.toLatin1())));
}

TEST_F(Signing, AnExplicitToolThatIsNotExecutableMeansNoSearch)
{
    // The key file is needed because this signing has to be done in process.
    keys.ensureSparkleKeys();
    writeFile(home.filePath(QStringLiteral("bin/sign_update")), "#!/bin/sh\n");
    const SparkleSignResult result = sign(home.filePath(QStringLiteral("bin/sign_update")));
    // The environment has a working sign_update that a search would have found. No call to it
    // means that an explicit path, even an unusable one, switches the search off.
    EXPECT_TRUE(tools.calls(QStringLiteral("sign_update")).isEmpty());
    // The three lines are the start, the key in use and the success message; no line reports that
    // a tool was located.
    EXPECT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("   Using native CryptoKit Ed25519 signer")));
    EXPECT_EQ(result.length, QStringLiteral("70000"));

    // A tool that fails without printing a signature leaves the signing to the key file.
    tools.setFailure(QStringLiteral("sign_update"), QStringLiteral("crash"));
    EXPECT_EQ(sign(MacToolsEnvironment::toolsDirectory() + QStringLiteral("/sign_update")), result);
}

TEST_F(Signing, TheToolIsSearchedInTheGivenFolderAndInDerivedDataButNeverInOldScripts)
{
    withoutTool();
    // Writes a small script that prints a signature line in the tool's format, sets the owner's
    // execute bit and returns the path for comparison.
    auto executable = [&](const QString &relative) {
        const QString path = home.filePath(relative);
        writeFile(path, "#!/bin/sh\necho 'sparkle:edSignature=\"found\" length=\"1\"'\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    };
    EXPECT_EQ(awaitTask(engine.findSignUpdate()), std::nullopt);
    executable(QStringLiteral(
        "Library/Developer/Xcode/DerivedData/App/SourcePackages/artifacts/sparkle/old_dsa_scripts/sign_update"));
    writeFile(home.filePath(QStringLiteral("Library/Developer/Xcode/DerivedData/App/.hidden/bin/sign_update")));
    // Neither file may be found: one is in old_dsa_scripts, whose tool makes signatures of the
    // older DSA kind, and the other is below a hidden folder.
    EXPECT_EQ(awaitTask(engine.findSignUpdate()), std::nullopt);
    const QString derived = executable(
        QStringLiteral("Library/Developer/Xcode/DerivedData/App/SourcePackages/artifacts/sparkle/bin/sign_update"));
    EXPECT_EQ(awaitTask(engine.findSignUpdate()), derived);
    const QString project = executable(QStringLiteral("Projects/Notes/tools/sign_update"));
    // The given project folder comes before DerivedData, where the earlier match still exists.
    EXPECT_EQ(awaitTask(engine.findSignUpdate(home.filePath(QStringLiteral("Projects/Notes")))), project);
    engine.installedSignUpdatePaths = {home.filePath(QStringLiteral("nowhere/sign_update")), derived};
    // Installed paths come before the project folder, and the first entry is passed over because
    // no such file exists.
    EXPECT_EQ(awaitTask(engine.findSignUpdate(home.filePath(QStringLiteral("Projects/Notes")))), derived);
    // No key file exists here, so the result can only come from the script's printed line.
    EXPECT_EQ(sign().signature, QStringLiteral("found"));
}

} // namespace
