/*
 * Tests where an app's icon is looked for and which candidate wins. Each test lays out a project,
 * built bundles and an applications folder inside a temporary folder, then asks for the icon.
 * Candidates get different colours or sizes, so the colour at the centre or the width of the
 * answer tells which file was picked. Many tests then remove the winner or add a rival and ask
 * again, so the order of the steps within a test matters.
 */
#include "tools/AppIconResolver.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A square picture of one colour, saved in the format its extension names.
void writePicture(const QString &file, int side, QColor colour)
{
    // The writer does not create folders, so the path is made first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QImageWriter writer(file);
    // A failed assertion in a helper leaves the helper alone; the test goes on but is marked as
    // failed. The error text helps when the image plugin for a format is missing.
    ASSERT_TRUE(writer.write(image)) << file.toStdString() << ": " << writer.errorString().toStdString();
}

// Writes the icon set's list, replacing an earlier one. The names need not exist as files, which
// some tests use. All entries claim the same size and scale, so a larger picture can win by its
// real pixels alone.
void writeContents(const QString &iconSet, const QStringList &files)
{
    QJsonArray images;
    for (const QString &file : files)
        images.append(QJsonObject {{QStringLiteral("filename"), file}, {QStringLiteral("size"), QStringLiteral("512x512")},
            {QStringLiteral("scale"), QStringLiteral("2x")}, {QStringLiteral("idiom"), QStringLiteral("mac")}});
    QDir().mkpath(iconSet);
    QFile out(iconSet + QStringLiteral("/Contents.json"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(QJsonObject {{QStringLiteral("images"), images}}).toJson());
}

QColor colourOf(const QImage &image)
{
    // A missing icon gives an invalid colour, which equals none of the named colours, so a
    // comparison fails plainly instead of reading a pixel that is not there.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each member is built from the ones above it, so their order must stay. The temporary folder acts
// as the home folder, and the applications folder lies inside it, so apps installed on the test
// machine do not interfere.
struct IconFixture
{
    QTemporaryDir folder;
    QString root = folder.filePath(QStringLiteral("Orbit"));
    QString project = root + QStringLiteral("/Orbit.xcodeproj");
    QString applications = folder.filePath(QStringLiteral("Applications"));
    AppIconResolver resolver {folder.path(), applications};

    // The project is an empty folder with the right extension; no project file is written.
    IconFixture() { QDir().mkpath(project); QDir().mkpath(applications); }

    // Without an argument the output folder is an empty string, meaning that none was chosen.
    QImage resolve(const QString &output = {}) const { return resolver.resolveIcon(project, QStringLiteral("Orbit"), output); }
    // A built app whose bundle carries an icon of that colour.
    void writeBundle(const QString &bundle, QColor colour) const
    {
        writePicture(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"), 64, colour);
    }
};

// "AAA" comes first by name and its picture is larger, 32 against 16, so green can win through the
// preferred name "AppIcon" alone.
TEST(AppIconResolver, ThePreferredIconSetWinsThenTheOthersByName)
{
    IconFixture fixture;
    const QString assets = fixture.root + QStringLiteral("/Orbit/Assets.xcassets/");
    writeContents(assets + QStringLiteral("AAA.appiconset"), {QStringLiteral("a.png")});
    writePicture(assets + QStringLiteral("AAA.appiconset/a.png"), 32, Qt::red);
    writeContents(assets + QStringLiteral("AppIcon.appiconset"), {QStringLiteral("icon.png")});
    writePicture(assets + QStringLiteral("AppIcon.appiconset/icon.png"), 16, Qt::green);
    // A built copy never beats a project icon set.
    fixture.writeBundle(fixture.root + QStringLiteral("/build/Release/Orbit.app"), Qt::blue);

    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::green));

    QDir(assets + QStringLiteral("AppIcon.appiconset")).removeRecursively();
    writeContents(assets + QStringLiteral("Beta.appiconset"), {QStringLiteral("b.png")});
    writePicture(assets + QStringLiteral("Beta.appiconset/b.png"), 64, Qt::yellow);
    // With the preferred set gone, red from "AAA" beats yellow from "Beta" although the latter is
    // larger, 64 against 32. Between sets the name decides, not the size.
    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::red));
}

