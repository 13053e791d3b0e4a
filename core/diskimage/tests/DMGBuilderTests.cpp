#include "AliasFields.h"
#include "AwaitTask.h"
#include "FakeMainScreen.h"
#include "MacToolsEnvironment.h"
#include "Tessera.h"
#include "TestFiles.h"
#include "WaitUntil.h"
#include "alias/AliasManager.h"
#include "diskimage/DMGBackgroundRenderer.h"
#include "diskimage/DMGBuilder.h"
#include "foundation/ManualClock.h"
#include "foundation/VellportError.h"
#include "tools/ProcessExecutionError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// What a build that runs on by itself ended with.
struct DMGBuildOutcome
{
    // Set at the end of a failed build too, so it means "over", not "succeeded"; a null `failure`
    // is what marks success.
    bool done = false;
    std::exception_ptr failure;
};

namespace DMGBuilderTestsDetail {

// Lets a test watch a build without waiting for it. Both parameters are taken by value and so live
// in the coroutine's frame while it is suspended, and the shared outcome stays readable from the
// test.
QCoro::Task<void> collect(QCoro::Task<QString> building, std::shared_ptr<DMGBuildOutcome> outcome)
{
    try {
        co_await std::move(building);
    } catch (...) {
        // Stored rather than rethrown, and stored before `done` is set, so whoever sees `done`
        // also sees the final failure.
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
}

} // namespace DMGBuilderTestsDetail

namespace {

QStringList entries(const QString &folder)
{
    // Hidden brings in ".DS_Store" and ".background"; System also lists a link whose target does
    // not exist, as the Applications link may be on the machine that runs the tests. Sorting by
    // name makes comparison with fixed lists possible.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What the image holds, without the label that the stand-in puts on every mounted volume.
QStringList volumeEntries(const QString &mountPoint)
{
    QStringList found = entries(mountPoint);
    found.removeOne(QString::fromLatin1(AliasManager::volumeLabelName));
    return found;
}

// One build's world: the stand-in tools, a temporary folder of its own (so leftovers show), a small
// fake app and a place for the image.
class DMGBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temporary = work.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        // The staging folder, scratch image, mount point and artwork copies are all expected
        // directly under this folder, which is why an empty listing after a build proves that it
        // cleaned up.
        tools.setVariable("TMPDIR", temporary.toUtf8());
        app = makeApp(QStringLiteral("My App.app"));
        output = work.filePath(QStringLiteral("out/My App.dmg"));
        QDir().mkpath(QFileInfo(output).path());
    }

    QString makeApp(const QString &name)
    {
        const QString bundle = work.filePath(QStringLiteral("src/") + name);
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "<plist version=\"1.0\"><dict/></plist>\n");
        const QString binary = bundle + QStringLiteral("/Contents/MacOS/App");
        writeFile(binary, "#!/bin/sh\n");
        // These bits are mode 0755. The executable bit is the part that a careless copy would
        // lose, and the styled image test looks for the same mode inside the volume.
        QFile::setPermissions(binary,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther);
        const QString framework = bundle + QStringLiteral("/Contents/Frameworks/Kit.framework");
        writeFile(framework + QStringLiteral("/Versions/A/Kit"), "kit");
        // The link's text is the bare name "A", relative to its own folder, as in real frameworks.
        // It must arrive in the image as a link, not as a second copy.
        QFile::link(QStringLiteral("A"), framework + QStringLiteral("/Versions/Current"));
        return bundle;
    }

    DMGBuildOptions options(std::optional<DMGBackgroundType> type = DMGBackgroundType::plain) const
    {
        DMGBuildOptions result;
        result.appURL = app;
        result.outputDMGURL = output;
        // May be absent, which stands for a profile that carries no artwork choice.
        result.config.backgroundType = type;
        // An empty name makes the build derive the volume's name from the app, here "My App".
        result.config.volumeName = QString();
        return result;
    }

    DMGBuilder builder(std::shared_ptr<Clock> clock = Clock::system()) const
    {
        // The height of 875 differs from the writer's fallback of 900 on purpose: a window 400
        // high opens at 237 with this screen and at 250 with the fallback, so the two cannot be
        // confused.
        return DMGBuilder(ProcessRunner(clock), TesseraWriter(FakeMainScreen::of(QSizeF(1440, 875))));
    }

    QString build(const DMGBuildOptions &buildOptions, CancellationToken cancel = {})
    {
        // The temporary builder lives until the end of this full expression, and so for as long as
        // the build is awaited.
        return awaitTask(builder().build(buildOptions, logSink(), cancel));
    }

    std::function<void(const QString &)> logSink()
    {
        // The line is recorded before the hook runs, so a hook finds it in `lines`. The sink
        // refers to the fixture and must not outlive it.
        return [this](const QString &line) {
            lines.append(line);
            if (onLine)
                onLine(line);
        };
    }

    // The error a failing build throws, as domain, code and sentence.
    template<typename Error = VellportError>
    Error buildFailure(const DMGBuildOptions &buildOptions, std::shared_ptr<Clock> clock = Clock::system(),
        CancellationToken cancel = {})
    {
        // Only the requested type is caught. Another exception passes through and fails the test
        // under its own name, so a wrong error type cannot go unnoticed.
        try {
            awaitTask(builder(clock).build(buildOptions, logSink(), cancel));
        } catch (const Error &error) {
            return error;
        }
        ADD_FAILURE() << "the build did not fail as expected";
        // There is no error to return at this point, so throwing ends the test instead of letting
        // it go on with a made-up value.
        throw std::runtime_error("no failure");
    }

