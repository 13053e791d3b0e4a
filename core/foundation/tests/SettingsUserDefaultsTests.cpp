// The user defaults file: written whole without QSettings, read back by QSettings exactly as its own file, writes
// coalesced on a queue of their own, off the caller's thread, and a failed write keeping both the old file and the
// values.

#include "TestFiles.h"
#include "WarningTrap.h"
#include "foundation/ManualSerialQueue.h"
#include "foundation/SettingsUserDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The getters as they read a file through QSettings, which is how the program read its defaults before.
class QSettingsReader : public UserDefaults
{
public:
    explicit QSettingsReader(const QString &path)
        : m_settings(path, QSettings::IniFormat)
    {
    }

    void setValue(const QString &, const QVariant &) override { ADD_FAILURE() << "the reader only reads"; }
    void removeValue(const QString &) override { ADD_FAILURE() << "the reader only reads"; }
    QStringList keys() const { return m_settings.allKeys(); }

protected:
    QVariant storedValue(const QString &key) const override { return m_settings.value(key); }

private:
    QSettings m_settings;
};

QString quoted(const QStringList &items)
{
    QStringList parts;
    for (const QString &item : items)
        parts.append(QLatin1Char('"') + item + QLatin1Char('"'));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Everything a caller can learn about one key, in one comparable line.
std::string seen(const UserDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    QStringList items;
    for (const QVariant &item : value.toList())
        items.append(item.toString());
    const std::optional<qint64> integer = defaults.integerValue(key);
    const std::optional<double> number = defaults.doubleValue(key);
    return QStringList {QStringLiteral("contains %1").arg(defaults.contains(key)),
        QStringLiteral("bool %1").arg(defaults.boolValue(key)),
        QStringLiteral("string \"%1\"").arg(defaults.stringValue(key)),
        QStringLiteral("string list %1").arg(quoted(defaults.stringListValue(key))),
        QStringLiteral("integer %1").arg(integer ? QString::number(*integer) : QStringLiteral("none")),
        QStringLiteral("double %1").arg(number ? QString::number(*number, 'g', 17) : QStringLiteral("none")),
        QStringLiteral("data %1").arg(QString::fromLatin1(defaults.dataValue(key).toHex())),
        QStringLiteral("variant list %1").arg(quoted(items))}
        .join(QStringLiteral("; "))
        .toStdString();
}

// A copy of a file QSettings wrote in this process under a name it has not seen: QSettings keeps what it wrote
// in a process-wide cache and would answer from there, with the values' original types, not from the file.
QString unseenCopy(const QString &path, const QString &name)
{
    const QString copy = QFileInfo(path).dir().filePath(name);
    writeFile(copy, readFile(path));
    return copy;
}

struct Row
{
    const char *name;
    QString key;
    QVariant value;
};

const QList<Row> &awkwardRows()
{
    static const QList<Row> rows {
        {"true", QStringLiteral("monitoring.shareUsage"), true},
        {"false", QStringLiteral("releaseNotificationsEnabled"), false},
        {"integer", QStringLiteral("featureTips.exportTip.displayCount"), 3},
        {"negative 64-bit integer", QStringLiteral("big"), -(qint64(1) << 40)},
        {"instant", QStringLiteral("featureTips.lastDisplayedAt"), 787654321.125},
        {"fraction", QStringLiteral("fraction"), 0.1},
        {"plain text", QStringLiteral("apple_notary_email"), QStringLiteral("lena@example.org")},
        {"empty text", QStringLiteral("empty"), QString()},
        {"outer spaces", QStringLiteral("spaces"), QStringLiteral("  leading and trailing  ")},
        {"quotes", QStringLiteral("quotes"), QStringLiteral("say \"hi\" and \"bye\"")},
        {"separators", QStringLiteral("separators"), QStringLiteral("a, b; c=d")},
        {"backslashes", QStringLiteral("backslashes"), QStringLiteral("C:\\Users\\lena\\ and a last \\")},
        {"line breaks", QStringLiteral("lines"), QStringLiteral("one\ntwo\r\nthree\tfour\x01")},
        {"non-Latin", QStringLiteral("script"), QStringLiteral("Zürich 東京 Ελληνικά עברית 😀")},
        {"leading @", QStringLiteral("at"), QStringLiteral("@ByteArray(not bytes)")},
        {"zero character", QStringLiteral("zero"), QStringLiteral("a") + QChar(0) + QStringLiteral("7b")},
        {"release attempts JSON", QStringLiteral("monitoring.releaseAttempts"),
            QStringLiteral("[{\"id\":\"9F1C\",\"stages\":{\"archive\":1.5},\"note\":\"a, b\"}]")},
        {"empty list", QStringLiteral("deliveredReleaseNotifications"), QStringList()},
        {"one-item list", QStringLiteral("dmgConfirmedDefaultArtwork"),
            QStringList {QStringLiteral("6C0F6B0E-2B52-4E55-9C2D-3E9B2D7B0A11")}},
        {"one item with a comma", QStringLiteral("one"), QStringList {QStringLiteral("only, one")}},
        {"one empty item", QStringLiteral("oneEmpty"), QStringList {QString()}},
        {"awkward items", QStringLiteral("items"),
            QStringList {QStringLiteral(" padded "), QString(), QStringLiteral("a,b"), QStringLiteral("\"q\""),
                QStringLiteral("back\\slash"), QStringLiteral("two\nlines"), QStringLiteral("@at"),
                QStringLiteral("東京")}},
        {"one number in a list", QStringLiteral("monitoring.setupStages"), QVariantList {3}},
        {"numbers in a list", QStringLiteral("stages"), QVariantList {0, 1, 4}},
        {"onboarding progress", QStringLiteral("vellport_onboarding_v1"),
            QByteArray(R"({"stage":4,"profileID":"6C0F6B0E-2B52-4E55-9C2D-3E9B2D7B0A11","isActive":false})")},
        // Zeros and high bytes among digits that an escape before them could swallow: 00 01 "9abc" ff 80 "z" 00 00 "7".
        {"bytes with zeros", QStringLiteral("bytes"), QByteArray::fromHex("000139616263ff807a000037")},
        {"no bytes", QStringLiteral("noBytes"), QByteArray()},
        {"group", QStringLiteral("featureTips/exportTip/invalidated"), true},
        {"group named General", QStringLiteral("General/key"), QStringLiteral("in a group")},
        {"odd key", QStringLiteral("odd [key] = #1; 50% ü ✓/sub key"), QStringLiteral("odd")},
        {"other type", QStringLiteral("map"), QVariantMap {{QStringLiteral("k"), 1}}},
    };
    return rows;
}

TEST(SettingsUserDefaults, QSettingsReadsEveryValueBackAsFromItsOwnFile)
{
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours/defaults.ini"));
    const QString theirs = folder.filePath(QStringLiteral("theirs/defaults.ini"));
    {
        SettingsUserDefaults defaults(ours);
        QSettings settings(theirs, QSettings::IniFormat);
        for (const Row &row : awkwardRows()) {
            defaults.setValue(row.key, row.value);
            settings.setValue(row.key, row.value);
        }
        ASSERT_TRUE(defaults.sync());
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    // A file QSettings wrote, opened by the store, which then writes it again with one change.
    const QString rewritten = unseenCopy(theirs, QStringLiteral("rewritten.ini"));
    {
        SettingsUserDefaults defaults(rewritten);
        defaults.setValue(QStringLiteral("added"), 1);
        ASSERT_TRUE(defaults.sync());
    }

    // For a new file, byte for byte what QSettings writes.
    EXPECT_EQ(readFile(ours).toStdString(), readFile(theirs).toStdString());
    const QSettingsReader expected(unseenCopy(theirs, QStringLiteral("expected.ini")));
    const QSettingsReader written(ours);
    const QSettingsReader again(rewritten);
    const SettingsUserDefaults reopened(ours);
    EXPECT_EQ(written.keys(), expected.keys());
    for (const Row &row : awkwardRows()) {
        SCOPED_TRACE(row.name);
        const std::string before = seen(expected, row.key);
        EXPECT_EQ(seen(written, row.key), before);
        EXPECT_EQ(seen(again, row.key), before);
        EXPECT_EQ(seen(reopened, row.key), before);
        EXPECT_EQ(written.value(row.key), expected.value(row.key));
    }
    EXPECT_EQ(again.integerValue(QStringLiteral("added")), 1);
}

// QSettings writes a group named "general" in any case as "General"; the store keeps the key as it was given.
TEST(SettingsUserDefaults, KeepsAGroupNamedGeneralApartFromTheKeysWithoutAGroup)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    {
        SettingsUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("key"), 1);
        defaults.setValue(QStringLiteral("General/key"), 2);
        defaults.setValue(QStringLiteral("general/key"), 3);
    }
    const QSettingsReader written(path);
    EXPECT_EQ(written.keys(),
        (QStringList {QStringLiteral("General/key"), QStringLiteral("general/key"), QStringLiteral("key")}));
    EXPECT_EQ(written.integerValue(QStringLiteral("general/key")), 3);
    EXPECT_EQ(written.integerValue(QStringLiteral("General/key")), 2);
}

