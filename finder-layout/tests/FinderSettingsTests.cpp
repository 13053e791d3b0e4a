/*
 * Exercises the record list of a Tessera store and the typed settings layered over it: view style,
 * sort, window bounds, icon, list and window settings. The record tests run the store beside plain
 * expectations or a naive model list, changing its public list directly between operations, so
 * lookups must follow whatever the list holds at that moment. The settings tests write through a
 * setter and check the raw record under ".", or plant a raw record and check what the getter
 * accepts. Round trips through data() and fromData() tie both halves together.
 */
#include "TesseraTestSupport.h"

#include <algorithm>

namespace {

using Record = Tessera::Record;
using Value = Tessera::Value;
using P = Tessera::PlistValue;

// Plants a raw property list as the only record of ".", the name the folder-wide getters read, so
// a test can feed them keys and types that the setters would not write.
Tessera withFolderPlist(const RecordType &type, P plist)
{
    Tessera store;
    store.setRecord(Record(".", type, Value::propertyList(std::move(plist))));
    return store;
}

// Lists keys in the dictionary's own order, which lets tests pin the written order although
// dictionary equality ignores it. The result of toDictionary() is dereferenced unchecked, so the
// argument must be a dictionary.
QStringList keysOf(const P &dictionary)
{
    QStringList keys;
    for (const auto &entry : *dictionary.toDictionary())
        keys.append(entry.first);
    return keys;
}

} // namespace

TEST(RecordOperationsTest, FindReplaceAndRemove)
{
    // A record's key is its filename together with its type, so the two "a" records are separate
    // entries and not duplicates.
    Tessera store({Record("a", RecordType::iconLocation, Value::uint32(1)),
        Record(QStringLiteral("caf\u00e9"), RecordType::iconLocation, Value::uint32(2)),
        Record("a", RecordType::spotlightComment, Value::string("note")),
        Record("b", RecordType::iconLocation, Value::uint32(3))});
    EXPECT_EQ(store.filenames(), (QSet<QString> {"a", QStringLiteral("caf\u00e9"), "b"}));
    // Composed and decomposed spellings of one name count as a single filename, and the composed
    // one is expected back here. Case still separates names, so "CAFE" stays on its own.
    Tessera spellings({Record(QStringLiteral("caf\u00e9"), RecordType::iconLocation, Value::uint32(1)),
        Record(QStringLiteral("cafe\u0301"), RecordType::spotlightComment, Value::string("x")),
        Record("CAFE", RecordType::iconLocation, Value::uint32(2))});
    EXPECT_EQ(spellings.filenames(), (QSet<QString> {QStringLiteral("caf\u00e9"), "CAFE"}));
    EXPECT_EQ(store.recordsFor("a").size(), 2);
    // Looks up the composed name through its decomposed spelling, and the type through its
    // four-character code: a custom "Iloc" equals iconLocation.
    EXPECT_EQ(store.record(QStringLiteral("cafe\u0301"), RecordType::custom(FourCC("Iloc")))->value, Value::uint32(2));
    EXPECT_FALSE(store.record("A", RecordType::iconLocation));

    // Replacing takes the old record out and appends the new one. The list goes from a, café, a, b
    // to a, a, b, café, so the size stays 4 and position 1 now holds the comment of "a".
    store.setRecord(Record(QStringLiteral("cafe\u0301"), RecordType::iconLocation, Value::uint32(9)));
    ASSERT_EQ(store.records.size(), 4);
    EXPECT_EQ(store.records.last().value, Value::uint32(9));
    EXPECT_EQ(store.records[1].filename, QStringLiteral("a"));

    EXPECT_EQ(store.spotlightComment("a"), QStringLiteral("note"));
    store.setSpotlightComment("other", "a");
    EXPECT_EQ(store.recordsFor("a").size(), 2);
    EXPECT_EQ(store.spotlightComment("a"), QStringLiteral("other"));
    store.removeSpotlightComment("a");
    EXPECT_FALSE(store.spotlightComment("a"));
    // A comment record whose value is not a string reads as no comment, although the record exists
    // and still counts in recordsFor().
    store.setRecord(Record("b", RecordType::spotlightComment, Value::uint32(1)));
    EXPECT_FALSE(store.spotlightComment("b"));

    // "b" holds an icon location and the badly typed comment. Removing by type leaves the comment,
    // removing by name clears the rest, and the icon locations of "a" and café remain.
    store.removeRecord("b", RecordType::iconLocation);
    EXPECT_EQ(store.recordsFor("b").size(), 1);
    store.removeRecords("b");
    EXPECT_TRUE(store.recordsFor("b").isEmpty());
    EXPECT_EQ(store.records.size(), 2);
}

