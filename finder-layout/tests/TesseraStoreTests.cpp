/*
 * Runs whole stores through bytes and files and checks the records, messages and errors that come
 * out. Random stores avoid duplicate keys, because writing refuses them, and are compared with a
 * sorted copy, because writing orders the records. Fixed sample files are read from the test data
 * folder, and a disabled test at the end produces them. The diagnostic handler is process-wide, so
 * a test that installs one has to remove it before the variables it captures go out of scope.
 */
#include "TesseraTestSupport.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <random>

namespace {

using Record = Tessera::Record;
using Value = Tessera::Value;
using Plist = Tessera::PlistValue;

// A file that cannot be opened gives empty bytes, which FixturesReadAndWriteBackUnchanged asserts
// against.
QByteArray fixture(const QString &name)
{
    QFile file(TestPaths::source(QStringLiteral("finder-layout/tests/data")) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// All methods draw from one seeded generator, so adding or moving a draw changes the later values
// for the same seed.
class RandomStore
{
public:
    explicit RandomStore(unsigned seed)
        : m_random(seed)
    {
    }

    // Draws until there are count records with distinct keys, and tries again on a clash. The key
    // uses the canonical name, since writing treats composed and decomposed accents as the same
    // name and refuses the second record.
    QList<Record> records(int count)
    {
        QList<Record> result;
        QSet<std::pair<QString, std::uint32_t>> keys;
        while (result.size() < count) {
            Record record(name(), type(), value());
            const std::pair<QString, std::uint32_t> key {tesseraCanonicalFilename(record.filename),
                                                         record.type.fourCC().rawValue};
            if (keys.contains(key))
                continue;
            keys.insert(key);
            result.append(record);
        }
        return result;
    }

private:
    // The result can be n itself, so callers pass size - 1 to pick an index and 1 for a yes or no.
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(m_random); }
    std::uint64_t bits() { return std::uniform_int_distribution<std::uint64_t>()(m_random); }

    QString name()
    {
        static const QStringList pieces {".", "a", "A", "b", "Applications", "caf\u00e9", "cafe\u0301", "\U0001F600",
                                         "App.app", "z", " ", "_", "10", "2", ".background"};
        QString text;
        // The loop below includes parts itself, so a name has one to four pieces and is not empty.
        const int parts = upTo(3);
        for (int i = 0; i <= parts; ++i)
            text += pieces[upTo(int(pieces.size()) - 1)];
        return text;
    }

    RecordType type()
    {
        static const QList<RecordType> types {RecordType::iconLocation, RecordType::browserWindowSettings,
                                              RecordType::iconViewProperties, RecordType::viewStyle,
                                              RecordType::finderWindowInfo, RecordType::spotlightComment,
                                              RecordType::modificationDate, RecordType::logicalSize};
        // About one record in six gets a random code. Setting the lowest bit keeps it from being
        // zero, which the reader rejects as an invalid record type.
        if (upTo(5) == 0)
            return RecordType::fromFourCC(FourCC(std::uint32_t(bits()) | 1));
        return types[upTo(int(types.size()) - 1)];
    }

    QByteArray bytes(int maximum)
    {
        QByteArray result(upTo(maximum), '\0');
        for (char &c : result)
            c = char(bits());
        return result;
    }

    Value value()
    {
        switch (upTo(10)) {
        case 0:
            return Value::boolean(upTo(1));
        case 1:
            return Value::uint32(std::uint32_t(bits()));
        case 2:
            return Value::uint16(std::uint16_t(bits()));
        case 3:
            return Value::uint64(bits());
        case 4:
            // Raw values below 2^52 survive the conversion to seconds and back exactly.
            return Value::timestamp(double(bits() >> 12) / 65536.0 - 2082844800.0);
        case 5:
            return Value::fourCC(FourCC(std::uint32_t(bits())));
        case 6:
            return Value::string(name() + name());
        case 7:
            // Sizes up to 1800 bytes make deep trees with few records; never a "bplist" prefix by chance.
            return Value::data(QByteArray("\x01", 1) + bytes(upTo(3) == 0 ? 1800 : 40));
        case 8:
            return Value::bookmark(bytes(60));
        case 9:
            // Shifting by 11 leaves 53 bits, as many as a double holds exactly, and the dates come
            // in eighths of a second, so both survive the round trip unchanged.
            return Value::propertyList(Plist::dictionary({{"iconSize", Plist::int_(qint64(bits()))},
                                                          {"gridSpacing", Plist::double_(double(bits() >> 11))},
                                                          {"arrangeBy", Plist::string(name())},
                                                          {"flags", Plist::array({Plist::bool_(upTo(1)), Plist::data(bytes(8))})},
                                                          {"when", Plist::date(double(upTo(1000000)) / 8)}}));
        default:
            return Value::null();
        }
    }

    std::mt19937 m_random;
};

// Gives the order in which a store should come back. The sort is stable because names such as a
// and A compare the same and must keep their list order.
QList<Record> sortedCopy(QList<Record> records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return Tessera::compareRecords(a, b) < 0; });
    return records;
}

} // namespace