    // Opens a finished image read-only through the stand-in, as a user would mount it.
    QString openImage(const QString &image)
    {
        // One image opens at one place at a time.
        for (int earlier = 1; earlier <= opened; ++earlier)
            QProcess::execute(QStringLiteral("/usr/bin/env"),
                {QStringLiteral("hdiutil"), QStringLiteral("detach"),
                    work.filePath(QStringLiteral("opened%1").arg(earlier))});
        // Numbers start at 1 and only grow, so the loop above reaches each earlier mount of this
        // test. Detaching one that is already gone does no harm, as the exit status is ignored
        // there.
        const QString mount = work.filePath(QStringLiteral("opened%1").arg(++opened));
        QProcess process;
        // env looks hdiutil up on the PATH instead of at a fixed place. Mounting read-only keeps
        // the checks from changing the image they examine.
        process.start(QStringLiteral("/usr/bin/env"),
            {QStringLiteral("hdiutil"), QStringLiteral("attach"), image, QStringLiteral("-mountpoint"), mount,
                QStringLiteral("-readonly"), QStringLiteral("-nobrowse")});
        process.waitForFinished(kHangGuardMs);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // nothing.
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return mount;
    }

    QStringList hdiutilVerbs() const
    {
        QStringList verbs;
        // A forced call gets a suffix, so a plain detach followed by a forced one reads "detach",
        // "detach-force" and the expected lists show both kind and order.
        for (const auto &call : tools.calls(QStringLiteral("hdiutil")))
            verbs.append(call.arguments.value(0) + (call.arguments.contains(QStringLiteral("-force")) ? "-force" : ""));
        return verbs;
    }

    std::optional<MacToolsEnvironment::Call> hdiutilCall(const QString &verb) const
    {
        // Returns the earliest match, so a loop has to clear the recorded calls before each build
        // or it would look at the previous one.
        for (const auto &call : tools.calls(QStringLiteral("hdiutil")))
            if (call.arguments.value(0) == verb)
                return call;
        return std::nullopt;
    }

    MacToolsEnvironment tools;
    QTemporaryDir work;
    QString temporary;
    QString app;
    QString output;
    QStringList lines;
    // Runs inside the build's own log call, before the build takes its next step; empty unless a
    // test sets it.
    std::function<void(const QString &)> onLine;
    // Number of mounts made by openImage, and the number in the latest one's folder name.
    int opened = 0;
};

const QRegularExpression kUuidName(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));

bool isTemporaryItem(const QString &path, const QString &folder, const QString &prefix, const QString &suffix = {})
{
    const QFileInfo info(path);
    if (info.path() != folder || !info.fileName().startsWith(prefix) || !info.fileName().endsWith(suffix))
        return false;
    // Takes the known prefix and suffix off, so only the part that varies from build to build is
    // matched.
    const QString middle = info.fileName().mid(prefix.size()).chopped(suffix.size());
    // The pattern is anchored at its start only, so the length is what rejects trailing text: 32
    // hexadecimal digits and 4 hyphens make 36.
    return middle.size() == 36 && kUuidName.match(middle).hasMatch();
}

