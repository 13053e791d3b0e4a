/*
 * Exercises the saving of profile lists in two ways. With a hand-run queue and a recording write
 * function, nothing is written until runAll, so the tests can count queued flushes and inspect the
 * bytes they produce. With just a path, the writer works on a real file in a temporary folder, and
 * flushSynchronously or the destructor has to finish before that file is read. The last two tests
 * check the JSON array format itself, both its round trip and the exact errors for bad input.
 */
#include "ProfileTestSupport.h"
#include "TestPaths.h"
#include "profiles/JsonDecoding.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfilePersistence.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Holds copies, because the references handed to the write function need not outlive the call.
struct RecordedWrite
{
    QString path;
    QByteArray bytes;
};

QList<ProjectProfile> listOf(std::initializer_list<const char *> names)
{
    QList<ProjectProfile> profiles;
    for (const char *name : names)
        profiles.append(makeProfile(QString::fromUtf8(name)));
    return profiles;
}

// Decodes with the real reader, so malformed bytes throw instead of yielding a shorter list of
// names.
QStringList appNames(const QByteArray &bytes)
{
    QStringList names;
    for (const ProjectProfile &profile : decodeProfileFile(bytes))
        names.append(profile.appName);
    return names;
}

} // namespace

TEST(ProfilePersistence, BurstBeforeTheQueueRunsWritesOnceWithTheNewestList)
{
    auto queue = std::make_shared<ManualSerialQueue>();
    std::vector<RecordedWrite> writes;
    ProfilePersistence persistence(
        QStringLiteral("/unused/profiles.json"), queue, [&writes](const QString &path, const QByteArray &bytes) {
            writes.push_back({path, bytes});
            return true;
        });
    persistence.schedule(listOf({"One"}));
    persistence.schedule(listOf({"Two"}));
    persistence.schedule(listOf({"Three", "Four"}));
    // Three schedules share one queued flush: a later list replaces the waiting one, so "One" and
    // "Two" are not encoded at all.
    EXPECT_EQ(queue->queuedCount(), 1u);
    queue->runAll();
    // An ASSERT, as writes[0] below would be out of range if nothing was written.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(appNames(writes[0].bytes), QStringList({"Three", "Four"}));

    // Idle again: the next save queues a new flush.
    persistence.schedule(listOf({}));
    EXPECT_EQ(queue->queuedCount(), 1u);
    queue->runAll();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].bytes, QByteArray("[]"));
}

TEST(ProfilePersistence, ListsHandedOverDuringAWriteAreWrittenByTheSameFlush)
{
    auto queue = std::make_shared<ManualSerialQueue>();
    std::vector<QStringList> written;
    // The write function needs the writer, which is still being constructed when it receives that
    // function. The pointer must be set before the queue runs.
    ProfilePersistence *self = nullptr;
    ProfilePersistence persistence(QStringLiteral("/unused"), queue, [&](const QString &, const QByteArray &bytes) {
        written.push_back(appNames(bytes));
        // Without this condition each write would schedule another list and the flush would not
        // end.
        if (written.size() == 1) {
            self->schedule(listOf({"During1"}));
            self->schedule(listOf({"During2"}));
        }
        return true;
    });
    self = &persistence;
    persistence.schedule(listOf({"First"}));
    queue->runAll();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], QStringList({"First"}));
    // "During1" was replaced by "During2" while the first write was still running.
    EXPECT_EQ(written[1], QStringList({"During2"}));
    EXPECT_EQ(queue->queuedCount(), 0u);
}

TEST(ProfilePersistence, RealQueueWritesAtomicallyWithOwnerOnlyMode)
{
    TemporaryHome home;
    const QString path = home.file(QStringLiteral("profiles.json"));
    home.write(QStringLiteral("profiles.json"), "[old]");
    // Mode 0604 to start with, so the 0600 expected below can't simply be carried over from the
    // replaced file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    {
        ProfilePersistence persistence(path);
        for (int i = 0; i < 20; ++i)
            persistence.schedule(listOf({"A", "B"}));
        persistence.schedule(listOf({"Last"}));
        // Must come before the read, as a scheduled list may still be waiting on the queue.
        persistence.flushSynchronously();
        EXPECT_EQ(appNames(home.read(QStringLiteral("profiles.json"))), QStringList({"Last"}));
        EXPECT_EQ(modeOf(path), 0600u);
        persistence.schedule(listOf({"AtExit"}));
    }
    // Destroying the writer flushes what was still waiting.
    EXPECT_EQ(appNames(home.read(QStringLiteral("profiles.json"))), QStringList({"AtExit"}));
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"profiles.json"}));
}