// Keys are taken as QSettings takes them: extra slashes dropped, a removed key taking its sub-keys along.
TEST(SettingsUserDefaults, KeysBehaveAsTheyDidInQSettings)
{
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours.ini"));
    const QString theirs = folder.filePath(QStringLiteral("theirs.ini"));
    {
        SettingsUserDefaults defaults(ours);
        QSettings settings(theirs, QSettings::IniFormat);
        const auto set = [&](const QString &key, const QVariant &value) {
            defaults.setValue(key, value);
            settings.setValue(key, value);
        };
        const auto remove = [&](const QString &key) {
            defaults.removeValue(key);
            settings.remove(key);
        };
        set(QStringLiteral("/featureTips//exportTip/displayCount/"), 2);
        set(QStringLiteral("featureTips/exportTip"), QStringLiteral("itself"));
        set(QStringLiteral("featureTips/exportTipOther"), 3);
        set(QStringLiteral("featureTips/importTip/displayCount"), 4);
        remove(QStringLiteral("featureTips/exportTip"));
        set(QStringLiteral("monitoring.updateID"), QStringLiteral("u1"));
        remove(QStringLiteral("monitoring.update"));
        remove(QStringLiteral("absent"));
        EXPECT_EQ(seen(defaults, QStringLiteral("featureTips/importTip/displayCount")),
            seen(QSettingsReader(theirs), QStringLiteral("featureTips/importTip/displayCount")));
    }
    const QSettingsReader expected(unseenCopy(theirs, QStringLiteral("expected.ini")));
    const QSettingsReader written(ours);
    EXPECT_EQ(written.keys(), expected.keys());
    for (const QString &key : expected.keys())
        EXPECT_EQ(seen(written, key), seen(expected, key)) << key.toStdString();
}