TEST_F(DMGBuilderTest, BuildsAStyledImageFromAFakeApp)
{
    DMGBuildOptions buildOptions = options(DMGBackgroundType::defaultTemplate);
    // Differs from the app's name, so the checks below show that the design's name wins.
    buildOptions.config.volumeName = QStringLiteral("My App Installer");
    EXPECT_EQ(build(buildOptions), output);

    EXPECT_EQ(lines,
        QStringList({QStringLiteral("Applying default Vellport installer artwork..."),
            QStringLiteral("Creating image volume 'My App Installer'..."),
            QStringLiteral("   Applying Finder layout on the mounted installer volume..."),
            QStringLiteral("Compressing disk image with UDZO..."),
            QStringLiteral("Success: Successfully built DMG: My App.dmg")}));

    // The argument lists, with the temporary names the build chose.
    const auto create = hdiutilCall(QStringLiteral("create"));
    ASSERT_TRUE(create);
    // The names are random, so they are picked out by position first. Comparing the complete list
    // afterwards confirms that the positions were right.
    const QString staging = create->arguments.value(2);
    const QString image = create->arguments.value(11);
    EXPECT_TRUE(isTemporaryItem(staging, temporary, QStringLiteral("vellport_dmg_"))) << staging.toStdString();
    EXPECT_TRUE(isTemporaryItem(image, temporary, QStringLiteral("temp_"), QStringLiteral(".dmg")));
    EXPECT_EQ(create->arguments,
        QStringList({QStringLiteral("create"), QStringLiteral("-srcfolder"), staging, QStringLiteral("-volname"),
            QStringLiteral("My App Installer"), QStringLiteral("-fs"), QStringLiteral("HFS+"),
            QStringLiteral("-fsargs"), QStringLiteral("-c c=64,a=16,e=16"), QStringLiteral("-format"),
            QStringLiteral("UDRW"), image, QStringLiteral("-quiet")}));
    const auto attach = hdiutilCall(QStringLiteral("attach"));
    ASSERT_TRUE(attach);
    const QString mountPoint = attach->arguments.value(3);
    EXPECT_TRUE(isTemporaryItem(mountPoint, temporary, QStringLiteral("vellport_volume_")));
    EXPECT_EQ(attach->arguments,
        QStringList({QStringLiteral("attach"), image, QStringLiteral("-mountpoint"), mountPoint,
            QStringLiteral("-nobrowse"), QStringLiteral("-noautoopen"), QStringLiteral("-readwrite")}));
    // After a layout that was written without trouble, the volume is released without force.
    EXPECT_EQ(hdiutilCall(QStringLiteral("detach"))->arguments, QStringList({QStringLiteral("detach"), mountPoint}));
    EXPECT_EQ(hdiutilCall(QStringLiteral("convert"))->arguments,
        QStringList({QStringLiteral("convert"), image, QStringLiteral("-format"), QStringLiteral("UDZO"),
            QStringLiteral("-o"), output, QStringLiteral("-quiet")}));
    EXPECT_EQ(hdiutilVerbs(), QStringList({"create", "attach", "detach", "convert"}));
    const auto sips = tools.calls(QStringLiteral("sips"));
    ASSERT_EQ(sips.size(), 1);
    const QString stagedArt = staging + QStringLiteral("/.background/background.png");
    // sips takes the height before the width: a window of 660 x 400 points gives 800, then 1320
    // pixels, at twice the usual 72 dots per inch. Input and output are the same staged file.
    EXPECT_EQ(sips.first().arguments,
        QStringList({QStringLiteral("-z"), QStringLiteral("800"), QStringLiteral("1320"), QStringLiteral("-s"),
            QStringLiteral("dpiWidth"), QStringLiteral("144.0"), QStringLiteral("-s"), QStringLiteral("dpiHeight"),
            QStringLiteral("144.0"), stagedArt, QStringLiteral("--out"), stagedArt}));
    EXPECT_TRUE(tools.calls(QStringLiteral("codesign")).isEmpty());

    // What a user finds in the image.
    EXPECT_TRUE(readFile(output).startsWith("\x1f\x8b")) << "UDZO is compressed";
    const QString volume = openImage(output);
    EXPECT_EQ(volumeEntries(volume), QStringList({".DS_Store", ".background", "Applications", "My App.app"}));
    EXPECT_EQ(QFileInfo(volume + QStringLiteral("/Applications")).symLinkTarget(), QStringLiteral("/Applications"));
    const QString bundle = volume + QStringLiteral("/My App.app/Contents");
    EXPECT_EQ(readFile(bundle + QStringLiteral("/Info.plist")), readFile(app + QStringLiteral("/Contents/Info.plist")));
    // Follows the mode set in makeApp through staging, imaging and compression.
    EXPECT_EQ(std::filesystem::status((bundle + QStringLiteral("/MacOS/App")).toStdString()).permissions(),
        std::filesystem::perms(0755));
    EXPECT_TRUE(QFileInfo(bundle + QStringLiteral("/Frameworks/Kit.framework/Versions/Current")).isSymLink());
    const QImage art(volume + QStringLiteral("/.background/background.png"));
    EXPECT_EQ(art.size(), QSize(1320, 800));
    EXPECT_NEAR(art.dotsPerMeterX() * 0.0254, 144.0, 0.05);

    // The Finder layout as the writer stored it, the background picture named by its alias.
    const Tessera layout = Tessera::fromPath(volume + QStringLiteral("/.DS_Store"));
    QStringList ids;
    for (const auto &record : layout.records)
        ids.append(record.id());
    ids.sort();
    // Three records describe the folder itself and two place the icons. The writer silently leaves
    // out a window or icon record that is out of range, so the full list shows that none was
    // dropped here.
    EXPECT_EQ(ids, QStringList({".-bwsp", ".-fwi0", ".-icvp", "Applications-Iloc", "My App.app-Iloc"}));
    EXPECT_EQ(layout.backgroundType()->kind(), BackgroundType::Kind::picture);
    EXPECT_EQ(layout.iconPosition(QStringLiteral("My App.app")), std::make_pair(qint64(165), qint64(235)));
    // On the 1440 x 875 screen: (1440 - 660) / 2 = 390, and (875 - 400) / 2 = 237.5, truncated to
    // 237.
    EXPECT_EQ(layout.windowSettings()->windowBounds, QStringLiteral("{{390, 237}, {660, 400}}"));

    // Nothing of the build is left behind.
    EXPECT_TRUE(entries(temporary).isEmpty()) << entries(temporary).join(", ").toStdString();
}

TEST_F(DMGBuilderTest, TheBackgroundAliasNamesTheImagesOwnVolume)
{
    // On a user's Mac the image mounts as its own volume, named as it was created: the alias must look for the
    // picture there, not on the volume that held the build's temporary mount point.
    DMGBuildOptions buildOptions = options(DMGBackgroundType::defaultTemplate);
    buildOptions.config.volumeName = QStringLiteral("My App Installer");
    build(buildOptions);
    // Read from the build's own attach call; openImage mounts the finished image at another place.
    const QString mountPoint = hdiutilCall(QStringLiteral("attach"))->arguments.value(3);

    const QString volume = openImage(output);
    const auto icons = Tessera::fromPath(volume + QStringLiteral("/.DS_Store")).iconViewSettings();
    ASSERT_TRUE(icons && icons->backgroundImageAlias);
    const QByteArray &alias = *icons->backgroundImageAlias;
    const AliasFields fields = AliasFields::read(alias);
    // The size written in the record covers the whole stored value, so nothing is cut off or left
    // hanging at the end.
    EXPECT_EQ(fields.recordSize, quint32(alias.size()));
    EXPECT_EQ(fields.version, 2u);
    EXPECT_EQ(fields.kind, 0u);
    EXPECT_EQ(fields.volumeName, QByteArray("My App Installer"));
    // The volume's creation date, the same whenever the image is mounted.
    const QFileInfo label(volume + QLatin1Char('/') + QString::fromLatin1(AliasManager::volumeLabelName));
    // Alias dates count seconds from the start of 1904 and Qt's from 1970; the constant is the
    // difference, 24107 days of 86400 seconds.
    EXPECT_EQ(fields.volumeDate, quint32(label.lastModified().toSecsSinceEpoch() + 2082844800));
    EXPECT_EQ(fields.fileSystem, QByteArray("H+"));
    EXPECT_EQ(fields.volumeType, 5u);
    EXPECT_NE(fields.parentDirectoryID, 0u);
    EXPECT_EQ(fields.fileName, QByteArray("background.png"));
    EXPECT_NE(fields.fileNumber, 0u);
    EXPECT_EQ(fields.levelsFrom, 0u) << "the alias is relative to the volume's root";
    EXPECT_EQ(fields.levelsTo, 1u);
    EXPECT_EQ(fields.extras.value(AliasManager::parentDirectoryName), QByteArray(".background"));
    // One folder, ".background", lies between the root and the picture, so the list holds a single
    // four-byte number.
    EXPECT_EQ(fields.extras.value(AliasManager::directoryIDs).size(), 4);
    EXPECT_EQ(
        fields.extras.value(AliasManager::absolutePath), QByteArray("My App Installer:.background:background.png"));
    EXPECT_EQ(fields.text(AliasManager::unicodeFilename), QStringLiteral("background.png"));
    EXPECT_EQ(fields.text(AliasManager::unicodeVolumeName), QStringLiteral("My App Installer"));
    EXPECT_EQ(fields.extras.value(AliasManager::posixPath), QByteArray("/.background/background.png"));
    // The one field that still holds the build's temporary mount point. The POSIX path above is
    // relative to the volume's root, so it holds wherever the image is mounted.
    EXPECT_EQ(fields.extras.value(AliasManager::posixMountPoint), mountPoint.toUtf8());
    EXPECT_TRUE(fields.endsWithEndMark);
}

