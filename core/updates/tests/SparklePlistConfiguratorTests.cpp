/*
 * Checks that SparklePlistConfigurator puts the feed address and the public key into an app's
 * property list, leaves the other entries and the file format alone, and reports failures in a
 * fixed two-line form. Some tests work on real files in a temporary folder; the last passes in a
 * MemoryPlistFiles store to show that both reading and writing go through PlistFileAccess.
 * failureOf turns a thrown error into its message so that the tests can compare text.
 */
#include "QtPrinters.h"
#include "TestFiles.h"
#include "foundation/VellportError.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"
#include "updates/SparklePlistConfigurator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFeed = QStringLiteral("https://notes.example.org/downloads/appcast.xml");
const QString kKey = QStringLiteral("Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyMTI=");
// The first line of a failure message, with %1 replaced by the path. The reason follows after a
// line break, so the tests check the two lines separately.
const QString kFirstLine = QStringLiteral(
    "Could not update Sparkle settings in '%1'. Check that the plist is valid and writable, then retry.");

// The starting dictionary covers three cases: SUFeedURL exists and must be overwritten,
// SUEnableAutomaticChecks holds the text NO and must change both type and value, and SUPublicEDKey
// is absent and must be added. The two remaining keys must come through unchanged.
PlistDictionary appPlist()
{
    PlistDictionary dictionary;
    dictionary.insert(QStringLiteral("CFBundleName"), PlistValue(QStringLiteral("Notes")));
    dictionary.insert(QStringLiteral("SUFeedURL"), PlistValue(QStringLiteral("https://old.example.org/appcast.xml")));
    dictionary.insert(QStringLiteral("SUEnableAutomaticChecks"), PlistValue(QStringLiteral("NO")));
    dictionary.insert(QStringLiteral("LSMinimumSystemVersion"), PlistValue(QStringLiteral("14.0")));
    return dictionary;
}

// An in-memory store that can refuse to write.
class MemoryPlistFiles : public PlistFileAccess
{
public:
    // Mutable because the interface declares writeData as const, yet a write has to change the
    // stored files.
    mutable QHash<QString, QByteArray> files;
    bool refuseWrites = false;

    QByteArray readData(const QString &path) const override
    {
        if (!files.contains(path))
            throw makeVellportError(QStringLiteral("The file does not exist."));
        return files.value(path);
    }
    void writeData(const QByteArray &bytes, const QString &path) const override
    {
        // The refusal comes before the insert, so a failed write leaves the earlier bytes in
        // place.
        if (refuseWrites)
            throw makeVellportError(QStringLiteral("The volume is read-only."));
        files.insert(path, bytes);
    }
};

// Runs apply and returns the message of the VellportError it throws, after checking domain and
// code. If apply succeeds, the result is a null string, which fails the callers' comparisons; an
// exception of another type passes through and fails the test.
QString failureOf(const SparklePlistConfigurator &configurator, const QString &path)
{
    try {
        configurator.apply(path, kFeed, kKey);
    } catch (const VellportError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport"));
        EXPECT_EQ(error.code(), 400);
        return error.message();
    }
    return {};
}

} // namespace

TEST(SparklePlistConfigurator, TheKeysAreSetAndTheFormatAndOtherKeysKept)
{
    QTemporaryDir temp;
    for (const bool binary : {false, true}) {
        const QString path = temp.filePath(binary ? QStringLiteral("binary.plist") : QStringLiteral("xml.plist"));
        const PlistWriteResult written
            = binary ? PlistWriter::toBinary(PlistValue(appPlist())) : PlistWriter::toXml(PlistValue(appPlist()));
        writeFile(path, written.bytes);
        SparklePlistConfigurator().apply(path, kFeed, kKey);

        const PlistReadResult read = PlistReader::readFile(path);
        ASSERT_TRUE(read.ok());
        // The format is read back from the file, so a binary list that was rewritten as XML would
        // be caught here.
        EXPECT_EQ(read.format, binary ? PlistFormat::Binary : PlistFormat::Xml);
        const PlistDictionary &result = read.value.dictionary();
        // The comparison includes the order: keys that already existed keep their places and the
        // new SUPublicEDKey goes to the end.
        EXPECT_EQ(result.keys(),
            QStringList(
                {QStringLiteral("CFBundleName"), QStringLiteral("SUFeedURL"), QStringLiteral("SUEnableAutomaticChecks"),
                    QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("SUPublicEDKey")}));
        EXPECT_EQ(result.value(QStringLiteral("SUFeedURL")), PlistValue(kFeed));
        EXPECT_EQ(result.value(QStringLiteral("SUPublicEDKey")), PlistValue(kKey));
        // The value must now be a real boolean, not the text NO it started as.
        EXPECT_EQ(result.value(QStringLiteral("SUEnableAutomaticChecks")), PlistValue(true));
        EXPECT_EQ(result.value(QStringLiteral("LSMinimumSystemVersion")), PlistValue(QStringLiteral("14.0")));
    }
}