TEST(RecordOperationsTest, CallersMayChangeTheListBetweenOperations)
{
    // Renders each record as id and value in list order, so one comparison covers names, types,
    // values and positions together.
    const auto ids = [](const Tessera &store) {
        QStringList result;
        for (const Record &record : store.records)
            result.append(record.id() + QLatin1Char('=') + record.value.description());
        return result;
    };
    Tessera store;
    store.setRecord(Record("a", RecordType::iconLocation, Value::uint32(1)));
    store.setRecord(Record("b", RecordType::iconLocation, Value::uint32(2)));

    // Renamed in place: the record answers to its new name only.
    store.records[0].filename = QStringLiteral("z");
    // A lookup must not answer from positions remembered before the rename, or "a" would still be
    // found here.
    EXPECT_FALSE(store.record("a", RecordType::iconLocation));
    EXPECT_EQ(store.record("z", RecordType::iconLocation)->value, Value::uint32(1));
    // The old record now belongs to "z", so setting "a" finds nothing to replace and appends a
    // third entry.
    store.setRecord(Record("a", RecordType::iconLocation, Value::uint32(3)));
    EXPECT_EQ(ids(store), QStringList({"z-Iloc=uint32(1)", "b-Iloc=uint32(2)", "a-Iloc=uint32(3)"}));

    // Appended twice by hand: the store cannot be written, and one set replaces both.
    store.records.append(Record("b", RecordType::iconLocation, Value::uint32(4)));
    EXPECT_EQ(tesseraErrorText([&] { (void)store.data(); }), QStringLiteral("Write failed: Duplicate record key"));
    store.setRecord(Record(QStringLiteral("b"), RecordType::iconLocation, Value::uint32(5)));
    EXPECT_EQ(ids(store), QStringList({"z-Iloc=uint32(1)", "a-Iloc=uint32(3)", "b-Iloc=uint32(5)"}));

    // A copy changes on its own; a list put in whole is indexed afresh.
    Tessera copy = store;
    copy.removeRecords("z");
    EXPECT_EQ(store.records.size(), 3);
    EXPECT_EQ(copy.records.size(), 2);
    // Assigning a whole list must drop what was known about the old one. The set that follows
    // finds the composed name through the decomposed spelling, replaces it, and keeps the new
    // spelling.
    store.records = {Record(QStringLiteral("caf\u00e9"), RecordType::iconLocation, Value::uint32(6))};
    store.setRecord(Record(QStringLiteral("cafe\u0301"), RecordType::iconLocation, Value::uint32(7)));
    EXPECT_EQ(store.records.size(), 1);
    EXPECT_EQ(store.records[0].filename, QStringLiteral("cafe\u0301"));
    EXPECT_EQ(copy.record("b", RecordType::iconLocation)->value, Value::uint32(5));

    // A store moved from is empty and works as one, whatever the store held.
    Tessera doubled = copy;
    // Doubles the first record so that the store holds a duplicate key when it is moved from. That
    // state has to travel with the records: the target still refuses to write, while the source
    // starts again empty.
    doubled.records.append(doubled.records.first());
    doubled.setRecord(Record("y", RecordType::iconLocation, Value::uint32(9)));
    const Tessera taken = std::move(doubled);
    doubled.setRecord(Record("x", RecordType::iconLocation, Value::uint32(9)));
    EXPECT_EQ(ids(doubled), QStringList({"x-Iloc=uint32(9)"}));
    EXPECT_NO_THROW((void)doubled.data());
    EXPECT_EQ(tesseraErrorText([&] { (void)taken.data(); }), QStringLiteral("Write failed: Duplicate record key"));

    // After a read the list is in file order, and a replaced record still moves to the end.
    Tessera read = Tessera::fromData(copy.data());
    EXPECT_EQ(ids(read), QStringList({"a-Iloc=uint32(3)", "b-Iloc=uint32(5)"}));
    read.setRecord(Record("a", RecordType::iconLocation, Value::uint32(8)));
    EXPECT_EQ(ids(read), QStringList({"b-Iloc=uint32(5)", "a-Iloc=uint32(8)"}));
}