TEST_F(DMGBuilderTest, ADefaultBuilderMadeOnAnyThreadCentresOnTheGuiScreen)
{
    // The screen is the GUI thread's; the builder is made elsewhere and the layout written on a worker thread.
    std::optional<DMGBuilder> made;
    // Joining before `made` is used ensures that the builder is complete when this thread reads
    // it.
    std::thread([&made] { made.emplace(); }).join();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // On a screen of the fallback's size the test would pass even if the real screen were never
    // asked.
    ASSERT_NE(screen, QSize(1440, 900)) << "the test needs a screen unlike the fall-back";

    // Waiting here keeps this thread's event loop turning. The layout writer's thread needs that,
    // because its question about the screen is queued to this thread and blocks until it is
    // answered.
    awaitTask(made->build(options(DMGBackgroundType::plain), logSink()));
    // Repeats the writer's rule: centre, truncate, then keep at least 50 from the edge. A screen
    // 800 wide gives 70; one 700 wide would give 20, which is raised to 50.
    const qint64 left = std::max<qint64>(qint64((screen.width() - 660) * 0.5), 50);
    const qint64 top = std::max<qint64>(qint64((screen.height() - 400) * 0.5), 50);
    const Tessera layout = Tessera::fromPath(openImage(output) + QStringLiteral("/.DS_Store"));
    EXPECT_EQ(layout.windowSettings()->windowBounds, QStringLiteral("{{%1, %2}, {660, 400}}").arg(left).arg(top));
    // The position is stored twice, as text in the window settings and as numbers in the bounds
    // record, and the two must agree.
    EXPECT_EQ(layout.windowBounds()->left, left);
    EXPECT_EQ(layout.windowBounds()->top, top);
}

TEST_F(DMGBuilderTest, VolumeNameComesFromTheDesignOrTheApp)
{
    struct Case
    {
        QString bundle;
        QString volumeName;
        QString expected;
    };
    // A derived volume name loses each trailing ".app", so "Tools.app.app" becomes "Tools", while
    // the title in the artwork loses only one. A name given by the design is used as it stands.
    const Case cases[] = {
        {QStringLiteral("My App.app"), QString(), QStringLiteral("My App")},
        {QStringLiteral("Tools.app.app"), QString(), QStringLiteral("Tools")},
        {QStringLiteral("Tools.app.app"), QStringLiteral("Tools Setup"), QStringLiteral("Tools Setup")},
    };
    for (const Case &c : cases) {
        tools.clearCalls();
        DMGBuildOptions buildOptions = options();
        buildOptions.appURL = makeApp(c.bundle);
        buildOptions.config.volumeName = c.volumeName;
        build(buildOptions);
        const auto create = hdiutilCall(QStringLiteral("create"));
        ASSERT_TRUE(create);
        EXPECT_EQ(create->arguments.value(4), c.expected) << c.bundle.toStdString();
        // Only the volume's name is shortened; the bundle inside keeps its full file name.
        EXPECT_TRUE(volumeEntries(openImage(output)).contains(c.bundle));
    }
}

TEST_F(DMGBuilderTest, PlainImageHasNoArtwork)
{
    EXPECT_EQ(build(options(DMGBackgroundType::plain)), output);
    EXPECT_EQ(lines.first(), QStringLiteral("Building plain unstyled Finder DMG..."));
    EXPECT_TRUE(tools.calls(QStringLiteral("sips")).isEmpty());
    // A plain image is mounted as well, because the window and icon layout is written for it too;
    // only the picture is left out.
    EXPECT_EQ(hdiutilVerbs(), QStringList({"create", "attach", "detach", "convert"}));
    EXPECT_EQ(volumeEntries(openImage(output)), QStringList({".DS_Store", "Applications", "My App.app"}));
    EXPECT_TRUE(entries(temporary).isEmpty());
}