TEST(TesseraStoreTest, RandomStoresRoundTripByteForByte)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        RandomStore random(seed);
        const Tessera store(random.records(int(seed * 7 % 150)));
        const QByteArray bytes = store.data();
        // Has to exist before the parse to catch its messages; bytes from the store's own writer
        // must cause none.
        DiagnosticRecorder diagnostics;
        const Tessera back = Tessera::fromData(bytes);
        EXPECT_TRUE(diagnostics.messages.isEmpty()) << diagnostics.messages.join(", ").toStdString();
        EXPECT_EQ(back.records, sortedCopy(store.records));
        EXPECT_EQ(back.data(), bytes);
    }
}

TEST(TesseraStoreTest, RecordsAreWrittenInRecordOrder)
{
    const Tessera store({Record("b", RecordType::iconLocation, Value::null()),
                         Record("A", RecordType::iconLocation, Value::null()),
                         Record("c", RecordType::iconLocation, Value::null())});
    const Tessera back = Tessera::fromData(store.data());
    QStringList names;
    for (const Record &record : back.records)
        names.append(record.filename);
    EXPECT_EQ(names, (QStringList {"A", "b", "c"}));
    // Writing sorts the output only; the store keeps the order it was given.
    EXPECT_EQ(store.records.first().filename, QStringLiteral("b"));
}

TEST(TesseraStoreTest, SortIsStableForNamesThatCompareTheSame)
{
    // The first two differ only in case and so tie on name and type; list order keeps value 1
    // ahead of 2. The third ties on name, but its type code sorts later.
    const QList<Record> records {Record("app", RecordType::iconLocation, Value::uint32(1)),
                                 Record("APP", RecordType::iconLocation, Value::uint32(2)),
                                 Record("APP", RecordType::iconViewProperties, Value::uint32(3))};
    const Tessera back = Tessera::fromData(Tessera(records).data());
    ASSERT_EQ(back.records.size(), 3);
    EXPECT_EQ(back.records[0].value, Value::uint32(1));
    EXPECT_EQ(back.records[1].value, Value::uint32(2));
    EXPECT_EQ(back.records[2].value, Value::uint32(3));
}

TEST(TesseraStoreTest, DuplicateKeysCannotBeWritten)
{
    // The key is the canonical name plus the type code. Neither another value nor a custom type
    // with the same code makes a record distinct.
    EXPECT_EQ(tesseraErrorText([] {
                  Tessera({Record("a", RecordType::iconLocation, Value::null()),
                           Record("a", RecordType::custom(FourCC("Iloc")), Value::uint32(1))})
                      .data();
              }),
              QStringLiteral("Write failed: Duplicate record key"));
    EXPECT_EQ(tesseraErrorText([] {
                  Tessera({Record(QStringLiteral("caf\u00e9"), RecordType::iconLocation, Value::null()),
                           Record(QStringLiteral("cafe\u0301"), RecordType::iconLocation, Value::null())})
                      .data();
              }),
              QStringLiteral("Write failed: Duplicate record key"));
    // These names tie in the sort order but are different keys, so a tie alone must not count as a
    // duplicate.
    EXPECT_NO_THROW(Tessera({Record("a", RecordType::iconLocation, Value::null()),
                             Record("A", RecordType::iconLocation, Value::null())})
                        .data());
}