TEST(SparklePlistConfigurator, FailuresNameTheFileAndLeaveItAsItWas)
{
    QTemporaryDir temp;
    const QString missing = temp.filePath(QStringLiteral("Missing.plist"));
    // Only the start is compared, because the reason after the line break depends on the file
    // system.
    EXPECT_TRUE(failureOf(SparklePlistConfigurator(), missing).startsWith(kFirstLine.arg(missing) + QLatin1Char('\n')));
    // A failed apply must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(missing));

    const struct
    {
        const char *name;
        QByteArray content;
        const char *reason; // empty: any reason
    } cases[] = {
        {"array.plist", PlistWriter::toXml(PlistValue(PlistArray {PlistValue(1)})).bytes,
            "The plist must contain a dictionary."},
        {"garbage.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key>", ""},
        {"openstep.plist", "{ CFBundleName = Notes; }", ""},
    };
    // The array is a valid property list of the wrong type, the second case breaks off in the
    // middle of the XML, and the third is the old brace syntax, which is refused as well. Only the
    // first has a reason with fixed wording.
    for (const auto &c : cases) {
        const QString path = temp.filePath(QLatin1String(c.name));
        writeFile(path, c.content);
        const QString message = failureOf(SparklePlistConfigurator(), path);
        const QStringList lines = message.split(QLatin1Char('\n'));
        // Stops the test here on a message of another shape, since lines[1] is read below.
        ASSERT_EQ(lines.size(), 2) << c.name;
        EXPECT_EQ(lines[0], kFirstLine.arg(path)) << c.name;
        if (*c.reason) {
            EXPECT_EQ(lines[1], QString::fromUtf8(c.reason)) << c.name;
        }
        EXPECT_FALSE(lines[1].isEmpty()) << c.name;
        EXPECT_EQ(readFile(path), c.content) << c.name;
    }
}

TEST(SparklePlistConfigurator, FileAccessGoesThroughTheGivenStore)
{
    // The store is shared with the configurator, so the test can look into it after apply and
    // switch on refuseWrites later without building a new configurator.
    auto files = std::make_shared<MemoryPlistFiles>();
    files->files.insert(QStringLiteral("/App/Info.plist"), PlistWriter::toXml(PlistValue(appPlist())).bytes);
    const SparklePlistConfigurator configurator(files);
    configurator.apply(QStringLiteral("/App/Info.plist"), kFeed, kKey);
    EXPECT_TRUE(PlistReader::read(files->files.value(QStringLiteral("/App/Info.plist")))
                    .value.dictionary()
                    .contains(QStringLiteral("SUPublicEDKey")));

    files->refuseWrites = true;
    const QByteArray before = files->files.value(QStringLiteral("/App/Info.plist"));
    // The whole message can be compared here because the reason is the text that the store itself
    // throws.
    EXPECT_EQ(failureOf(configurator, QStringLiteral("/App/Info.plist")),
        kFirstLine.arg(QStringLiteral("/App/Info.plist")) + QStringLiteral("\nThe volume is read-only."));
    EXPECT_EQ(files->files.value(QStringLiteral("/App/Info.plist")), before);
}
