// The profile file's own reader and writer against QJsonDocument: the writer must give the very bytes the
// document's compact form gives for the records' QJsonObjects, and the reader must read every text exactly as
// reading it through a QJsonDocument does, the same records or the same error.

#include "ProfileTestSupport.h"
#include "profiles/JsonDecoding.h"
#include "profiles/ProfileFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <optional>
#include <variant>

namespace {

// Random texts with what the writer must escape or encode with care: quotes, backslashes, control characters,
// a byte-order mark at the front or inside, accents, pairs of surrogates and lone ones.
QString randomText(QRandomGenerator &random)
{
    // The halves of a surrogate pair are separate pieces: drawn one after the other, 0xD83D and
    // 0xDE00 make a valid pair by chance, otherwise each stays a lone one.
    static const char16_t pieces[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', u'\n', u'\t', u'\r', u'\b', u'\f',
        u'\x01', u'\x1f', u'\x7f', u'\u00e9', u'\u20ac', u'\ufeff', u'\ufffe', char16_t(0xD83D), char16_t(0xDE00),
        char16_t(0xD800), char16_t(0xDC00), u'\u4e2d', u'<', u'&'};
    QString text;
    // The upper bound is exclusive, so a text has 0 to 23 pieces; the empty text is among them.
    const int length = random.bounded(0, 24);
    for (int i = 0; i < length; ++i) {
        if (random.bounded(4) == 0) {
            text += QStringLiteral("😀");
        } else {
            text += QChar(pieces[random.bounded(int(std::size(pieces)))]);
        }
    }
    return text;
}

// Each case aims at a form that number writing can get wrong: whole numbers, long fractions, small
// negatives, whole numbers too large for exact steps of one, negative zero, and extreme exponents.
double randomNumber(QRandomGenerator &random)
{
    switch (random.bounded(7)) {
    case 0:
        return double(random.bounded(1000000));
    case 1:
        return random.generateDouble() * 1e9;
    case 2:
        return -random.generateDouble() * 1e-6;
    case 3:
        // Whole numbers from 1e16 to 9.9e17, still within the range of a qint64.
        return 1e16 * random.bounded(1, 100);
    case 4:
        // The base is 2^53, above which doubles lie 2 apart. Adding an even number from 2 to 98
        // therefore lands exactly on a neighbouring double, where a lost digit would show.
        return 9007199254740992.0 + 2 * random.bounded(1, 50);
    case 5:
        // Equal to 0 under ==, so only a comparison of the written bytes can tell whether the sign
        // survived.
        return -0.0;
    default:
        // A fraction below 1 scaled by 2^-1000 to 2^999: very small and very large values, but
        // never infinity.
        return std::ldexp(random.generateDouble(), random.bounded(-1000, 1000));
    }
}

// The value is computed before the coin is tossed, so its random draws are used up even when the
// result is absent.
template<typename T> std::optional<T> sometimes(QRandomGenerator &random, T value)
{
    return random.bounded(2) ? std::optional<T>(value) : std::nullopt;
}

ReleaseManifest randomRelease(QRandomGenerator &random)
{
    ReleaseManifest release;
    release.appName = randomText(random);
    release.version = randomText(random);
    release.buildNumber = randomText(random);
    release.releaseDate = randomNumber(random);
    // arg() fills only the lowest-numbered marker: %1 takes the number, while %20 counts as marker
    // 20 and stays as the escaped space.
    release.dmgURL = sometimes(random, QUrl(QStringLiteral("https://example.com/a%20b/%1.dmg").arg(random.bounded(99))));
    // The shift of 1 to 62 bits spreads sizes over all magnitudes: a shift of 62 leaves 0 to 3, a
    // shift of 1 at most 2^63 - 1. The value thus fits a qint64 and can be negated without
    // overflow.
    release.dmgFileSize = qint64(random.generate64() >> random.bounded(1, 63)) * (random.bounded(2) ? 1 : -1);
    release.sha256Checksum = randomText(random);
    release.sparkleSignature = sometimes(random, randomText(random));
    release.releaseNotes = randomText(random) + QStringLiteral("\n## Notes\n- one\n- two\n") + randomText(random);
    release.notesURL = sometimes(random, QUrl(QStringLiteral("https://example.com/notes.md")));
    if (random.bounded(2)) {
        WebsitePublication publication;
        // The cast covers the three states by number, 0 to 2; another enumerator would need a
        // higher bound to be drawn.
        publication.state = WebsitePublicationState(random.bounded(3));
        publication.feedURL = QUrl(QStringLiteral("https://example.com/appcast.xml"));
        // Holds a percent-encoded é, so the test also covers the form in which such a URL is
        // written.
        publication.downloadURL = QUrl(QStringLiteral("https://example.com/%C3%A9.dmg"));
        publication.expectedSignature = randomText(random);
        publication.expectedSize = qint64(random.generate64() >> 2);
        publication.pushedAt = randomNumber(random);
        publication.lastCheckedAt = sometimes(random, randomNumber(random));
        release.websitePublication = publication;
    }
    release.monitoringReleaseID = sometimes(random, randomText(random));
    release.wasNotarized = sometimes(random, bool(random.bounded(2)));
    release.githubPublicationSucceeded = sometimes(random, bool(random.bounded(2)));
    release.githubReleaseAlreadyExisted = sometimes(random, bool(random.bounded(2)));
    release.recordedBeforePush = sometimes(random, bool(random.bounded(2)));
    return release;
}

ProjectProfile randomProfile(QRandomGenerator &random)
{
    ProjectProfile profile = makeProfile(randomText(random));
    profile.name = randomText(random);
    profile.outputDirectory = randomText(random);
    profile.sourceProjectPath = sometimes(random, randomText(random));
    profile.selectedScheme = sometimes(random, randomText(random));
    // In one case of three the releases stay as makeProfile() left them; otherwise they are set to
    // a list of 0 to 3, which may be empty.
    if (random.bounded(3)) {
        QList<ReleaseManifest> releases;
        for (int i = random.bounded(4); i > 0; --i)
            releases.append(randomRelease(random));
        profile.setReleases(releases);
    }
    profile.dmgDesign.windowWidth = randomNumber(random);
    profile.dmgDesign.appIconPosition = QPointF(randomNumber(random), randomNumber(random));
    profile.dmgDesign.backgroundPath = sometimes(random, randomText(random));
    profile.dmgDesign.backgroundColorHex = sometimes(random, randomText(random));
    profile.dmgDesign.backgroundType = sometimes(random, DMGBackgroundType(random.bounded(3)));
    profile.dmgDesign.volumeName = randomText(random);
    profile.notarization.enabled = random.bounded(2);
    profile.notarization.signingIdentity = randomText(random);
    profile.sparkle.appcastPath = randomText(random);
    profile.githubRelease.repoOwnerAndName = randomText(random);
    profile.webDeploy.websiteRepoRemoteURL = sometimes(random, randomText(random));
    profile.webDeploy.deployHookURL = sometimes(random, randomText(random));
    // Differs from the default provider, and its stored text "github_pages" differs from its
    // enumerator's name, so a reader that fell back to the default would be noticed.
    profile.webDeploy.provider = WebHostingProvider::githubPages;
    profile.customPostScript = sometimes(random, randomText(random));
    profile.hasCompletedInitialSetup = random.bounded(2);
    if (random.bounded(2)) {
        // Braced initialisers are evaluated from left to right, so the draws keep the same order
        // with every compiler and a seed gives the same record.
        profile.unfinishedGitHubRelease
            = UnfinishedGitHubRelease {randomText(random), randomText(random), GitHubReleaseHolding(random.bounded(7)),
                sometimes(random, UnfinishedGitHubRelease::RunEnd(random.bounded(2)))};
    }
    return profile;
}

// The reference for the writer: it builds a QJsonObject for each profile and lets Qt print the
// array, without using encodeProfileFile().
QByteArray documentBytes(const QList<ProjectProfile> &profiles)
{
    QJsonArray array;
    for (const ProjectProfile &profile : profiles)
        array.append(profile.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// What reading gives: the records, or the error's kind, path and message.
using Outcome = std::variant<QList<ProjectProfile>, QString>;

// Turns a thrown decoding error into a value, so that two readers can be compared whether they
// succeed or fail. Only JsonDecodingError is caught; another exception passes through and fails
// the test.
template<typename Read> Outcome outcomeOf(Read read)
{
    try {
        return read();
    } catch (const JsonDecodingError &error) {
        // Kind, path and message go into one text, so readers that refuse a file at different
        // places, or for different reasons, do not count as equal.
        return QStringLiteral("%1 %2: %3").arg(int(error.kind())).arg(error.codingPath(), error.message());
    }
}

// Reads the bytes with both readers and takes the document reader's outcome as the right one. If
// that is an error, the other must give the same error; if it is records, the other must give
// equal records that also write the same bytes.
void expectSameReading(const QByteArray &bytes)
{
    const Outcome fast = outcomeOf([&] { return decodeProfileFile(bytes); });
    const Outcome document = outcomeOf([&] { return decodeProfileDocument(bytes); });
    if (const auto *error = std::get_if<QString>(&document)) {
        // A failed ASSERT leaves only this helper, not the test that called it, so a loop over
        // many texts goes on. It also keeps the std::get below from throwing on the wrong
        // alternative. The first 300 bytes identify the input without printing a large file.
        ASSERT_TRUE(std::holds_alternative<QString>(fast)) << bytes.left(300).toStdString();
        EXPECT_EQ(std::get<QString>(fast), *error) << bytes.left(300).toStdString();
        return;
    }
    // The streamed message is evaluated only when the assertion fails, and then `fast` does hold
    // an error text, so std::get is valid there.
    ASSERT_TRUE(std::holds_alternative<QList<ProjectProfile>>(fast))
        << bytes.left(300).toStdString() << " -> " << std::get<QString>(fast).toStdString();
    const auto &read = std::get<QList<ProjectProfile>>(fast);
    EXPECT_EQ(read, std::get<QList<ProjectProfile>>(document)) << bytes.left(300).toStdString();
    // Equal records may still differ in what == forgives (a negative zero): their bytes may not.
    EXPECT_EQ(encodeProfileFile(read), encodeProfileFile(std::get<QList<ProjectProfile>>(document)));
}

// A small valid file to edit.
QByteArray sampleFile()
{
    // The tests below search the written file for exact pieces such as "dmgFileSize":123, so
    // changing a value here means changing the edits that look for it. Fields not set here come
    // from makeProfile() and the records' defaults.
    ProjectProfile profile = makeProfile(QStringLiteral("Notes"));
    ReleaseManifest release;
    release.appName = QStringLiteral("Notes");
    release.version = QStringLiteral("1.2");
    release.buildNumber = QStringLiteral("12");
    // The half is exact in binary, so the number is written with just these digits and the edits
    // can find it.
    release.releaseDate = 720000000.5;
    release.dmgFileSize = 123;
    // The é takes two bytes in UTF-8, so a random one-byte edit can split a character.
    release.releaseNotes = QStringLiteral("## Notes\n- caf\u00e9");
    release.dmgURL = QUrl(QStringLiteral("https://example.com/Notes.dmg"));
    WebsitePublication publication;
    publication.feedURL = QUrl(QStringLiteral("https://example.com/appcast.xml"));
    publication.downloadURL = *release.dmgURL;
    publication.expectedSize = 123;
    release.websitePublication = publication;
    profile.setReleases({release});
    // Two profiles, so the file also has a boundary between array elements for edits to hit.
    return encodeProfileFile({profile, makeProfile(QStringLiteral("Photos"))});
}

// Inserts (kind 0), removes (1) or replaces (2) one byte at a random place, the new byte one that JSON text
// gives meaning to; without a kind, a random one.
void editOneByte(QByteArray &bytes, QRandomGenerator &random, std::optional<int> kind = std::nullopt)
{
    // Holds JSON punctuation, pieces of numbers and literals, a control character, both bytes of
    // é, and 0xEF, which begins a three-byte character and is broken UTF-8 on its own.
    static const char inserted[] = "\" \\{}[],:0-.e+Eu\x01\xC3\xA9\xEFnull";
    // The position runs from 0 to size - 1, so `bytes` must not be empty, and an insertion goes
    // before an existing byte, never after the last one.
    const qsizetype at = random.bounded(int(bytes.size()));
    // The - 1 leaves out the terminating zero of the literal. The byte is drawn for a removal too,
    // where it goes unused.
    const char byte = inserted[random.bounded(int(sizeof(inserted) - 1))];
    switch (kind ? *kind : random.bounded(3)) {
    case 0:
        bytes.insert(at, byte);
        break;
    case 1:
        bytes.remove(at, 1);
        break;
    default:
        bytes[at] = byte;
        break;
    }
}

} // namespace

// Each seed rebuilds its profiles from nothing, so the seed printed on failure is enough to repeat
// the case.
TEST(ProfileFileCodec, WritesTheBytesOfTheJsonDocumentAndReadsThemBack)
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        QList<ProjectProfile> profiles;
        // Draws 0 to 3 profiles, so the empty list is covered as well.
        for (int i = random.bounded(4); i > 0; --i)
            profiles.append(randomProfile(random));
        const QByteArray bytes = encodeProfileFile(profiles);
        // Checked before reading: if the bytes already differ from the document's, the test stops
        // at this seed rather than reading them back.
        ASSERT_EQ(bytes, documentBytes(profiles)) << "seed " << seed;
        expectSameReading(bytes);
    }
}