TEST(TesseraStoreTest, FilesAndPaths)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(".DS_Store");
    EXPECT_EQ(tesseraErrorText([&] { Tessera::fromPath(path); }), QStringLiteral("File not found"));
    EXPECT_EQ(tesseraErrorText([&] { Tessera::fromContentsOf(QUrl::fromLocalFile(path)); }),
              QStringLiteral("File not found"));
    // A folder exists but cannot be read as a file, which has to be told apart from a missing
    // file.
    EXPECT_TRUE(tesseraErrorText([&] { Tessera::fromPath(folder.path()); }).startsWith("Read failed: "));

    const Tessera store({Record(".", RecordType::viewStyle, Value::fourCC(FourCC::iconView))});
    store.writeToPath(path);
    EXPECT_EQ(Tessera::fromPath(path).records, store.records);
    store.write(QUrl::fromLocalFile(path));
    EXPECT_EQ(Tessera::fromContentsOf(QUrl::fromLocalFile(path)).records, store.records);

    // A store that cannot be turned into bytes never touches the destination.
    const QString untouched = folder.filePath("untouched");
    const Tessera broken({Record(QString(QChar(0)), RecordType::info, Value::null())});
    EXPECT_EQ(tesseraErrorText([&] { broken.writeToPath(untouched); }),
              QStringLiteral("Write failed: Filename contains a null character"));
    EXPECT_FALSE(QFile::exists(untouched));

    EXPECT_TRUE(tesseraErrorText([&] { store.writeToPath(folder.filePath("missing/.DS_Store")); })
                    .startsWith("Write failed: "));
}

TEST(TesseraStoreTest, DiagnosticsGoToTheHandlerPinnedByTheParse)
{
    FileSpec spec;
    spec.reserved = 1;
    spec.freeLists = Tessera::fromData(Tessera().data()).allocator.freeLists;
    const QByteArray bytes = spec.bytes();
    {
        DiagnosticRecorder diagnostics;
        EXPECT_NO_THROW(Tessera::fromData(bytes));
        EXPECT_EQ(diagnostics.messages, QStringList {"Allocator header contains non-zero reserved value"});
    }
    // The recorder has gone out of scope and left no handler behind. Parsing must work without
    // one.
    EXPECT_FALSE(Tessera::diagnosticHandler());
    EXPECT_NO_THROW(Tessera::fromData(bytes));

    // A handler that swaps the process-wide handler still receives the rest of its own parse.
    QStringList first;
    QStringList second;
    spec.tableOfContents.append({"xyzw", 2});
    // A parse holds on to the handler it began with. The first message installs another handler,
    // yet the second message still arrives here, so first ends with two entries and second with
    // none.
    Tessera::setDiagnosticHandler([&](const QString &message) {
        first.append(message);
        Tessera::setDiagnosticHandler([&](const QString &text) { second.append(text); });
    });
    Tessera::fromData(spec.bytes());
    EXPECT_EQ(first.size(), 2);
    EXPECT_TRUE(second.isEmpty());

    // A failed parse restores the thread's view of the process-wide handler.
    EXPECT_THROW(Tessera::fromData(QByteArray("\0\0\0\2", 4)), TesseraError);
    // A parse left through an exception must not keep its own handler in place, so the current one
    // is again the handler that fills second.
    ASSERT_TRUE(Tessera::diagnosticHandler());
    Tessera::diagnosticHandler()(QStringLiteral("direct"));
    EXPECT_EQ(second, QStringList {"direct"});
    // The installed handler refers to the local lists above, so it has to go before they do.
    Tessera::setDiagnosticHandler({});
}

TEST(TesseraStoreTest, ParsesOnOtherThreadsReportToTheirOwnHandler)
{
    FileSpec spec;
    spec.reserved = 1;
    const QByteArray bytes = spec.bytes();
    DiagnosticRecorder diagnostics;
    // QThread::create hands ownership to the caller, hence the unique_ptr. The handler is
    // installed on this thread while the parse runs on another, so it must be visible to both.
    std::unique_ptr<QThread> thread(QThread::create([&] { Tessera::fromData(bytes); }));
    thread->start();
    // The messages are read only after the thread has ended, so the two threads do not use the
    // list at the same time.
    thread->wait();
    EXPECT_EQ(diagnostics.messages.size(), 1);
}