TEST(RecordOperationsTest, IndexedOperationsMatchAPlainScanWhateverCallersDoToTheList)
{
    // The record operations against a model that searches the list one record at a time, through a long run of
    // operations mixed with changes that callers make to the list directly.
    const QString names[] = {"a", "A", QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"), "b", "."};
    // The icon location type appears twice, once by name and once by code, so both forms must
    // reach the same records.
    const RecordType types[] = {RecordType::iconLocation, RecordType::spotlightComment,
        RecordType::custom(FourCC("Iloc")), RecordType::viewStyle};
    // The model's own rule for equal names: canonical decomposition on both sides and no case
    // folding.
    const auto same = [](const QString &x, const QString &y) {
        return x.normalized(QString::NormalizationForm_D) == y.normalized(QString::NormalizationForm_D);
    };
    const auto matches = [&](const Record &record, const QString &name, const RecordType &type) {
        return record.type == type && same(record.filename, name);
    };
    // Compares filenames exactly and not through same(), so a store that kept the wrong spelling
    // of a replaced name would fail.
    const auto sameList = [](const QList<Record> &x, const QList<Record> &y) {
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (x[i].filename != y[i].filename || !(x[i].type == y[i].type) || !(x[i].value == y[i].value))
                return false;
        }
        return true;
    };

    // A fixed seed makes each run repeat the same sequence, so a reported step number can be
    // reproduced. The generator relies on unsigned wraparound, and the shift drops the low eight
    // bits, which have short periods in a generator of this kind.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    Tessera store;
    QList<Record> model;
    for (int step = 0; step < 3000; ++step) {
        const QString name = names[next(6)];
        const RecordType type = types[next(4)];
        // The step number serves as the value, so no two created records look alike and a mix-up
        // between duplicates shows.
        const Record record(name, type, Value::uint32(std::uint32_t(step)));
        switch (next(9)) {
        case 0:
        case 1:
        case 2:
            store.setRecord(record);
            // Mirrors a set: every match goes, including duplicates added by cases 5 and 6, and
            // one new record is appended.
            model.removeIf([&](const Record &r) { return matches(r, name, type); });
            model.append(record);
            break;
        case 3:
            store.removeRecord(name, type);
            model.removeIf([&](const Record &r) { return matches(r, name, type); });
            break;
        case 4:
            store.removeRecords(name);
            model.removeIf([&](const Record &r) { return same(r.filename, name); });
            break;
        case 5:
            // Appends without looking for an existing key, so duplicates can arise that later
            // lookups, sets and removals must handle.
            store.records.append(record);
            model.append(record);
            break;
        case 6:
            // An empty model would make the bound zero, and next() would then take a remainder by
            // zero.
            if (!model.isEmpty()) {
                const qsizetype at = next(std::uint32_t(model.size()));
                // The rename may turn this record into a duplicate of another, or free its old
                // key, without any store operation taking part.
                store.records[at].filename = name;
                model[at].filename = name;
            }
            break;
        case 7:
            if (!model.isEmpty()) {
                const qsizetype at = next(std::uint32_t(model.size()));
                store.records.removeAt(at);
                model.removeAt(at);
            }
            break;
        case 8: {
            // Reorders through the iterators of a copy and assigns the copy back. Positions known
            // to either store before this step no longer name the same records.
            Tessera copy = store;
            std::reverse(copy.records.begin(), copy.records.end());
            std::reverse(model.begin(), model.end());
            store = copy;
            break;
        }
        }
        // Stops at the first difference, because each later step builds on both lists and would
        // only repeat the failure.
        ASSERT_TRUE(sameList(store.records, model)) << "step " << step;
        // With duplicates in the list, a lookup must give the earliest match, which is what a
        // forward scan of the model finds.
        const auto expected
            = std::find_if(model.cbegin(), model.cend(), [&](const Record &r) { return matches(r, name, type); });
        const auto found = store.record(name, type);
        ASSERT_EQ(found.has_value(), expected != model.cend()) << "step " << step;
        if (found) {
            ASSERT_TRUE(found->value == expected->value) << "step " << step;
        }
        // Counts records of any type whose name matches under either spelling, which is the group
        // recordsFor() has to return.
        qsizetype ofName = 0;
        for (const Record &r : model)
            ofName += same(r.filename, name) ? 1 : 0;
        ASSERT_EQ(store.recordsFor(name).size(), ofName) << "step " << step;
    }
}