TEST_F(DMGBuilderTest, CustomArtworkIsCopiedResampledAndStaged)
{
    const QString picture = work.filePath(QStringLiteral("art/picture.png"));
    // The source is 4:3 and the target, 1080 x 720, is 3:2, so the expected size shows stretching
    // to the window instead of keeping the proportions. A single colour survives resampling
    // exactly, which allows an exact pixel check.
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(QColor(200, 10, 10));
    QDir().mkpath(QFileInfo(picture).path());
    ASSERT_TRUE(source.save(picture));
    const QByteArray original = readFile(picture);

    // A profile without an artwork choice but with a picture path is treated like one that chose
    // custom artwork.
    for (const std::optional<DMGBackgroundType> &type :
        {std::optional(DMGBackgroundType::custom), std::optional<DMGBackgroundType>()}) {
        tools.clearCalls();
        lines.clear();
        DMGBuildOptions buildOptions = options(type);
        buildOptions.config.backgroundPath = picture;
        buildOptions.config.windowWidth = 540;
        buildOptions.config.windowHeight = 360;
        build(buildOptions);
        EXPECT_EQ(lines.first(), QStringLiteral("Applying custom DMG artwork..."));
        const auto sips = tools.calls(QStringLiteral("sips"));
        // Resampled twice: the first call works on a private copy in the temporary folder, which
        // is what keeps the user's own file untouched.
        ASSERT_EQ(sips.size(), 2);
        const QString copy = sips[0].arguments.value(9);
        EXPECT_TRUE(isTemporaryItem(copy, temporary, QStringLiteral("vellport_bg_"), QStringLiteral(".png")));
        for (const auto &call : sips) {
            EXPECT_EQ(call.arguments.mid(0, 3), QStringList({"-z", "720", "1080"}));
            // Arguments 9 and 11 are the input and the output, so each call rewrites its file in
            // place.
            EXPECT_EQ(call.arguments.value(9), call.arguments.value(11));
        }
        const QImage staged(openImage(output) + QStringLiteral("/.background/background.png"));
        EXPECT_EQ(staged.size(), QSize(1080, 720));
        EXPECT_EQ(staged.pixelColor(500, 300), QColor(200, 10, 10));
        EXPECT_EQ(readFile(picture), original) << "the user's picture is never changed";
        EXPECT_TRUE(entries(temporary).isEmpty());
    }
}

TEST_F(DMGBuilderTest, CustomArtworkThatIsMissingFailsBeforeMounting)
{
    // Three ways to have no picture: a path that leads nowhere, an empty path and no path at all.
    // All three must end the same way.
    for (const std::optional<QString> &path : {std::optional(work.filePath(QStringLiteral("gone.png"))),
             std::optional(QString()), std::optional<QString>()}) {
        tools.clearCalls();
        lines.clear();
        DMGBuildOptions buildOptions = options(DMGBackgroundType::custom);
        buildOptions.config.backgroundPath = path;
        const VellportError error = buildFailure(buildOptions);
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport.DMG"));
        EXPECT_EQ(error.code(), 500);
        EXPECT_EQ(error.message(),
            QStringLiteral("The installer artwork could not be prepared. Check the artwork and rebuild."));
        // The missing picture is not announced when it is looked for. The build goes on to create
        // the scratch image and gives up before mounting it, so "create" is the only call.
        EXPECT_EQ(lines, QStringList({QStringLiteral("Creating image volume 'My App'...")}));
        EXPECT_EQ(hdiutilVerbs(), QStringList({"create"}));
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_TRUE(entries(temporary).isEmpty());
    }
}

TEST_F(DMGBuilderTest, DefaultArtworkThatCannotBeRenderedIsAWarningThenAFailure)
{
    DMGBuildOptions buildOptions = options(DMGBackgroundType::defaultTemplate);
    // Doubled, this is 4 million pixels a side, or 1.6e13 in all. Each side still fits an int, but
    // no bitmap of that size can be had.
    buildOptions.config.windowWidth = 2e6;
    buildOptions.config.windowHeight = 2e6;
    const VellportError error = buildFailure(buildOptions);
    EXPECT_EQ(
        error.message(), QStringLiteral("The installer artwork could not be prepared. Check the artwork and rebuild."));
    // The renderer's error is only logged, and the build runs on until it finds that no artwork
    // was staged. The sentence it finally throws is the same as for missing custom artwork.
    EXPECT_EQ(lines.mid(0, 2),
        QStringList({QStringLiteral("Applying default Vellport installer artwork..."),
            QStringLiteral("Warning: Failed to generate default artwork: Failed to render default background")}));
    EXPECT_TRUE(entries(temporary).isEmpty());
}

struct FailureCase
{
    const char *name;
    QString tool;
    QString mode;
    std::optional<DMGBackgroundType> type;
    QString domain;
    QString message;
    // The hdiutil calls expected in order, forced ones marked as in hdiutilVerbs. They show how
    // far the build got and how it let go of the volume.
    QStringList verbs;
};

TEST_F(DMGBuilderTest, EveryToolFailureEndsTheBuildCleanly)
{
    const QString dmg = QStringLiteral("Vellport.DMG");
    const QString core = QStringLiteral("Vellport");
    const QString artwork
        = QStringLiteral("The installer artwork could not be prepared. Check the artwork and rebuild.");
    // A message ends with whatever the tool wrote to its error output, line break included, so a
    // tool that reports success but leaves no image gives nothing after the colon. When the plain
    // detach fails, the forced one succeeds, yet the build still fails and quotes the first
    // attempt.
    const FailureCase cases[] = {
        {"create fails", "hdiutil", "create", DMGBackgroundType::plain, core,
            "Failed to create disk image volume: hdiutil: create failed - Resource busy\n", {"create"}},
        {"create leaves no image", "hdiutil", "create-no-image", DMGBackgroundType::plain, core,
            "Failed to create disk image volume: ", {"create"}},
        {"attach fails", "hdiutil", "attach", DMGBackgroundType::plain, dmg,
            "Could not mount the installer to apply artwork: hdiutil: attach failed - no mountable file systems\n",
            {"create", "attach"}},
        {"detach fails", "hdiutil", "detach", DMGBackgroundType::plain, dmg,
            "Could not detach the installer after applying artwork: hdiutil: couldn't unmount \"disk4\" - Resource "
            "busy\n",
            {"create", "attach", "detach", "detach-force"}},
        {"convert fails", "hdiutil", "convert", DMGBackgroundType::plain, core,
            "Failed to compress disk image: hdiutil: convert failed - internal error\n",
            {"create", "attach", "detach", "convert"}},
        {"convert leaves no image", "hdiutil", "convert-no-image", DMGBackgroundType::plain, core,
            "Failed to compress disk image: ", {"create", "attach", "detach", "convert"}},
        {"artwork lost in resampling", "sips", "lose-output", DMGBackgroundType::defaultTemplate, dmg, artwork,
            {"create"}},
    };
    for (const FailureCase &c : cases) {
        tools.clearCalls();
        lines.clear();
        // An image left from an earlier build goes first, even when this one fails.
        writeFile(output, "old image");
        tools.setFailure(c.tool, c.mode);
        const VellportError error = buildFailure(options(c.type));
        // Cleared straight after the build, so the failure does not reach the next case.
        tools.setFailure(c.tool, {});
        EXPECT_EQ(error.domain(), c.domain) << c.name;
        EXPECT_EQ(error.code(), 500) << c.name;
        EXPECT_EQ(error.message(), c.message) << c.name;
        EXPECT_EQ(hdiutilVerbs(), c.verbs) << c.name;
        EXPECT_FALSE(QFile::exists(output)) << c.name;
        EXPECT_TRUE(entries(temporary).isEmpty()) << c.name << ": " << entries(temporary).join(", ").toStdString();
    }
}