TEST(TesseraStoreTest, FixturesReadAndWriteBackUnchanged)
{
    struct Case
    {
        const char *file;
        int records;
    };
    // The counts match what DISABLED_WriteFixtures saves. Unchanged bytes can be expected because
    // the files come from the same writer; after a change to its layout they have to be made
    // again.
    for (const Case &c : {Case {"empty.DS_Store", 0}, Case {"three-level.DS_Store", 60}, Case {"mixed.DS_Store", 10}}) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = fixture(QString::fromLatin1(c.file));
        ASSERT_FALSE(bytes.isEmpty());
        const Tessera store = Tessera::fromData(bytes);
        EXPECT_EQ(store.records.size(), c.records);
        EXPECT_EQ(store.data(), bytes);
    }
}

TEST(TesseraStoreTest, DamagedFixturesFailCleanly)
{
    const QDir data(TestPaths::source(QStringLiteral("finder-layout/tests/data")));
    // Files are found by name pattern, so a new damaged file is covered without a change here.
    for (const QString &name : data.entryList({"damaged-*"}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(Tessera::fromData(fixture(name)), TesseraError);
    }
}

// Writes the fixtures of tests/data; run by hand with --gtest_also_run_disabled_tests after a format change.
TEST(TesseraStoreTest, DISABLED_WriteFixtures)
{
    // ASSERT_TRUE returns only from this lambda, so a file that cannot be opened is reported and
    // the test goes on with the next one.
    const auto save = [](const char *name, const QByteArray &bytes) {
        QFile file(TestPaths::source(QStringLiteral("finder-layout/tests/data")) + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    save("empty.DS_Store", Tessera().data());
    // Sixty values of 1500 bytes come to 90000 bytes, which gives the tree its depth. The names
    // are padded to three digits, r000 to r059, so they sort in numeric order.
    QList<Record> deep;
    for (int i = 0; i < 60; ++i)
        deep.append(Record(QStringLiteral("r%1").arg(i, 3, 10, QChar('0')), RecordType::iconLocation,
                           Value::data(QByteArray(1500, char('a' + i % 26)))));
    save("three-level.DS_Store", Tessera(deep).data());
    // Ten records with ten different kinds of value. This file has to be saved before the
    // truncated one, which is made by reading it back from disk and keeping the first 5000 bytes.
    save("mixed.DS_Store",
         Tessera({Record(".", RecordType::viewStyle, Value::fourCC(FourCC::iconView)),
                  Record(".", RecordType::subdirectoryDisclosed, Value::boolean(true)),
                  Record(".", RecordType::iconViewProperties,
                         Value::propertyList(Plist::dictionary({{"iconSize", Plist::int_(128)},
                                                                {"gridSpacing", Plist::double_(54)},
                                                                {"arrangeBy", Plist::string("none")},
                                                                {"showItemInfo", Plist::bool_(false)}}))),
                  Record("App.app", RecordType::iconLocation, Value::data(hexBytes("000000A5 000000EB FFFFFFFFFFFF0000"))),
                  Record("Applications", RecordType::spotlightComment, Value::string(QStringLiteral("caf\u00e9"))),
                  Record("a", RecordType::modificationDate, Value::timestamp(1700000000.25)),
                  Record("a", RecordType::logicalSize, Value::uint64(123456789012ull)),
                  Record("b", RecordType::info, Value::uint16(7)),
                  Record("b", RecordType::custom(FourCC("zzzz")), Value::bookmark("bookmark")),
                  Record("c", RecordType::iconViewTextSize, Value::null())})
             .data());

    // A few damaged files for the reader and as fuzzing seeds.
    save("damaged-truncated.DS_Store", fixture("mixed.DS_Store").left(5000));
    // The node in block 3 names block 3 as its own child, so following the children without a
    // check would not end. Its contents sit at offset 96, matching the address 96 | 5.
    FileSpec cycle;
    cycle.blockCount = 4;
    cycle.addresses.insert(3, 96 | 5);
    cycle.blocks = {{32, words({3, 1, 1, 2, 4096})}, {64, words({0, 0})}, {96, words({3, 1, 3}) + hexBytes("00000001 0061 496C6F63 00000000")}};
    save("damaged-cycle.DS_Store", cycle.bytes());
    // Only the contents at offsets 32 and 64 are set here. The single record is well formed up to
    // its data type, 78797A77 or xyzw, which the codec does not know.
    FileSpec unknownType;
    unknownType.blocks.insert(32, words({2, 0, 1, 1, 4096}));
    unknownType.blocks.insert(64, words({0, 1}) + hexBytes("00000001 0061 496C6F63 78797A77"));
    save("damaged-unknown-type.DS_Store", unknownType.bytes());
}