// Replacements and removals in a large store leave gaps that the list closes only later: reading by position,
// in both directions and through copies must see the records of a plain list, and the file must be the same.
TEST(RecordOperationsTest, ALargeStoreReadsAndWritesAsAPlainListThroughItsGaps)
{
    // Pads the number to four digits, so 7 becomes "item 0007" and all names have the same length.
    const auto name = [](int i) { return QStringLiteral("item %1").arg(i, 4, 10, QLatin1Char('0')); };
    Tessera store;
    QList<Record> model;
    for (int i = 0; i < 1000; ++i) {
        const Record record(name(i), RecordType::iconLocation, Value::uint32(std::uint32_t(i)));
        store.setRecord(record);
        model.append(record);
    }
    std::uint32_t seed = 7;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    // Matching on the filename alone is enough here: each record has the icon location type and
    // the names are plain ASCII, so the name decides the key.
    const auto removeFromModel = [&](const QString &filename) {
        model.removeIf([&](const Record &r) { return r.filename == filename; });
    };
    // 1,400 changes to about 1,000 records: the gaps build up until they outnumber the records and the list
    // closes them.
    for (int step = 0; step < 1400; ++step) {
        const QString filename = name(int(next(1000)));
        // About one change in four removes. The others replace a record, or add it again if an
        // earlier step removed it. Their values start at 10000, clear of the initial 0 to 999.
        if (next(4) == 0) {
            store.removeRecords(filename);
            removeFromModel(filename);
        } else {
            const Record record(filename, RecordType::iconLocation, Value::uint32(10000u + std::uint32_t(step)));
            store.setRecord(record);
            removeFromModel(filename);
            model.append(record);
        }
        // Full checks run at steps 99, 199 and so on up to 1399, so gaps can build up between
        // them.
        if (step % 100 != 99)
            continue;
        // Through a const reference only const members of the list can be called, so the checks
        // cover the reading path and not the one that hands out changeable records.
        const Tessera &reading = store;
        ASSERT_EQ(reading.records.size(), model.size()) << "step " << step;
        // A stride of 37 samples positions across the whole list, and the full comparisons below
        // cover the rest.
        for (qsizetype i = 0; i < model.size(); i += 37)
            ASSERT_EQ(reading.records[i], model[i]) << "step " << step << " position " << i;
        ASSERT_EQ(reading.records.first(), model.first());
        ASSERT_EQ(reading.records.last(), model.last());
        QList<Record> backwards;
        // The end iterator names no record, so it is stepped back before each read. Prepending
        // restores forward order for the comparison.
        for (auto it = reading.records.end(); it != reading.records.begin();)
            backwards.prepend(*--it);
        ASSERT_EQ(backwards, model) << "step " << step;
        ASSERT_EQ(reading.records, model) << "step " << step;
        // The filename is the one changed in this very step, so the lookup is tested right after
        // its set or removal.
        ASSERT_EQ(reading.record(filename, RecordType::iconLocation).has_value(),
            std::any_of(model.cbegin(), model.cend(), [&](const Record &r) { return r.filename == filename; }));
        // The right-hand store is built straight from the plain list and has no history of
        // changes, so equal bytes show that gaps leave no trace in the file.
        ASSERT_EQ(reading.data(), Tessera(model).data()) << "step " << step;
    }

    // A copy reads the same; a caller's change by position lands on the record the position names.
    Tessera copy = store;
    ASSERT_EQ(copy.records, model);
    // Position 5 lies before the removal at 7, so it still names the same record when the lookup
    // by name checks it at the end. The original store must keep its old value.
    copy.records[5].value = Value::uint32(1);
    model[5].value = Value::uint32(1);
    copy.records.removeAt(7);
    model.removeAt(7);
    EXPECT_EQ(copy.records, model);
    EXPECT_NE(store.records, model);
    EXPECT_EQ(copy.record(model[5].filename, RecordType::iconLocation)->value, Value::uint32(1));
}