TEST(AppIconResolver, TheLargestListedPictureWinsElseTheLargestInTheFolder)
{
    IconFixture fixture;
    const QString iconSet = fixture.root + QStringLiteral("/Assets.xcassets/AppIcon.appiconset");
    writePicture(iconSet + QStringLiteral("/small.png"), 16, Qt::red);
    writePicture(iconSet + QStringLiteral("/large.png"), 128, Qt::green);
    writePicture(iconSet + QStringLiteral("/largest-unlisted.png"), 256, Qt::blue);
    // The unlisted 256 picture must not win while a listed file can be used. Of the listed ones
    // the missing file is passed over, and 128 beats 16.
    writeContents(iconSet, {QStringLiteral("small.png"), QStringLiteral("missing.png"), QStringLiteral("large.png")});
    EXPECT_EQ(fixture.resolve().width(), 128);

    // Only missing files listed: the folder's largest picture.
    writeContents(iconSet, {QStringLiteral("missing.png")});
    EXPECT_EQ(fixture.resolve().width(), 256);

    // The listed file does not load: the folder's pictures with a measurable size are ranked.
    QFile broken(iconSet + QStringLiteral("/broken.png"));
    // The file exists and is listed but is no picture, unlike the missing one before. Both cases
    // have to end at the folder's largest.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    writeContents(iconSet, {QStringLiteral("broken.png")});
    EXPECT_EQ(fixture.resolve().width(), 256);
    // An unreadable picture has area 0, which keeps it out of the ranking.
    EXPECT_EQ(AppIconResolver::pixelArea(iconSet + QStringLiteral("/broken.png")), 0);

    // A list holding anything but objects is not trusted: the folder's largest picture wins over the listed one.
    QFile mixed(iconSet + QStringLiteral("/Contents.json"));
    ASSERT_TRUE(mixed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first entry is a valid object naming the 128 picture, the second a bare string. A width
    // of 256 shows that the one odd entry made the whole list be ignored.
    mixed.write(R"({"images": [{"filename": "large.png"}, "small.png"]})");
    mixed.close();
    EXPECT_EQ(fixture.resolve().width(), 256);
    // The area is width times height in pixels, here 16,384.
    EXPECT_EQ(AppIconResolver::pixelArea(iconSet + QStringLiteral("/large.png")), 128 * 128);
}

TEST(AppIconResolver, AnIconSetWithoutMeasurablePicturesGivesWayToTheNext)
{
    IconFixture fixture;
    const QString assets = fixture.root + QStringLiteral("/Assets.xcassets/");
    QDir().mkpath(assets + QStringLiteral("AppIcon.appiconset"));
    // The name says picture, the content is text. The preferred set thus exists but has nothing to
    // offer, and the search must go on instead of ending there.
    QFile text(assets + QStringLiteral("AppIcon.appiconset/readme.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    // Neither set has a Contents.json, so the picture is found through the folder itself.
    writePicture(assets + QStringLiteral("Other.appiconset/o.png"), 40, Qt::magenta);
    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::magenta));
}

TEST(AppIconResolver, IconsInSkippedFoldersAndBundlesAreNeverFound)
{
    IconFixture fixture;
    // Each folder gets an icon set with the preferred name, which would be found if the search
    // entered it. They stand for build output, fetched packages, bundles and hidden folders.
    for (const char *folder : {"build", "DerivedData", "Pods", "node_modules", "SourcePackages", "checkouts", ".git", ".build",
             "Helper.app", "Kit.framework", ".hidden"})
        writePicture(fixture.root + QLatin1Char('/') + QString::fromUtf8(folder) + QStringLiteral("/AppIcon.appiconset/i.png"), 20, Qt::red);
    // A single folder that was not skipped would give a red picture here. No built or installed
    // app exists that could answer instead.
    EXPECT_TRUE(fixture.resolve().isNull());

    // Only the exact name "build" is skipped; ".icns" files are found when no icon set yields a picture.
    writePicture(fixture.root + QStringLiteral("/Build/Resources/Orbit.icns"), 64, Qt::cyan);
    const QImage icns = fixture.resolve();
    EXPECT_EQ(colourOf(icns), QColor(Qt::cyan));
    // The picture comes back at the full size stored in the file.
    EXPECT_EQ(icns.width(), 64);
}

// Several copies exist at once, each in its own colour. Removing the current winner step by step
// uncovers the next place in the order.
TEST(AppIconResolver, BuiltCopiesAreTriedInOrderThenTheInstalledApp)
{
    IconFixture fixture;
    const QString products = fixture.root + QStringLiteral("/build/DerivedData/Build/Products/");
    fixture.writeBundle(products + QStringLiteral("Debug/Orbit.app"), Qt::red);
    fixture.writeBundle(products + QStringLiteral("Release/Orbit.app"), Qt::green);
    fixture.writeBundle(fixture.applications + QStringLiteral("/Orbit.app"), Qt::blue);
    // Release wins over Debug in the same products folder, though Debug was written first.
    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::green));

    QDir(products).removeRecursively();
    // Next in line is the plain "build/Release" folder inside the project, still ahead of the
    // installed app.
    fixture.writeBundle(fixture.root + QStringLiteral("/build/Release/Orbit.app"), Qt::yellow);
    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::yellow));

    QDir(fixture.root + QStringLiteral("/build")).removeRecursively();
    // This folder lies outside the project, so it is searched when passed as the output folder and
    // not otherwise.
    const QString output = fixture.folder.filePath(QStringLiteral("Releases"));
    fixture.writeBundle(output + QStringLiteral("/Orbit.app"), Qt::magenta);
    EXPECT_EQ(colourOf(fixture.resolve(output)), QColor(Qt::magenta));
    // "~" in the output folder is the home folder.
    EXPECT_EQ(colourOf(fixture.resolve(QStringLiteral("~/Releases"))), QColor(Qt::magenta));
    // Without the output folder the copy there is not seen, and the installed app answers.
    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::blue));

    // The icon the bundle's Info.plist names comes first.
    writePicture(fixture.applications + QStringLiteral("/Orbit.app/Contents/Resources/Named.icns"), 64, Qt::darkGreen);
    // The bundle still has its blue AppIcon.icns, so dark green can come from the name in the
    // plist alone. That name has no extension, yet it must lead to "Named.icns".
    QFile info(fixture.applications + QStringLiteral("/Orbit.app/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIconFile</key><string>Named</string></dict></plist>\n");
    info.close();
    EXPECT_EQ(colourOf(fixture.resolve()), QColor(Qt::darkGreen));

    // An existing bundle without an icon still gives the desktop's generic icon.
    QDir(fixture.applications + QStringLiteral("/Orbit.app/Contents/Resources")).removeRecursively();
    // Which picture appears depends on the desktop, so the test asks for no more than that there
    // is one. The plist still names an icon whose file is gone.
    EXPECT_FALSE(fixture.resolve().isNull());
}

TEST(AppIconResolver, WithoutAProjectOnlyTheInstalledAppIsLookedAt)
{
    IconFixture fixture;
    // The project's icon set exists, but no project path is passed, so it must have no effect.
    writePicture(fixture.root + QStringLiteral("/Assets.xcassets/AppIcon.appiconset/i.png"), 20, Qt::red);
    // Nothing is installed yet, so there is no icon at all. The same call finds one as soon as the
    // bundle is in the applications folder.
    EXPECT_TRUE(fixture.resolver.resolveIcon(std::nullopt, QStringLiteral("Orbit"), QString()).isNull());
    fixture.writeBundle(fixture.applications + QStringLiteral("/Orbit.app"), Qt::blue);
    EXPECT_EQ(colourOf(fixture.resolver.resolveIcon(std::nullopt, QStringLiteral("Orbit"), QString())), QColor(Qt::blue));
}

} // namespace
