/*
 * Checks icon positions and folder backgrounds against the records that store them. Positions are
 * compared byte for byte with the icon location record of a file, then read back from complete,
 * shortened and unusual values. Backgrounds share the icon view property list under ".", so those
 * tests reread that list after each change to see which fields move and which stay. The last test
 * builds an alias from a real temporary file, and failed writes are expected to leave the records
 * as they were.
 */
#include "TesseraTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using Record = Tessera::Record;
using Value = Tessera::Value;
using P = Tessera::PlistValue;

// Returns a copy, so callers must fetch it again after each change to the store. A plain string
// takes the place of a missing record or a value that is not a property list.
P storedIconView(const Tessera &store)
{
    const auto record = store.record(".", RecordType::iconViewProperties);
    return record && record->value.toPropertyList() ? *record->value.toPropertyList() : P::string("none");
}

} // namespace

TEST(IconPositionTest, WritesSixteenBytesAndReadsThemBack)
{
    Tessera store;
    // The value is x and y as 32-bit numbers, then six FF bytes and two zero bytes.
    store.setIconPosition("Applications", 0, 0);
    EXPECT_EQ(store.record("Applications", RecordType::iconLocation)->value,
              Value::data(hexBytes("00000000 00000000 FFFFFFFFFFFF 0000")));
    // 4294967295 is the largest 32-bit value. The second call replaces the record, so the file
    // still has one.
    store.setIconPosition("Applications", 4294967295, 1);
    EXPECT_EQ(store.recordsFor("Applications").size(), 1);
    EXPECT_EQ(store.record("Applications", RecordType::iconLocation)->value,
              Value::data(hexBytes("FFFFFFFF 00000001 FFFFFFFFFFFF 0000")));
    EXPECT_EQ(store.iconPosition("Applications"), (std::pair<qint64, qint64>(4294967295, 1)));

    const QList<Record> before = store.records;
    // One value just past the upper limit and one below zero. Both must be refused before the list
    // is touched.
    for (const auto &[x, y] : {std::pair<qint64, qint64>(4294967296, 0), std::pair<qint64, qint64>(0, -1)}) {
        EXPECT_EQ(tesseraErrorText([&] { store.setIconPosition("Applications", x, y); }),
                  QStringLiteral("Write failed: Icon position values are outside the supported range for Applications"));
        EXPECT_EQ(store.records, before);
    }

    // Only the first eight bytes matter for reading: a value without the tail works, seven bytes
    // do not, and a tail with other contents is ignored.
    store.setRecord(Record("short", RecordType::iconLocation, Value::data(hexBytes("00000001 00000002"))));
    EXPECT_EQ(store.iconPosition("short"), (std::pair<qint64, qint64>(1, 2)));
    store.setRecord(Record("shorter", RecordType::iconLocation, Value::data(hexBytes("00000001 000000"))));
    EXPECT_FALSE(store.iconPosition("shorter"));
    store.setRecord(Record("odd", RecordType::iconLocation, Value::data(hexBytes("00000001 00000002 0102030405060708"))));
    EXPECT_EQ(store.iconPosition("odd"), (std::pair<qint64, qint64>(1, 2)));
    EXPECT_FALSE(store.iconPosition("nobody"));
}

TEST(IconPositionTest, BatchesStopAtTheFirstFailure)
{
    Tessera store;
    // Placements are applied in order with no rollback. "one" is already stored when the negative
    // x of "two" throws, and "three" is not reached.
    EXPECT_THROW(store.setIconPositions(QList<IconPlacement> {{"one", 1, 1}, {"two", -5, 1}, {"three", 3, 3}}),
                 TesseraError);
    EXPECT_TRUE(store.iconPosition("one"));
    EXPECT_FALSE(store.iconPosition("two"));
    EXPECT_FALSE(store.iconPosition("three"));

    store.setIconPositions(QMap<QString, std::pair<qint64, qint64>> {{"App.app", {165, 235}}, {"Applications", {495, 235}}});
    EXPECT_EQ(store.iconPosition("App.app"), (std::pair<qint64, qint64>(165, 235)));
    EXPECT_EQ(store.iconPosition("Applications"), (std::pair<qint64, qint64>(495, 235)));
}