// A change is written on the store's queue, never by the caller: a burst of changes is one write, which takes the
// values as they are when it runs; a failed write keeps every value for the next change or sync.
TEST(SettingsUserDefaults, ABurstOfChangesIsOneWriteOnTheQueueAndAFailedWriteKeepsTheValues)
{
    QTemporaryDir folder;
    // A file where the settings folder should be: no write can succeed, whoever runs the test.
    const QString blocker = folder.filePath(QStringLiteral("Vellport"));
    writeFile(blocker, "not a folder");
    const QString path = folder.filePath(QStringLiteral("Vellport/Vellport.conf"));
    const QString warning = QStringLiteral("Could not save the settings to \"%1\": The folder %2 could not be created.")
                                .arg(path, blocker);
    const WarningTrap warnings;
    auto queue = std::make_shared<ManualSerialQueue>();
    SettingsUserDefaults defaults(path, queue);

    for (int n = 0; n < 40; ++n)
        defaults.setValue(QStringLiteral("featureTips.tip%1.displayCount").arg(n), n);
    EXPECT_EQ(warnings.messages(), QStringList()) << "written by the caller";
    EXPECT_EQ(queue->queuedCount(), 1u) << "one write for the burst";
    queue->runAll();
    EXPECT_EQ(warnings.messages(), QStringList {warning});
    QCoreApplication::processEvents();
    EXPECT_EQ(queue->queuedCount(), 0u) << "a failed write is not retried on its own";
    EXPECT_EQ(defaults.integerValue(QStringLiteral("featureTips.tip39.displayCount")), 39);
    EXPECT_FALSE(defaults.sync());
    EXPECT_EQ(warnings.messages(), (QStringList {warning, warning}));

    // Once the folder can be made, the next write takes everything kept, and later changes follow on the queue.
    QFile::remove(blocker);
    EXPECT_TRUE(defaults.sync());
    EXPECT_EQ(QSettingsReader(path).keys().size(), 40);
    defaults.setValue(QStringLiteral("featureTips.tip0.displayCount"), 100);
    defaults.removeValue(QStringLiteral("featureTips.tip1.displayCount"));
    EXPECT_EQ(QSettingsReader(unseenCopy(path, QStringLiteral("before.ini")))
                  .integerValue(QStringLiteral("featureTips.tip0.displayCount")),
        0);
    queue->runAll();
    const QSettingsReader written(unseenCopy(path, QStringLiteral("after.ini")));
    EXPECT_EQ(written.integerValue(QStringLiteral("featureTips.tip0.displayCount")), 100);
    EXPECT_FALSE(written.contains(QStringLiteral("featureTips.tip1.displayCount")));
    EXPECT_EQ(warnings.messages().size(), 2);
}