TEST(ViewSettingsTest, ViewStyleAndSort)
{
    EXPECT_EQ(ViewStyle::allCases().size(), 4);
    EXPECT_EQ(ViewStyle(ViewStyle::gallery).fourCC(), FourCC("Flwv"));
    EXPECT_EQ(ViewStyle::fromFourCC(FourCC("Nlsv")), ViewStyle(ViewStyle::list));
    // A code outside the known set gives no style at all, not a fallback.
    EXPECT_FALSE(ViewStyle::fromFourCC(FourCC("xxxx")));
    EXPECT_EQ(ViewStyle::fromRawValue("column"), ViewStyle(ViewStyle::column));
    EXPECT_EQ(ViewStyle(ViewStyle::icon).displayName(), QStringLiteral("Icon view"));
    EXPECT_EQ(ViewSort::allCases().size(), 7);
    EXPECT_EQ(ViewSort(ViewSort::dateCreated).fourCC(), FourCC("crea"));
    EXPECT_EQ(ViewSort(ViewSort::dateModified).rawValue(), QStringLiteral("dateModified"));
    EXPECT_EQ(ViewSort(ViewSort::label).displayName(), QStringLiteral("Label"));
    // Raw values are names such as "dateModified", so the four-character code "modd" is not
    // accepted here.
    EXPECT_FALSE(ViewSort::fromRawValue("modd"));

    Tessera store;
    EXPECT_FALSE(store.viewStyle());
    store.setViewStyle(ViewStyle::list);
    EXPECT_EQ(store.viewStyleCode(), FourCC("Nlsv"));
    // The code setter takes codes that have no matching style. The code reads back unchanged while
    // viewStyle() is empty, and both setters replace the same single record.
    store.setViewStyleCode(FourCC("abcd"));
    EXPECT_EQ(store.viewStyleCode(), FourCC("abcd"));
    EXPECT_FALSE(store.viewStyle());
    EXPECT_EQ(store.records.size(), 1);

    store.setRecord(Record(".", RecordType::viewSortVersion, Value::fourCC(FourCC("modd"))));
    EXPECT_EQ(store.viewSort(), ViewSort(ViewSort::dateModified));
    // The sort is read only from a four-character code value. The same letters stored as a string
    // do not count.
    store.setRecord(Record(".", RecordType::viewSortVersion, Value::string("modd")));
    EXPECT_FALSE(store.viewSort());
    store.setViewSort(ViewSort::kind);
    EXPECT_EQ(store.viewSortCode(), FourCC("kind"));
}

TEST(ViewSettingsTest, WindowBounds)
{
    Tessera store;
    // Stores four 16-bit edges, then the view code, then four zero bytes, 16 in all. 65535 is the
    // largest edge that fits, written as FFFF.
    store.setWindowBounds(0, 0, 65535, 65535, FourCC("icnv"));
    EXPECT_EQ(store.record(".", RecordType::finderWindowInfo)->value,
        Value::data(hexBytes("0000 0000 FFFF FFFF 69636E76 00000000")));
    const QList<Record> before = store.records;
    // Tries 65536, -1 and 70000 in different positions. The range check has to come before any
    // change, so the record list must equal the copy taken earlier.
    for (const auto &edges : {std::array<qint64, 4> {65536, 0, 0, 0}, std::array<qint64, 4> {0, -1, 0, 0},
             std::array<qint64, 4> {0, 0, 0, 70000}}) {
        EXPECT_EQ(
            tesseraErrorText([&] { store.setWindowBounds(edges[0], edges[1], edges[2], edges[3], FourCC("icnv")); }),
            QStringLiteral("Write failed: Window bounds values are outside the supported range"));
        EXPECT_EQ(store.records, before);
    }

    // The fields run top, left, bottom, right: width is 1050 - 390 = 660 and height is 637 - 237 =
    // 400. A missing view code is written as "icnv", so it reads back set.
    store.setWindowBounds(WindowBounds {237, 390, 637, 1050, std::nullopt});
    EXPECT_EQ(store.windowBounds(), (WindowBounds {237, 390, 637, 1050, FourCC("icnv")}));
    EXPECT_EQ(store.windowBounds()->width(), 660);
    EXPECT_EQ(store.windowBounds()->height(), 400);

    // Eight bytes are enough for the four edges, and the view code is then absent. With seven
    // bytes the last edge is incomplete and nothing is read.
    store.setRecord(Record(".", RecordType::finderWindowInfo, Value::data(hexBytes("0001 0002 0003 0004"))));
    EXPECT_EQ(store.windowBounds(), (WindowBounds {1, 2, 3, 4, std::nullopt}));
    store.setRecord(Record(".", RecordType::finderWindowInfo, Value::data(hexBytes("0001 0002 0003 00"))));
    EXPECT_FALSE(store.windowBounds());
}

