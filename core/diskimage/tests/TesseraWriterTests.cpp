/*
 * Writes Finder layouts into a temporary folder standing for the mounted volume, then reads the
 * .DS_Store back to check what was stored. A fake screen fixes the visible frame, so window places
 * can be predicted on any machine. Between them the tests cover the full record set, centring,
 * when the screen is read, plain designs, values that do not fit a record, and failures that must
 * leave no store behind.
 */
#include "FakeMainScreen.h"
#include "Tessera.h"
#include "diskimage/TesseraWriter.h"
#include "foundation/VellportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sorted, so that comparisons do not depend on the order of records in the store. An id joins the
// item's name and the record code, with "." as the name for the folder's own records.
QStringList recordIds(const Tessera &store)
{
    QStringList ids;
    for (const auto &record : store.records)
        ids.append(record.id());
    ids.sort();
    return ids;
}

// Leaves size and places at their defaults, which match a stock design, so the default artwork
// moves the icons to (165, 235) and (495, 235).
DMGDesignConfig classicDesign()
{
    DMGDesignConfig config;
    config.backgroundType = DMGBackgroundType::defaultTemplate;
    return config; // 660 x 400, icons 120 at (150, 260) and (510, 260)
}

// A machine without a screen.
TesseraWriter headless()
{
    // Without a screen the writer centres as if the visible area were 1440 x 900, which puts a 660
    // x 400 window at (390, 250).
    return TesseraWriter(FakeMainScreen::of(std::nullopt));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, which
// QTemporaryDir removes afterwards.
class TesseraWriterTest : public ::testing::Test
{
protected:
    QString storePath() const { return QDir(volume.path()).filePath(QStringLiteral(".DS_Store")); }

    QTemporaryDir volume;
};

TEST_F(TesseraWriterTest, WritesExactlyTheFiveInstallerRecords)
{
    // Whatever was there before contributes nothing.
    Tessera earlier;
    // If the writer merged into the existing store, Old.app-Iloc would show up in the list of ids
    // below.
    earlier.setIconPosition(QStringLiteral("Old.app"), 1, 2);
    earlier.writeToPath(storePath());
    const QString picture = QDir(volume.path()).filePath(QStringLiteral(".background/background.png"));
    QDir().mkpath(QFileInfo(picture).path());
    // Opening for writing creates an empty file. That is enough, because the alias needs the
    // picture to exist but not to hold an image.
    QFile(picture).open(QIODevice::WriteOnly);

    TesseraWriter(FakeMainScreen::of(QSizeF(1440, 875)))
        .write(volume.path(), QStringLiteral("My App.app"), classicDesign(), picture);

    const Tessera store = Tessera::fromPath(storePath());
    EXPECT_EQ(recordIds(store),
        QStringList({QStringLiteral(".-bwsp"), QStringLiteral(".-fwi0"), QStringLiteral(".-icvp"),
            QStringLiteral("Applications-Iloc"), QStringLiteral("My App.app-Iloc")}));
    const auto bounds = store.windowBounds();
    ASSERT_TRUE(bounds);
    // (875 - 400) / 2 is 237.5, cut to 237, and (1440 - 660) / 2 is 390. The fake frame starts at
    // y 25, but that origin is not added.
    EXPECT_EQ(bounds->top, 237);
    EXPECT_EQ(bounds->left, 390);
    EXPECT_EQ(bounds->bottom, 637);
    EXPECT_EQ(bounds->right, 1050);
    EXPECT_EQ(bounds->viewStyle, FourCC("icnv"));

    const auto window = store.windowSettings();
    ASSERT_TRUE(window);
    // The string holds left and top, then width and height, while the bounds record holds four
    // edges. Both must describe the same window.
    EXPECT_EQ(window->windowBounds, QStringLiteral("{{390, 237}, {660, 400}}"));
    EXPECT_EQ(window->containerShowSidebar, false);
    EXPECT_EQ(window->showSidebar, false);
    EXPECT_EQ(window->showToolbar, false);
    EXPECT_EQ(window->showStatusBar, false);
    // Unset, which is not the same as false: false would hide the path bar.
    EXPECT_FALSE(window->showPathBar);
    // Only the frame and the four bars: the Finder keeps its own choice for everything else.
    WindowSettings expected;
    // Comparing the whole value also catches a setting that the checks above do not name.
    expected.windowBounds = QStringLiteral("{{390, 237}, {660, 400}}");
    expected.containerShowSidebar = false;
    expected.showSidebar = false;
    expected.showToolbar = false;
    expected.showStatusBar = false;
    EXPECT_TRUE(*window == expected);

    const auto icons = store.iconViewSettings();
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->iconSize, 120);
    EXPECT_EQ(icons->textSize, 12);
    EXPECT_EQ(icons->arrangeBy, QStringLiteral("none"));
    EXPECT_EQ(icons->showIconPreview, true);
    EXPECT_EQ(icons->showItemInfo, false);
    EXPECT_EQ(icons->labelOnBottom, true);
    const auto backdrop = store.backgroundType();
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->kind(), BackgroundType::Kind::picture);
    EXPECT_FALSE(backdrop->aliasData().isEmpty());

    // These are the places adjusted for the default artwork, not the design's own (150, 260) and
    // (510, 260).
    EXPECT_EQ(store.iconPosition(QStringLiteral("My App.app")), std::make_pair(qint64(165), qint64(235)));
    EXPECT_EQ(store.iconPosition(QStringLiteral("Applications")), std::make_pair(qint64(495), qint64(235)));
}