// Compares written bytes, not records: after the replacement below, the bytes stand for slightly
// different texts than the random profiles hold. What must hold is that reading and writing them
// again changes nothing.
TEST(ProfileFileCodec, RecordsWithoutALeadingByteOrderMarkReadBackEqual)
{
    for (quint32 seed = 1; seed <= 100; ++seed) {
        QRandomGenerator random(seed);
        QList<ProjectProfile> profiles {randomProfile(random), randomProfile(random)};
        // Both readers drop a byte-order mark at the front of a string, as QString::fromUtf8 does.
        const QByteArray bytes = encodeProfileFile(profiles).replace("\"\xEF\xBB\xBF", "\"x");
        const QList<ProjectProfile> read = decodeProfileFile(bytes);
        // Had a leading mark stayed in, the reader would drop it and the bytes written here would
        // come out shorter than those read.
        EXPECT_EQ(encodeProfileFile(read), bytes) << "seed " << seed;
    }
}

// No expected result is spelled out for a text: the document reader decides, so a text only has to
// be unusual, not classed as valid or invalid.
TEST(ProfileFileCodec, ReadsUnusualTextsAsTheDocumentReaderDoes)
{
    const QByteArray sample = sampleFile();
    // Replaces every occurrence, so the edit of "," puts spaces around all commas in the file,
    // those inside texts included. The check that `from` occurs guards against an edit that
    // silently does nothing once the written form changes. The result leaves as a copy, since the
    // lambda's return type is a value.
    const auto edited = [&](const char *from, const char *to) {
        QByteArray bytes = sample;
        EXPECT_TRUE(bytes.contains(from)) << from;
        return bytes.replace(from, to);
    };
    // Whole-file forms come first, then strings, numbers and wrong types. Among the strings, C0 80
    // is an overlong zero, ED A0 80 an encoded surrogate, and F4 90 80 80 lies just past U+10FFFF.
    // Among the numbers, 9223372036854775807 is the largest qint64 and the next is one too many;
    // 9007199254740993 is 2^53 + 1, which no double holds; 1e999 is too large for a double and
    // 1e-400 too small.
    const QList<QByteArray> texts {
        sample,
        "[]",
        " \t\r\n[ ] \n",
        "",
        "   ",
        "[",
        "[{}",
        "{}",
        "[1]",
        "[null]",
        "[[]]",
        "\xEF\xBB\xBF" + sample,
        sample + " x",
        sample + "\n",
        " \n" + sample,
        sample.left(sample.size() / 2),
        edited(",", " , "),
        edited(":", " :\n "),
        edited("{\"appName\":\"Notes\"", "{\"unknown\":{\"a\":[1,2,{\"b\":null}],\"c\":\"\\u00e9\"},\"appName\":\"Notes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"Notes\",\"appName\":\"Other\""),
        edited("\"appName\":\"Notes\"", "\"appName\":null"),
        edited("\"appName\":\"Notes\"", "\"appName\":12"),
        edited("\"appName\":\"Notes\"", "\"app\\u004eame\":\"Notes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"N\\u006ftes \\/ \\\" \\\\ \\b\\f\\n\\r\\t \\u0000\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"\\ud83d\\ude00\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"\\ud800\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"\\x\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"\xEF\xBB\xBFNotes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"\xEF\xBB\xBF\\nNotes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"No\x01tes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"No\xC0\x80tes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"No\xED\xA0\x80tes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"No\xF4\x90\x80\x80tes\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"No\xEF\xBF\xBEtes \xF0\x9F\x98\x80\""),
        edited("\"appName\":\"Notes\"", "\"appName\":\"Not"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":123.0"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":1.5"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":1e3"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":-0"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":9223372036854775807"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":9223372036854775808"),
        edited("\"dmgFileSize\":123", "\"dmgFileSize\":\"123\""),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":-0"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":-0.0"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":7.2e8"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":7.2E+8"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":1."),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":.5"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":01"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":1e999"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":1e-400"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":123456789012345678901234567890"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":9007199254740993"),
        edited("\"releaseDate\":720000000.5", "\"releaseDate\":true"),
        edited("\"hideExtension\":true", "\"hideExtension\":tru"),
        edited("\"hideExtension\":true", "\"hideExtension\":\"true\""),
        edited("\"state\":\"pending\"", "\"state\":\"unknown\""),
        edited("\"dmgURL\":\"https://example.com/Notes.dmg\"", "\"dmgURL\":\"\""),
        edited("\"dmgURL\":\"https://example.com/Notes.dmg\"", "\"dmgURL\":null"),
        edited("\"dmgURL\":\"https://example.com/Notes.dmg\"", "\"dmgURL\":\"http://[::1\""),
        edited("\"appIconPosition\":[150,260]", "\"appIconPosition\":[150]"),
        edited("\"appIconPosition\":[150,260]", "\"appIconPosition\":[150,260,\"x\"]"),
        edited("\"appIconPosition\":[150,260]", "\"appIconPosition\":{}"),
        edited("\"provider\":\"cloudflare\"", "\"provider\":\"nowhere\""),
        edited("\"recentReleases\":[", "\"recentReleases\":[1,"),
        edited("\"recentReleases\":[", "\"recentReleases\":null,\"x\":["),
        edited("\"hasCompletedInitialSetup\":false", "\"hasCompletedInitialSetup\":null"),
        QByteArray("[") + QByteArray(200, '[') + QByteArray(200, ']') + "]",
    };
    for (const QByteArray &text : texts)
        expectSameReading(text);
}