TEST_F(DMGBuilderTest, LayoutWriterFailureReleasesTheVolumeByForce)
{
    DMGBuildOptions buildOptions = options(DMGBackgroundType::plain);
    // The writer turns the height into a whole number before it stores anything. NaN has none, so
    // it throws while the volume is mounted.
    buildOptions.config.windowHeight = std::nan("");
    const TesseraError error = buildFailure<TesseraError>(buildOptions);
    EXPECT_EQ(error.errorCase(), TesseraError::Case::writeFailed);
    // With the layout failed there is nothing worth a gentle release: force is used at once,
    // without a plain detach first.
    EXPECT_EQ(hdiutilVerbs(), QStringList({"create", "attach", "detach-force"}));
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(entries(temporary).isEmpty());
}

TEST_F(DMGBuilderTest, UnknownCompressionFormatFails)
{
    DMGBuildOptions buildOptions = options();
    // The build hands the format to hdiutil unchecked, so the refusal comes from the tool and only
    // after the volume was laid out and detached.
    buildOptions.config.compressionFormat = QStringLiteral("UDXX");
    const VellportError error = buildFailure(buildOptions);
    EXPECT_EQ(error.message(),
        QStringLiteral("Failed to compress disk image: hdiutil: convert failed - unknown image format \"UDXX\"\n"));
    EXPECT_EQ(lines.last(), QStringLiteral("Compressing disk image with UDXX..."));
    EXPECT_TRUE(entries(temporary).isEmpty());
}

TEST_F(DMGBuilderTest, AVolumeThatWillNotDetachEvenByForceKeepsItsMountPoint)
{
    // Two modes joined by a comma: both the plain and the forced detach fail.
    tools.setFailure(QStringLiteral("hdiutil"), QStringLiteral("detach,force-detach"));
    const VellportError error = buildFailure(options());
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Could not detach the installer after applying artwork: ")));
    EXPECT_EQ(hdiutilVerbs(), QStringList({"create", "attach", "detach", "detach-force"}));
    // Only the still-mounted volume's folder outlives the build.
    const QStringList left = entries(temporary);
    // The scratch image and the staging folder are gone as usual. The mount folder stays, since
    // deleting it recursively would reach into a volume that is still mounted.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("vellport_volume_")));
    // The tool has to work again before the volume can be released here; otherwise the mount would
    // outlive the test and its temporary folder.
    tools.setFailure(QStringLiteral("hdiutil"), {});
    QProcess::execute(QStringLiteral("/usr/bin/env"),
        {QStringLiteral("hdiutil"), QStringLiteral("detach"), QDir(temporary).filePath(left.first())});
}

TEST_F(DMGBuilderTest, SigningAppliesOrWarnsButNeverStopsTheImage)
{
    DMGBuildOptions buildOptions = options();
    // A lone hyphen asks codesign for an ad-hoc signature, so no certificate is involved.
    buildOptions.signingIdentity = QStringLiteral("-");
    build(buildOptions);
    const auto signing = tools.calls(QStringLiteral("codesign"));
    ASSERT_EQ(signing.size(), 1);
    EXPECT_EQ(signing.first().arguments,
        QStringList({QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("-"),
            QStringLiteral("--timestamp"), output}));
    EXPECT_EQ(lines.mid(lines.size() - 3),
        QStringList({QStringLiteral("Signing DMG with -..."), QStringLiteral("Success: Code signature applied to DMG"),
            QStringLiteral("Success: Successfully built DMG: My App.dmg")}));

    // A failed signature leaves an unsigned image and says so.
    tools.clearCalls();
    lines.clear();
    // The tool fails without writing a reason, so the warning falls back on the exit status. The
    // build still returns its path and reports success.
    tools.setFailure(QStringLiteral("codesign"), QStringLiteral("sign-silent"));
    EXPECT_EQ(build(buildOptions), output);
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_EQ(lines.mid(lines.size() - 3),
        QStringList({QStringLiteral("Signing DMG with -..."),
            QStringLiteral("Warning: The DMG could not be signed and stays unsigned: codesign exited with status 1"),
            QStringLiteral("Success: Successfully built DMG: My App.dmg")}));
    EXPECT_TRUE(entries(temporary).isEmpty());

    // No identity, or an empty one: no signing at all.
    for (const std::optional<QString> &identity : {std::optional<QString>(), std::optional(QString())}) {
        tools.clearCalls();
        buildOptions.signingIdentity = identity;
        build(buildOptions);
        EXPECT_TRUE(tools.calls(QStringLiteral("codesign")).isEmpty());
    }
}