TEST_F(TesseraWriterTest, WindowIsCentredButKeepsClearOfTheCorner)
{
    struct Case
    {
        std::optional<QSizeF> screen;
        double width;
        double height;
        qint64 left;
        qint64 top;
    };
    // On 800 x 600, a 900 x 700 window would start at (-50, -50), so both edges are held at 50. In
    // the last case the size is cut to 660 x 400 before centring; centring 660.9 first would give
    // 389.55 and so 389.
    const Case cases[] = {
        {QSizeF(1440, 875), 660, 400, 390, 237},
        {std::nullopt, 660, 400, 390, 250},
        {QSizeF(800, 600), 900, 700, 50, 50},
        {QSizeF(1440, 900), 660.9, 400.7, 390, 250},
    };
    for (const Case &c : cases) {
        DMGDesignConfig config = classicDesign();
        config.windowWidth = c.width;
        config.windowHeight = c.height;
        // Each pass replaces the store left by the one before, so the bounds read back belong to
        // this case.
        TesseraWriter(FakeMainScreen::of(c.screen)).write(volume.path(), QStringLiteral("A.app"), config, std::nullopt);
        const Tessera store = Tessera::fromPath(storePath());
        const auto bounds = store.windowBounds();
        ASSERT_TRUE(bounds);
        const qint64 width = qint64(c.width);
        const qint64 height = qint64(c.height);
        EXPECT_EQ(bounds->left, c.left);
        EXPECT_EQ(bounds->top, c.top);
        EXPECT_EQ(bounds->right, c.left + width);
        EXPECT_EQ(bounds->bottom, c.top + height);
        EXPECT_EQ(store.windowSettings()->windowBounds,
            QStringLiteral("{{%1, %2}, {%3, %4}}").arg(c.left).arg(c.top).arg(width).arg(height));
    }
}

TEST_F(TesseraWriterTest, TheScreenIsReadWhenTheLayoutIsWritten)
{
    const auto screen = FakeMainScreen::of(QSizeF(1440, 875));
    const TesseraWriter writer(screen);
    EXPECT_EQ(screen->reads, 0);
    // The same writer serves both calls, so a frame kept from the first write would show up as a
    // wrong place in the second.
    const auto placeAfter = [&](std::optional<QSizeF> display) {
        screen->setSize(display);
        writer.write(volume.path(), QStringLiteral("A.app"), classicDesign(), std::nullopt);
        const auto bounds = Tessera::fromPath(storePath()).windowBounds();
        return std::make_pair(bounds->left, bounds->top);
    };
    // The display changed after the writer was made; then it went away.
    EXPECT_EQ(placeAfter(QSizeF(1000, 700)), std::make_pair(qint64(170), qint64(150)));
    EXPECT_EQ(placeAfter(std::nullopt), std::make_pair(qint64(390), qint64(250)));
    // One read for each write, and none by the constructor.
    EXPECT_EQ(screen->reads, 2);
    // A null screen is accepted and gives the same left edge as a machine without one.
    TesseraWriter(nullptr).write(volume.path(), QStringLiteral("A.app"), classicDesign(), std::nullopt);
    EXPECT_EQ(Tessera::fromPath(storePath()).windowBounds()->left, 390);
}