// The edits are random but the seed is fixed, so each run tries the same 3000 files.
TEST(ProfileFileCodec, AnyEditOfAFileReadsAsTheDocumentReaderReadsIt)
{
    const QByteArray sample = sampleFile();
    QRandomGenerator random(23);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = sample;
        // Makes one to three edits, each on the result of the one before, so a later edit can undo
        // an earlier one or add to the damage.
        for (int edits = random.bounded(1, 4); edits > 0; --edits)
            editOneByte(bytes, random);
        expectSameReading(bytes);
    }
}

// A file of many profiles is read in parts at once: split between profiles, whatever their texts hold (escaped
// quotes and backslashes, brackets), it reads as the document reader reads it, and so does any edit of it.
TEST(ProfileFileCodec, ALargeFileReadInPartsReadsAsTheDocumentReaderReadsIt)
{
    QRandomGenerator random(41);
    QList<ProjectProfile> profiles;
    QByteArray large;
    // Grows the list by 100 profiles at a time until the file reaches 1.5 MiB (1572864 bytes). The
    // size is what makes the reader split the file, so a much smaller limit could leave that path
    // untested.
    while (large.size() < 3 * 1024 * 1024 / 2) {
        for (int i = 0; i < 100; ++i)
            profiles.append(randomProfile(random));
        large = encodeProfileFile(profiles);
    }
    expectSameReading(large);
    // The white space shifts every position and keeps the opening bracket from being the first
    // byte, so the split cannot count on fixed offsets.
    expectSameReading(" \n" + large + "\n ");
    for (int round = 0; round < 24; ++round) {
        QByteArray bytes = large;
        // The kind goes round in turn, so the 24 rounds make eight insertions, eight removals and
        // eight replacements; with so few rounds, a random kind could leave one rare.
        editOneByte(bytes, random, round % 3);
        expectSameReading(bytes);
    }
}