TEST(BackgroundTest, ColourPictureAndDefaultKeepTheOtherFields)
{
    Tessera store;
    EXPECT_FALSE(store.backgroundType());
    // No icon view record exists yet, so setting the colour also creates the list with its
    // defaults, such as icon size 64 and spacing 54.
    store.setBackground(BackgroundType::color(0.2, 0.4, 0.6));
    P plist = storedIconView(store);
    EXPECT_EQ(*plist.value("backgroundType"), P::int_(1));
    EXPECT_EQ(*plist.value("backgroundColorRed"), P::double_(0.2));
    EXPECT_EQ(*plist.value("backgroundColorBlue"), P::double_(0.6));
    EXPECT_EQ(*plist.value("iconSize"), P::int_(64));
    EXPECT_EQ(*plist.value("gridSpacing"), P::double_(54.0));
    EXPECT_EQ(*plist.value("arrangeBy"), P::string("none"));
    EXPECT_FALSE(plist.value("backgroundImageAlias"));
    EXPECT_EQ(store.backgroundType(), BackgroundType::color(0.2, 0.4, 0.6));

    // Changes the type to 2 and adds the alias, but leaves the colour fields alone: green is still
    // 0.4.
    store.setBackground(BackgroundType::picture("alias bytes"));
    plist = storedIconView(store);
    EXPECT_EQ(*plist.value("backgroundType"), P::int_(2));
    EXPECT_EQ(*plist.value("backgroundColorGreen"), P::double_(0.4));
    EXPECT_EQ(*plist.value("backgroundImageAlias"), P::data("alias bytes"));
    EXPECT_EQ(store.backgroundType(), BackgroundType::picture("alias bytes"));

    // Going back to the default removes the alias, since a leftover one would belong to no
    // picture. The colours stay, and type 0 means they are not reported.
    store.setBackground(BackgroundType::defaultBackground());
    plist = storedIconView(store);
    EXPECT_EQ(*plist.value("backgroundType"), P::int_(0));
    EXPECT_EQ(*plist.value("backgroundColorGreen"), P::double_(0.4));
    EXPECT_FALSE(plist.value("backgroundImageAlias"));
    EXPECT_EQ(store.backgroundType(), BackgroundType::defaultBackground());
    EXPECT_EQ(store.recordsFor(".").size(), 1);
}

TEST(BackgroundTest, ReadingStoredBackgrounds)
{
    // Reads a background from a hand-made list. A picture without its alias, an unknown type 3 and
    // a missing type all give nothing, while a colour type without components falls back to 1, 1,
    // 1.
    const auto background = [](P plist) {
        Tessera store;
        store.setRecord(Record(".", RecordType::iconViewProperties, Value::propertyList(std::move(plist))));
        return store.backgroundType();
    };
    EXPECT_FALSE(background(P::dictionary({{"backgroundType", P::int_(2)}})));
    EXPECT_EQ(background(P::dictionary({{"backgroundType", P::int_(1)}})), BackgroundType::color(1, 1, 1));
    EXPECT_FALSE(background(P::dictionary({{"backgroundType", P::int_(3)}})));
    EXPECT_FALSE(background(P::dictionary({})));
}

TEST(BackgroundTest, PictureThroughAnAliasRecord)
{
    // The alias is made from a file on disk, so the picture has to exist. The temporary directory
    // stands in for the volume and is deleted when the test ends.
    QTemporaryDir volume;
    QDir(volume.path()).mkpath(".background");
    const QString picture = volume.filePath(".background/background.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();

    Tessera store;
    store.setBackgroundPicture(QUrl::fromLocalFile(picture), QUrl::fromLocalFile(volume.path()));
    const auto background = store.backgroundType();
    ASSERT_TRUE(background);
    ASSERT_EQ(background->kind(), BackgroundType::Kind::picture);
    const QByteArray alias = background->aliasData();
    // The upper half of the word at offset 4 holds the length of the alias, which must match the
    // bytes actually stored.
    EXPECT_EQ(word32(alias, 4) >> 16, quint32(alias.size()));
    EXPECT_TRUE(alias.contains("background.png"));
    EXPECT_EQ(Tessera::makeAliasData(QUrl::fromLocalFile(picture), QUrl::fromLocalFile(volume.path())).size(),
              alias.size());

    // Making the alias fails for a file that does not exist, and this must happen before the
    // record list changes. The message ends with the path.
    const QString missing = volume.filePath("missing picture.png");
    const QList<Record> before = store.records;
    EXPECT_EQ(tesseraErrorText([&] {
                  store.setBackgroundPicture(QUrl::fromLocalFile(missing), QUrl::fromLocalFile(volume.path()));
              }),
              QStringLiteral("Write failed: Could not create alias data for ") + missing);
    EXPECT_EQ(store.records, before);
    // A URL that is not a local file fails in the same way, with the URL itself in the message.
    EXPECT_EQ(tesseraErrorText([&] { Tessera::makeAliasData(QUrl("https://example.com/a.png"), QUrl()); }),
              QStringLiteral("Write failed: Could not create alias data for https://example.com/a.png"));
}