TEST(ViewSettingsTest, IconViewSettingsWriteEveryKeyWithDefaults)
{
    Tessera store;
    EXPECT_FALSE(store.iconViewSettings());
    // The settings object has no field set, so the values checked below are defaults filled in
    // when the property list is made. The image alias has no default and its key stays out.
    store.setIconViewSettings(IconViewSettings {});
    const auto record = store.record(".", RecordType::iconViewProperties);
    ASSERT_TRUE(record);
    const P *plist = record->value.toPropertyList();
    ASSERT_TRUE(plist);
    EXPECT_EQ(keysOf(*plist),
        (QStringList {"showIconPreview", "showItemInfo", "labelOnBottom", "scrollPositionX", "scrollPositionY",
            "gridOffsetX", "gridOffsetY", "textSize", "iconSize", "gridSpacing", "viewOptionsVersion", "arrangeBy",
            "backgroundType", "backgroundColorRed", "backgroundColorGreen", "backgroundColorBlue"}));
    EXPECT_EQ(*plist->value("showIconPreview"), P::bool_(true));
    EXPECT_EQ(*plist->value("showItemInfo"), P::bool_(false));
    // The expected values fix the plist type too: positions, spacing and colours are reals, while
    // sizes and the version are integers.
    EXPECT_EQ(*plist->value("scrollPositionY"), P::double_(0.0));
    EXPECT_EQ(*plist->value("textSize"), P::int_(12));
    EXPECT_EQ(*plist->value("iconSize"), P::int_(64));
    EXPECT_EQ(*plist->value("gridSpacing"), P::double_(54.0));
    EXPECT_EQ(*plist->value("viewOptionsVersion"), P::int_(1));
    EXPECT_EQ(*plist->value("arrangeBy"), P::string("none"));
    EXPECT_EQ(*plist->value("backgroundType"), P::int_(0));
    EXPECT_EQ(*plist->value("backgroundColorBlue"), P::double_(1.0));

    // The same settings always give the same bytes.
    EXPECT_EQ(plist->binaryPropertyListData(), IconViewSettings {}.propertyList().binaryPropertyListData());
    const Tessera back = Tessera::fromData(store.data());
    EXPECT_EQ(back.iconViewSettings()->iconSize, 64);
    EXPECT_EQ(back.data(), store.data());
}

TEST(ViewSettingsTest, FieldsReadByTheirTypingRules)
{
    // Each entry probes one conversion. A whole real such as 12.0 reads as the integer 12, but
    // 12.5 does not, and 9.3e18 exceeds the signed 64-bit maximum of about 9.22e18. An integer is
    // accepted for a real field, so 40 gives 40.0, but 1 is not a boolean, 3 is not a string and a
    // string is not data. A bad field is left unset without failing the others.
    const Tessera icon = withFolderPlist(RecordType::iconViewProperties,
        P::dictionary({{"textSize", P::double_(12.0)}, {"iconSize", P::double_(12.5)},
            {"viewOptionsVersion", P::double_(9.3e18)}, {"gridSpacing", P::int_(40)}, {"showIconPreview", P::int_(1)},
            {"arrangeBy", P::int_(3)}, {"backgroundImageAlias", P::string("x")}, {"unknownKey", P::bool_(true)}}));
    const IconViewSettings settings = *icon.iconViewSettings();
    EXPECT_EQ(settings.textSize, 12);
    EXPECT_FALSE(settings.iconSize);
    EXPECT_FALSE(settings.viewOptionsVersion);
    EXPECT_EQ(settings.gridSpacing, 40.0);
    EXPECT_FALSE(settings.showIconPreview);
    EXPECT_FALSE(settings.arrangeBy);
    EXPECT_FALSE(settings.backgroundImageAlias);
    // Keys the settings do not know are lost when they are written again.
    EXPECT_FALSE(settings.propertyList().value("unknownKey"));

    // A property list whose root is not a dictionary gives no settings, and neither does a value
    // that is plain data.
    EXPECT_FALSE(withFolderPlist(RecordType::iconViewProperties, P::array({})).iconViewSettings());
    Tessera dataValue;
    dataValue.setRecord(Record(".", RecordType::iconViewProperties, Value::data("x")));
    EXPECT_FALSE(dataValue.iconViewSettings());

    // The path bar key is spelled "ShowPathbar", and the near twin "ShowPathBar" is ignored, so
    // true wins. One element that is not a string empties the whole target path, and an empty path
    // writes no key.
    const Tessera window = withFolderPlist(RecordType::browserWindowSettings,
        P::dictionary({{"SidebarWidth", P::int_(200)}, {"ShowPathbar", P::bool_(true)},
            {"ShowPathBar", P::bool_(false)}, {"TargetPath", P::array({P::string("a"), P::int_(1)})}}));
    const WindowSettings windowSettings = *window.windowSettings();
    EXPECT_EQ(windowSettings.sidebarWidth, 200.0);
    EXPECT_EQ(windowSettings.showPathBar, true);
    EXPECT_TRUE(windowSettings.targetPath.isEmpty());
    EXPECT_FALSE(windowSettings.propertyList().value("TargetPath"));
    EXPECT_EQ(keysOf(windowSettings.propertyList()), (QStringList {"SidebarWidth", "ShowPathbar"}));
}