// sync() waits for the write already queued and writes the state as it is last; a failed write in between loses
// nothing: the file keeps its last whole state, and every change reaches it with the next write that can be made.
TEST(SettingsUserDefaults, AFlushWritesTheLastStateAndAFailedWriteLosesNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vellport/Vellport.conf"));
    auto queue = std::make_shared<ManualSerialQueue>();
    SettingsUserDefaults defaults(path, queue);
    defaults.setValue(QStringLiteral("studio_all_in_one_mode"), true);
    defaults.setValue(QStringLiteral("apple_notary_email"), QStringLiteral("lena@example.org"));
    ASSERT_TRUE(defaults.sync());
    const QByteArray first = readFile(path);

    // The settings folder is replaced by a file: the queued write fails and the file that was there is gone with
    // its folder, as on a disk that lost it; the values stay.
    const WarningTrap warnings;
    QDir(folder.filePath(QStringLiteral("Vellport"))).removeRecursively();
    writeFile(folder.filePath(QStringLiteral("Vellport")), "not a folder");
    defaults.setValue(QStringLiteral("apple_notary_email"), QStringLiteral("mira@example.org"));
    defaults.removeValue(QStringLiteral("studio_all_in_one_mode"));
    queue->runAll();
    EXPECT_EQ(warnings.messages().size(), 1);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("apple_notary_email")), QStringLiteral("mira@example.org"));

    // The folder comes back with the first state; a change queued, another made after it: the flush writes both.
    QFile::remove(folder.filePath(QStringLiteral("Vellport")));
    writeFile(path, first);
    defaults.setValue(QStringLiteral("releaseNotificationsEnabled"), false);
    defaults.setValue(QStringLiteral("deliveredReleaseNotifications"), QStringList {QStringLiteral("a")});
    EXPECT_EQ(queue->queuedCount(), 1u);
    EXPECT_TRUE(defaults.sync());
    EXPECT_EQ(queue->queuedCount(), 0u);
    const QSettingsReader written(unseenCopy(path, QStringLiteral("flushed.ini")));
    EXPECT_EQ(written.stringValue(QStringLiteral("apple_notary_email")), QStringLiteral("mira@example.org"));
    EXPECT_FALSE(written.contains(QStringLiteral("studio_all_in_one_mode")));
    EXPECT_FALSE(written.boolValue(QStringLiteral("releaseNotificationsEnabled"), true));
    EXPECT_EQ(
        written.stringListValue(QStringLiteral("deliveredReleaseNotifications")), QStringList {QStringLiteral("a")});
    // Nothing left to write: a second flush does not touch the queue.
    EXPECT_TRUE(defaults.sync());
    EXPECT_EQ(warnings.messages().size(), 1);
}

// On the store's own worker queue, every change of a long run of edits reaches the file, in order: the flush
// leaves the last value, whatever writes were under way.
TEST(SettingsUserDefaults, OnItsWorkerQueueTheFlushLeavesTheLastValue)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    SettingsUserDefaults defaults(path);
    for (int n = 0; n < 400; ++n) {
        defaults.setValue(QStringLiteral("featureTips.exportTip.displayCount"), n);
        defaults.setValue(QStringLiteral("tip%1").arg(n % 7), n);
    }
    ASSERT_TRUE(defaults.sync());
    const QSettingsReader written(path);
    EXPECT_EQ(written.integerValue(QStringLiteral("featureTips.exportTip.displayCount")), 399);
    for (int n = 393; n < 400; ++n)
        EXPECT_EQ(written.integerValue(QStringLiteral("tip%1").arg(n % 7)), n);
}

TEST(SettingsUserDefaults, DestructionWritesWhatIsPending)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    {
        SettingsUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("studio_all_in_one_mode"), true);
    }
    EXPECT_TRUE(QSettingsReader(path).boolValue(QStringLiteral("studio_all_in_one_mode")));
    // Only the file itself: no temporary or lock file beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("defaults.ini")});
}

TEST(SettingsUserDefaults, ChangesFromSeveralThreadsAllReachTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    constexpr int kThreads = 4;
    constexpr int kKeys = 150;
    {
        SettingsUserDefaults defaults(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&defaults, t] {
                for (int n = 0; n < kKeys; ++n) {
                    defaults.setValue(QStringLiteral("thread%1/key%2").arg(t).arg(n), n);
                    defaults.setValue(QStringLiteral("thread%1/gone%2").arg(t).arg(n), n);
                    defaults.removeValue(QStringLiteral("thread%1/gone%2").arg(t).arg(n));
                    if (n % 50 == 0)
                        defaults.sync();
                }
            });
        }
        // The store's queue writes while the threads change values.
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_TRUE(defaults.sync());
    }
    const QSettingsReader written(path);
    EXPECT_EQ(written.keys().size(), kThreads * kKeys);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(written.integerValue(QStringLiteral("thread%1/key%2").arg(t).arg(kKeys - 1)), kKeys - 1);
}

} // namespace