TEST_F(DMGBuilderTest, MountThatOutlivesItsTimeOutEndsTheBuild)
{
    struct Case
    {
        QString mode;
        // The call that hangs; once it waits, its 30 seconds pass (once: the forced unmount must not time out).
        QString hangingVerb;
        QStringList verbs;
    };
    const Case cases[] = {
        {QStringLiteral("attach-hang"), QStringLiteral("attach"), {"create", "attach"}},
        {QStringLiteral("detach-hang"), QStringLiteral("detach"), {"create", "attach", "detach", "detach-force"}},
    };
    for (const Case &c : cases) {
        tools.clearCalls();
        // Time on this clock moves only when it is advanced, so the time-out needs no real half
        // minute of waiting.
        auto clock = std::make_shared<ManualClock>();
        tools.setFailure(QStringLiteral("hdiutil"), c.mode);
        bool advanced = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Both conditions matter: something must be waiting on the clock, and the latest
            // hdiutil call must be the one that hangs. Advancing earlier, during "create" for
            // instance, would let time pass for the wrong call. Before the first call the list is
            // empty and value(-1) gives an empty string, which matches no verb.
            if (!advanced && clock->sleeperCount() > 0
                && hdiutilVerbs().value(hdiutilVerbs().size() - 1) == c.hangingVerb) {
                advanced = true;
                clock->advance(DMGBuilder::mountTimeout);
            }
        });
        // Polls every 5 milliseconds from the event loop that runs while the build is awaited.
        watch.start(5);
        // The runner's own error type is expected: a time-out reaches the caller as it was thrown,
        // not wrapped in a sentence about mounting.
        const auto error = buildFailure<ProcessExecutionError>(options(), clock);
        tools.setFailure(QStringLiteral("hdiutil"), {});
        EXPECT_EQ(error.kind(), ProcessExecutionError::Kind::timedOut) << c.mode.toStdString();
        // An attach that timed out is followed by no detach, while a detach that timed out is
        // followed by a forced one.
        EXPECT_EQ(hdiutilVerbs(), c.verbs) << c.mode.toStdString();
        EXPECT_FALSE(QFile::exists(output)) << c.mode.toStdString();
        EXPECT_TRUE(entries(temporary).isEmpty())
            << c.mode.toStdString() << ": " << entries(temporary).join(", ").toStdString();
    }
}