TEST(ViewSettingsTest, WindowSettingsKeysAndFrame)
{
    WindowSettings settings;
    // Unlike the icon view settings, window settings have no defaults to fill in: unset fields
    // write nothing.
    EXPECT_TRUE(settings.propertyList().toDictionary()->empty());
    settings.windowBounds = QStringLiteral("{{0, 0}, {800, 600}}");
    EXPECT_EQ(settings.frame(), (WindowSettings::WindowFrame {0, 0, 800, 600}));
    settings.setFrame(WindowSettings::WindowFrame {10.5, 20, 640, 480});
    EXPECT_EQ(settings.windowBounds, QStringLiteral("{{10.5, 20}, {640, 480}}"));
    settings.sidebarWidth = 180;
    // False is a set value and must still be written. Only unset fields are left out of the key
    // list checked below.
    settings.containerShowSidebar = false;
    settings.showSidebar = false;
    settings.showTabView = false;
    settings.showToolbar = false;
    settings.showStatusBar = true;
    settings.showPathBar = true;
    settings.viewStyle = QStringLiteral("icnv");
    settings.targetURL = QStringLiteral("file:///Volumes/App/");
    settings.targetPath = {"Volumes", "App"};
    EXPECT_EQ(keysOf(settings.propertyList()),
        (QStringList {"WindowBounds", "SidebarWidth", "ContainerShowSidebar", "ShowSidebar", "ShowTabView",
            "ShowToolbar", "ShowStatusBar", "ShowPathbar", "ViewStyle", "TargetURL", "TargetPath"}));

    Tessera store;
    store.setWindowSettings(settings);
    // Places another record behind the settings, so the second call shows that the old settings
    // record is removed and the new one appended at the end.
    store.setRecord(Record("a", RecordType::iconLocation, Value::null()));
    store.setWindowSettings(settings);
    EXPECT_EQ(store.recordsFor(".").size(), 1);
    EXPECT_EQ(store.records.last().type, RecordType::browserWindowSettings);
    EXPECT_EQ(Tessera::fromData(store.data()).windowSettings(), settings);

    // Clearing the frame unsets the bounds text, and its key disappears from the property list.
    settings.setFrame(std::nullopt);
    EXPECT_FALSE(settings.propertyList().value("WindowBounds"));
}

TEST(ViewSettingsTest, FrameText)
{
    using Frame = WindowSettings::WindowFrame;
    EXPECT_EQ((Frame {0, 0, 800, 600}).boundsString(), QStringLiteral("{{0, 0}, {800, 600}}"));
    // Numbers are written with at most 15 significant digits, so 123456789012345678 comes out
    // rounded as 1.23456789012346e+17, while 0.1 stays short.
    EXPECT_EQ((Frame {0.1, -3, 1e20, 123456789012345678.0}).boundsString(),
        QStringLiteral("{{0.1, -3}, {1e+20, 1.23456789012346e+17}}"));
    // Reading picks the numbers out of the text and ignores what surrounds them, so "x10 y20 w30
    // h40" works without braces. Signs, exponents and forms such as "3." and ".5" count as
    // numbers. Exactly four are needed: three, five or none give no frame.
    const std::vector<std::pair<const char *, std::optional<Frame>>> cases {
        {"{{10, 20}, {300, 400}}", Frame {10, 20, 300, 400}},
        {"{{-1.5, +2e2}, {3., .5}}", Frame {-1.5, 200, 3, 0.5}},
        {"x10 y20 w30 h40", Frame {10, 20, 30, 40}},
        {"{{10, 20}, {300}}", std::nullopt},
        {"{{1, 2}, {3, 4}, {5}}", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, frame] : cases)
        EXPECT_EQ(Frame::fromBoundsString(QString::fromLatin1(text)), frame) << text;
}