TEST_F(TesseraWriterTest, PlainDesignHasFixedPlacesAndNoPicture)
{
    DMGDesignConfig config = classicDesign();
    config.backgroundType = DMGBackgroundType::plain;
    // The design still carries icon size 120 and its own places, but plain artwork overrides them
    // with 48, (64, 60) and (168, 60).
    headless().write(volume.path(), QStringLiteral("A.app"), config, std::nullopt);
    const Tessera store = Tessera::fromPath(storePath());
    EXPECT_EQ(store.iconViewSettings()->iconSize, 48);
    EXPECT_EQ(store.backgroundType()->kind(), BackgroundType::Kind::default_);
    EXPECT_EQ(store.iconPosition(QStringLiteral("A.app")), std::make_pair(qint64(64), qint64(60)));
    EXPECT_EQ(store.iconPosition(QStringLiteral("Applications")), std::make_pair(qint64(168), qint64(60)));
}

TEST_F(TesseraWriterTest, OutOfRangeRecordsAreLeftOut)
{
    DMGDesignConfig config = classicDesign();
    // Too large for the window bounds record, so .-fwi0 is dropped, while .-bwsp, which keeps the
    // frame as text, is still written.
    config.windowHeight = 70000;
    config.backgroundType = DMGBackgroundType::custom;
    // The negative x drops the Applications place alone; the app's place is valid and stays.
    config.dropLinkPosition = {-5, 10};
    headless().write(volume.path(), QStringLiteral("A.app"), config, std::nullopt);
    const Tessera store = Tessera::fromPath(storePath());
    EXPECT_EQ(recordIds(store),
        QStringList({QStringLiteral(".-bwsp"), QStringLiteral(".-icvp"), QStringLiteral("A.app-Iloc")}));
}

TEST_F(TesseraWriterTest, FailuresWriteNothing)
{
    // The picture is never created, so making its alias fails. That has to happen before the store
    // is saved, or a layout without its background would remain on the volume.
    const QString missing = QDir(volume.path()).filePath(QStringLiteral(".background/background.png"));
    try {
        headless().write(volume.path(), QStringLiteral("A.app"), classicDesign(), missing);
        FAIL() << "an alias of a missing picture cannot be made";
    } catch (const TesseraError &error) {
        EXPECT_EQ(error.errorCase(), TesseraError::Case::writeFailed);
        EXPECT_EQ(error.payload(), QStringLiteral("Could not create alias data for ") + missing);
    }
    EXPECT_FALSE(QFile::exists(storePath()));

    // None of these can be converted to a 64-bit integer; 1e300 is finite but far too big. Unlike
    // 70000 above, which costs one record, they make the whole write fail.
    for (double size : {std::nan(""), HUGE_VAL, 1e300}) {
        DMGDesignConfig config = classicDesign();
        config.windowHeight = size;
        EXPECT_THROW(headless().write(volume.path(), QStringLiteral("A.app"), config, std::nullopt), TesseraError);
        EXPECT_FALSE(QFile::exists(storePath()));
    }
}

// The sentence names the file and what it is for, and gives the system's reason.
TEST_F(TesseraWriterTest, AVolumeThatCannotTakeTheFileIsAWriteFailure)
{
    // The folder is never made. With no picture there is no alias step to fail first, so the error
    // comes from saving the file and is a VellportError, not the TesseraError of the test above.
    const QString gone = QDir(volume.path()).filePath(QStringLiteral("unmounted"));
    try {
        headless().write(gone, QStringLiteral("A.app"), classicDesign(), std::nullopt);
        FAIL() << "there is no folder to write into";
    } catch (const VellportError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("Vellport.DMG"));
        EXPECT_EQ(error.code(), 500);
        EXPECT_EQ(error.message(),
            QStringLiteral("Could not write the Finder layout of the disk image to ") + gone
                + QStringLiteral("/.DS_Store: No such file or directory."));
    }
    // The writer must not create the missing folder, as that would leave a layout outside any
    // mounted image.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

} // namespace