TEST(ProfilePersistence, FailuresKeepThePreviousFileAndLaterWritesGoOn)
{
    TemporaryHome home;
    const QString path = home.file(QStringLiteral("profiles.json"));
    ProfilePersistence persistence(path);
    persistence.schedule(listOf({"Good"}));
    persistence.flushSynchronously();

    // A number JSON cannot hold: the list is dropped, the file stays.
    QList<ProjectProfile> broken = listOf({"Broken"});
    // JSON has no form for NaN, so this list fails while being encoded, before the file is
    // touched.
    broken[0].dmgDesign.windowWidth = std::nan("");
    persistence.schedule(broken);
    persistence.flushSynchronously();
    EXPECT_EQ(appNames(home.read(QStringLiteral("profiles.json"))), QStringList({"Good"}));

    // An unwritable folder: nothing changes, no crash; once writable again, the next save lands.
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The folder has mode 0500 here, so no new file can be created in it or moved into place.
    persistence.schedule(listOf({"Blocked"}));
    persistence.flushSynchronously();
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root is not held back by permission bits, so for root the blocked save may succeed.
    if (::geteuid() != 0) {
        EXPECT_EQ(appNames(home.read(QStringLiteral("profiles.json"))), QStringList({"Good"}));
    }
    persistence.schedule(listOf({"Later"}));
    persistence.flushSynchronously();
    EXPECT_EQ(appNames(home.read(QStringLiteral("profiles.json"))), QStringList({"Later"}));
}

TEST(ProfileFileFormat, CompactArrayThatReadsBack)
{
    QList<ProjectProfile> profiles = listOf({"Notes", "Photos"});
    const QByteArray bytes = encodeProfileFile(profiles);
    EXPECT_TRUE(bytes.startsWith("[{"));
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(decodeProfileFile(bytes), profiles);
    EXPECT_EQ(encodeProfileFile({}), QByteArray("[]"));

    const struct
    {
        const char *bytes;
        const char *message;
    } failures[] = {
        {"{}", "Expected an array but found an object at the top level."},
        {"[1]", "Expected an object but found a number at [0]."},
        {"", "The data is not valid JSON (illegal value at byte 0)."},
    };
    for (const auto &c : failures) {
        try {
            // Returning normally means bad input was accepted; ADD_FAILURE records that and lets
            // the remaining cases run.
            decodeProfileFile(QByteArray(c.bytes));
            ADD_FAILURE() << c.bytes;
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.bytes;
        }
    }
}

TEST(ProfileFileFormat, SampleFiles)
{
    // EXPECT is used because ASSERT can't be used in a function returning a value. If opening
    // fails, the empty bytes make the decoder throw.
    const auto read = [](const char *name) {
        QFile file(TestPaths::source(QStringLiteral("core/profiles/tests/data")) + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return decodeProfileFile(file.readAll());
    };
    EXPECT_TRUE(read("empty.json").isEmpty());
    const QList<ProjectProfile> newApp = read("new-app.json");
    ASSERT_EQ(newApp.size(), 1);
    EXPECT_EQ(newApp[0].webDeploy, WebDeployConfig());
    const QList<ProjectProfile> full = read("full.json");
    ASSERT_EQ(full.size(), 1);
    EXPECT_EQ(full[0].releases()[0].id(), QStringLiteral("1.2.0-45-1700000000.5"));
    EXPECT_FALSE(full[0].hasCompletedInitialSetup);
    EXPECT_EQ(full[0].webDeploy.provider, WebHostingProvider::githubPages);
    // An unset optional doesn't equal QString(), so this asks for a stored empty text, not a
    // missing key.
    EXPECT_EQ(full[0].webDeploy.deployHookURL, QString());
    EXPECT_EQ(decodeProfileFile(encodeProfileFile(full)), full);
    try {
        // One bad entry fails the whole read; "[1]" in the message is the zero-based index of the
        // second profile.
        read("missing-key.json");
        ADD_FAILURE();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The required key \"githubRelease\" is missing at [1]."));
    }
}