TEST(ViewSettingsTest, ListViewSettingsOnlyForTheTwoListTypes)
{
    ListViewSettings settings;
    EXPECT_TRUE(settings.propertyList().toDictionary()->empty());
    settings.textSize = 13;
    settings.sortColumn = QStringLiteral("name");
    settings.columns = P::array({P::string("name")});
    settings.calculateAllSizes = true;

    Tessera store;
    store.setListViewSettings(settings, RecordType::listViewProperties);
    ListViewSettings other;
    other.iconSize = 16;
    store.setListViewSettings(other, RecordType::listViewPropertiesAlternate);
    // A type that is not one of the two list types is ignored without an error, so the store still
    // has two records and the getter returns nothing for it.
    store.setListViewSettings(settings, RecordType::iconViewProperties);
    EXPECT_EQ(store.records.size(), 2);
    EXPECT_EQ(store.listViewSettings(RecordType::listViewProperties), settings);
    EXPECT_EQ(store.listViewSettings(RecordType::listViewPropertiesAlternate), other);
    EXPECT_FALSE(store.listViewSettings(RecordType::iconViewProperties));
    const Tessera back = Tessera::fromData(store.data());
    // Asks by code after a round trip: "lsvp" must lead to the first settings and not to the
    // alternate ones.
    EXPECT_EQ(back.listViewSettings(RecordType::custom(FourCC("lsvp"))), settings);
}

TEST(ViewSettingsTest, SettingsValuesHashAsTheyCompare)
{
    IconViewSettings zero;
    zero.gridSpacing = 0.0;
    zero.backgroundImageAlias = QByteArray("alias");
    IconViewSettings negativeZero = zero;
    // 0.0 and -0.0 compare equal, so their hashes must agree as well, or the set would keep both.
    // A background type set to 0 differs from an unset one, which makes two entries.
    negativeZero.gridSpacing = -0.0;
    IconViewSettings typed = zero;
    typed.backgroundType = 0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    EXPECT_EQ((QSet<IconViewSettings> {zero, negativeZero, typed}).size(), 2);

    ListViewSettings columns;
    columns.columns = P::dictionary({{"name", P::int_(1)}, {"size", P::int_(2)}});
    ListViewSettings reordered;
    // Dictionaries with the same entries in another order are equal, so the hash must not depend
    // on the order.
    reordered.columns = P::dictionary({{"size", P::int_(2)}, {"name", P::int_(1)}});
    EXPECT_EQ(columns, reordered);
    EXPECT_EQ(qHash(columns), qHash(reordered));
    EXPECT_EQ((QSet<ListViewSettings> {columns, reordered, ListViewSettings {}}).size(), 2);

    WindowSettings window;
    window.targetPath = {"Volumes", "App"};
    WindowSettings other = window;
    // False and unset are different values, so this becomes a second entry.
    other.showPathBar = false;
    EXPECT_EQ((QSet<WindowSettings> {window, WindowSettings(window), other}).size(), 2);
    EXPECT_EQ((QSet<WindowSettings::WindowFrame> {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0, 600, 800}}).size(), 2);

    // The third value differs only in having a view code, which must be enough to keep it apart.
    EXPECT_EQ(
        (QSet<WindowBounds> {{1, 2, 3, 4, std::nullopt}, {1, 2, 3, 4, std::nullopt}, {1, 2, 3, 4, FourCC::iconView}})
            .size(),
        2);
    EXPECT_EQ((QSet<IconPlacement> {{"App.app", 1, 2}, {"App.app", 1, 2}, {"App.app", 2, 1}}).size(), 2);
    // Four distinct values remain: one colour, the default, and pictures "a" and "b".
    EXPECT_EQ((QSet<BackgroundType> {BackgroundType::color(0.2, 0.4, 0.6), BackgroundType::color(0.2, 0.4, 0.6),
                   BackgroundType::defaultBackground(), BackgroundType::picture("a"), BackgroundType::picture("a"),
                   BackgroundType::picture("b")})
                  .size(),
        4);
    EXPECT_EQ((QSet<ViewStyle> {ViewStyle::icon, ViewStyle::icon, ViewStyle::list}).size(), 2);
    EXPECT_EQ((QSet<ViewSort> {ViewSort::none, ViewSort::label, ViewSort::label}).size(), 2);
}