TEST_F(DMGBuilderTest, DefaultArtworkIsTheRendererPictureOfTheAppNameAndLayout)
{
    struct Case
    {
        QString bundle;
        QString title;
        QPointF app;
        QPointF link;
        // Profiles saved before the artwork choice existed, without a picture, get the default artwork.
        std::optional<DMGBackgroundType> type;
        std::optional<QString> path;
    };
    // The title loses one ".app" only, so "Tools.app.app" is drawn as "Tools.app". The first case
    // also names a picture that does not exist: with the default artwork chosen, the path must be
    // ignored.
    const Case cases[] = {
        {QStringLiteral("My App.app"), QStringLiteral("My App"), {150, 260}, {510, 260},
            DMGBackgroundType::defaultTemplate, work.filePath(QStringLiteral("ignored.png"))},
        {QStringLiteral("Tools.app.app"), QStringLiteral("Tools.app"), {120, 300}, {520, 140},
            DMGBackgroundType::defaultTemplate, std::nullopt},
        {QStringLiteral("Notes.app"), QStringLiteral("Notes"), {150, 260}, {510, 260}, std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        lines.clear();
        DMGBuildOptions buildOptions = options(c.type);
        buildOptions.config.backgroundPath = c.path;
        buildOptions.appURL = makeApp(c.bundle);
        buildOptions.config.appIconPosition = c.app;
        buildOptions.config.dropLinkPosition = c.link;
        build(buildOptions);
        // Image equality includes the pixel format, so both pictures are brought to the same one.
        // The artwork already has the size that sips is asked for, so an exact match can be
        // expected.
        const QImage staged = QImage(openImage(output) + QStringLiteral("/.background/background.png"))
                                  .convertToFormat(QImage::Format_ARGB32);
        const DMGInstallerLayout layout(buildOptions.config);
        auto rendered = [&](const QString &title, const std::optional<DMGInstallerLayout> &withLayout) {
            QImage image = DMGBackgroundRenderer::renderImage(title, withLayout, 660, 400, 235)
                               .convertToFormat(QImage::Format_ARGB32);
            // The renderer's picture holds two pixels per point, while one loaded from this file
            // has a ratio of 1; after this both are plain pixel grids.
            image.setDevicePixelRatio(1);
            return image;
        };
        EXPECT_EQ(lines.first(), QStringLiteral("Applying default Vellport installer artwork..."));
        ASSERT_EQ(staged.size(), QSize(1320, 800)) << c.bundle.toStdString();
        EXPECT_TRUE(staged == rendered(c.title, layout)) << c.bundle.toStdString();
        EXPECT_FALSE(staged == rendered(c.bundle, layout)) << "the title has no extension";
        // If the design's layout were the fallback row, rendering without a layout would give the
        // same picture, and the comparison would prove nothing.
        if (!samePoint(layout.appPosition, QPointF(165, 235))) {
            EXPECT_FALSE(staged == rendered(c.title, std::nullopt)) << "the design's layout, not the fallback row";
        }
    }
}

TEST_F(DMGBuilderTest, ABundleThatCannotBeCopiedEndsTheBuildBeforeAnyImage)
{
    // Stands for an image from an earlier build; it must be gone even though this build never
    // reaches hdiutil.
    writeFile(output, "old image");
    DMGBuildOptions buildOptions = options(DMGBackgroundType::defaultTemplate);
    buildOptions.appURL = work.filePath(QStringLiteral("src/Missing.app"));
    const VellportError error = buildFailure(buildOptions);
    EXPECT_TRUE(error.message().contains(QStringLiteral("Missing.app"))) << error.message().toStdString();
    EXPECT_TRUE(tools.calls(QStringLiteral("hdiutil")).isEmpty());
    // The artwork was already drawn, as the log shows, but it is resampled only once the app has
    // been staged.
    EXPECT_TRUE(tools.calls(QStringLiteral("sips")).isEmpty());
    EXPECT_EQ(lines, QStringList({QStringLiteral("Applying default Vellport installer artwork...")}));
    EXPECT_FALSE(QFile::exists(output));
    // Staging folder and rendered artwork both go.
    EXPECT_TRUE(entries(temporary).isEmpty()) << entries(temporary).join(", ").toStdString();
}

// The staging folder, a whole copy of the app, is deleted on the thread pool: while its deletion is held, the main
// thread's event loop goes on turning, and the build, successful or not, ends only once the folder is gone.
TEST_F(DMGBuilderTest, TheStagingFolderIsDeletedOffTheMainThreadBeforeTheBuildEnds)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a failed build" : "a successful build");
        // An empty mode means no failure. Failing at "convert", the last hdiutil step, lets the
        // failed build get as far as it can before it cleans up.
        tools.setFailure(QStringLiteral("hdiutil"), fails ? QStringLiteral("convert") : QString());
        // Guards `staged` and `released`, which both threads touch; the two atomics are read by
        // the test without the lock.
        std::mutex mutex;
        std::condition_variable releasing;
        bool released = false;
        std::atomic<bool> deleting = false;
        std::atomic<QThread *> deletedOn = nullptr;
        QString staged;
        DMGBuilder held = builder();
        // Replaces the builder's deletion step with one that reports its thread, waits for
        // permission and then deletes for real, outside the lock.
        held.removeFolder = [&](const QString &folder) {
            {
                std::unique_lock lock(mutex);
                staged = folder;
                deletedOn = QThread::currentThread();
                deleting = true;
                // A guard, not a wait the outcome depends on: a deletion on the main thread cannot be released.
                releasing.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
            }
            DMGBuilder::removeFolderRecursively(folder);
        };
        auto outcome = std::make_shared<DMGBuildOutcome>();
        // Not awaited, so the test gets control back while the build is still under way and can
        // look at it halfway.
        auto building = DMGBuilderTestsDetail::collect(held.build(options(), logSink()), outcome);

        ASSERT_TRUE(waitUntil([&] { return deleting.load(); }));
        bool turned = false;
        // A zero timer fires only when this thread's event loop turns, so its flag proves that the
        // held deletion does not block the loop.
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(waitUntil([&] { return turned; }));
        // The deletion is still held, so a build that had already ended would not have waited for
        // it.
        EXPECT_FALSE(outcome->done);
        EXPECT_NE(deletedOn.load(), QThread::currentThread());
        {
            std::lock_guard lock(mutex);
            // The copy is still whole at this point, which shows that the hook is the only thing
            // that removes it.
            EXPECT_TRUE(QFileInfo::exists(staged + QStringLiteral("/My App.app/Contents/Info.plist")));
            released = true;
        }
        releasing.notify_all();
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        // Deleting the folder must neither hide the convert failure nor turn a good build into a
        // failed one.
        EXPECT_EQ(static_cast<bool>(outcome->failure), fails);
        EXPECT_FALSE(QFileInfo::exists(staged));
        EXPECT_TRUE(entries(temporary).isEmpty()) << entries(temporary).join(", ").toStdString();
    }
    tools.setFailure(QStringLiteral("hdiutil"), QString());
}

TEST_F(DMGBuilderTest, CancellationIsNeverSwallowedAndStillReleasesTheVolume)
{
    const QString picture = work.filePath(QStringLiteral("art.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    struct Case
    {
        // The log line at which cancellation is requested.
        QString cancelAt;
        // The hdiutil calls that are still made, including the release of a mounted volume.
        QStringList verbs;
    };
    // Each line is logged just before its step, so that step must not run: no "create" in the
    // second case, no "convert" in the fourth. Cancelling at the layout finds the volume mounted,
    // and the forced detach must run although the token is already cancelled.
    const Case cases[] = {
        {QStringLiteral("Applying custom DMG artwork..."), {}},
        {QStringLiteral("Creating image volume 'My App'..."), {}},
        {QStringLiteral("   Applying Finder layout on the mounted installer volume..."),
            {"create", "attach", "detach-force"}},
        {QStringLiteral("Compressing disk image with UDZO..."), {"create", "attach", "detach"}},
        {QStringLiteral("Signing DMG with -..."), {"create", "attach", "detach", "convert"}},
    };
    for (const Case &c : cases) {
        tools.clearCalls();
        lines.clear();
        CancellationSource source;
        // Cancels from within the log call, so the request always falls between the announcement
        // and the step itself, without any race.
        onLine = [&](const QString &line) {
            if (line == c.cancelAt)
                source.cancel();
        };
        DMGBuildOptions buildOptions = options(DMGBackgroundType::custom);
        buildOptions.config.backgroundPath = picture;
        buildOptions.signingIdentity = QStringLiteral("-");
        // The exact type matters most in the signing case, where other failures become a warning:
        // a cancelled build must throw instead of reporting an unsigned image.
        EXPECT_THROW(awaitTask(builder().build(buildOptions, logSink(), source.token())), CancellationError)
            << c.cancelAt.toStdString();
        EXPECT_EQ(hdiutilVerbs(), c.verbs) << c.cancelAt.toStdString();
        EXPECT_TRUE(tools.calls(QStringLiteral("codesign")).isEmpty());
        EXPECT_TRUE(entries(temporary).isEmpty())
            << c.cancelAt.toStdString() << ": " << entries(temporary).join(", ").toStdString();
    }
}

} // namespace
