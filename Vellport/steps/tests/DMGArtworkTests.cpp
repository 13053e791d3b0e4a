// The disk-image artwork chooser: its drop model (choices, dropped pictures and their "@2x." twins, the confirmed
// built-in artwork kept in the user defaults), the chooser's rules (choice shown, messages, scale, sizes) and the
// Finder-window preview's geometry, background and icon scale.

#include "DMGBackgroundDropViewModel.h"
#include "DMGBackgroundPicture.h"
#include "DMGCanvasStudioModel.h"
#include "DMGFinderPreviewViewModel.h"
#include "DMGFinderWindowModel.h"
#include "QtPrinters.h"
#include "StudioProfileLookup.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "diskimage/DMGInstallerLayout.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Update = std::optional<QString>;

// Pictures on disk: real PNG and JPEG files, and files that only look like pictures.
struct PictureFolder
{
    // The folder and its files are deleted together with this object, so it has to outlive each
    // model that may still open one of them.
    QTemporaryDir folder;

    // The format is given separately, so the content does not depend on the name. That allows a
    // real PNG without any extension.
    QString picture(const QString &name, const char *format)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 200));
        const QString path = folder.filePath(name);
        // A format that Qt cannot write shows up here with the file's name, and not later as a
        // puzzling refusal by the drop model.
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    // Writes a file whose bytes are no picture under a name of the caller's choice, the
    // counterpart to picture().
    QString text(const QString &name)
    {
        const QString path = folder.filePath(name);
        writeFile(path, "not a picture\n");
        return path;
    }
};

// The drop model over a store with two apps, the first selected, recording the preview's picture updates.
struct DropFixture
{
    ProjectProfile app = StudioSandbox::profile(QStringLiteral("Orbit"), std::nullopt);
    ProjectProfile other = StudioSandbox::profile(QStringLiteral("Comet"), std::nullopt);
    std::unique_ptr<ProfileStore> store;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::unique_ptr<DMGBackgroundDropViewModel> model;
    QList<Update> updates;
    // The callback holds the address of this object, so a fixture has to be used where it was
    // built. Copied or moved, it would still append to the old one's list.
    DMGBackgroundDropViewModel::CacheUpdate update = [this](const Update &path) { updates.append(path); };

    DropFixture()
    {
        // The store works on copies, so app and other keep their first state and serve here mainly
        // for their identifiers.
        store = std::make_unique<ProfileStore>(QList<ProjectProfile> {app, other});
        store->setSelectedProfileID(app.id);
        model = std::make_unique<DMGBackgroundDropViewModel>(defaults);
    }
    // Reads the store anew on each call, so a test sees the latest design. The app is in the store
    // from the constructor on, which the lookup relies on.
    DMGDesignConfig design() const { return StudioProfileLookup::find(store.get(), app.id)->dmgDesign; }
    void drop(const QString &path) { model->applyDroppedImage(QUrl::fromLocalFile(path), *store, app.id, update); }
};

TEST(DMGBackgroundDrop, ADroppedPictureIsCheckedByItsExtensionAndItsHeader)
{
    PictureFolder pictures;
    struct Case
    {
        QString path;
        bool taken;
    };
    // Each refused file fails in one way of its own or in two: "photo" has PNG bytes but no
    // extension, "fake.png" a good extension but no picture header, "photo.gif" neither, and
    // "missing.png" does not exist. "photo.JPG" shows that the case of the extension does not
    // matter.
    const Case cases[] = {
        {pictures.picture(QStringLiteral("photo.JPG"), "JPEG"), true},
        {pictures.picture(QStringLiteral("art.png"), "PNG"), true},
        {pictures.picture(QStringLiteral("art.tiff"), "TIFF"), true},
        {pictures.text(QStringLiteral("photo.gif")), false},
        {pictures.picture(QStringLiteral("photo"), "PNG"), false},
        {pictures.text(QStringLiteral("fake.png")), false},
        {pictures.folder.filePath(QStringLiteral("missing.png")), false},
    };
    for (const Case &c : cases) {
        // A fresh fixture for each file keeps the message or the update of one case out of the
        // next.
        DropFixture fixture;
        fixture.drop(c.path);
        EXPECT_EQ(fixture.design().backgroundPath.has_value(), c.taken) << c.path.toStdString();
        if (c.taken) {
            EXPECT_EQ(fixture.design().backgroundType, DMGBackgroundType::custom);
            // The whole list is compared, so the preview must be told exactly once and with the
            // dropped path.
            EXPECT_EQ(fixture.updates, QList<Update> {c.path});
            EXPECT_EQ(fixture.model->errorMessage(), std::nullopt);
        } else {
            EXPECT_EQ(fixture.model->errorMessage(), DMGBackgroundDropViewModel::unusableFileMessage);
            EXPECT_TRUE(fixture.updates.isEmpty());
        }
    }
    // A drop that delivered no file address.
    DropFixture fixture;
    fixture.model->applyDroppedImage(std::nullopt, *fixture.store, fixture.app.id, fixture.update);
    EXPECT_EQ(fixture.model->errorMessage(), DMGBackgroundDropViewModel::unusableFileMessage);
}

TEST(DMGBackgroundDrop, TheRetinaTwinKeepsTheExtensionAsWritten)
{
    PictureFolder pictures;
    const QString photo = pictures.picture(QStringLiteral("photo.JPG"), "JPEG");
    const QString twin = pictures.picture(QStringLiteral("photo@2x.JPG"), "JPEG");
    // A file in lower case is put beside "art.PNG" on purpose, to show that it is not taken for
    // the twin.
    pictures.picture(QStringLiteral("art@2x.png"), "PNG");
    const QString upper = pictures.picture(QStringLiteral("art.PNG"), "PNG");
    struct Case
    {
        QString dropped;
        QString retina;
    };
    const Case cases[] = {
        {photo, twin},
        // "art@2x.png" is not the twin of "art.PNG".
        {upper, upper},
        // The twin dropped itself: no "@2x@2x" file, so its own path.
        {twin, twin},
    };
    for (const Case &c : cases) {
        DropFixture fixture;
        fixture.drop(c.dropped);
        EXPECT_EQ(fixture.design().backgroundPath, c.dropped);
        EXPECT_EQ(fixture.design().retinaBackgroundPath, c.retina) << c.dropped.toStdString();
    }
    // The name is split at its last dot, so "art.v2.png" becomes "art.v2", "@2x." and "png".
    EXPECT_EQ(
        DMGBackgroundPicture::retinaTwinPath(QStringLiteral("/a/art.v2.png")), QStringLiteral("/a/art.v2@2x.png"));
    // The dot in the folder's name is not taken for the start of an extension. With no extension
    // the marker's own dot remains, which gives a name ending in "@2x.".
    EXPECT_EQ(DMGBackgroundPicture::retinaTwinPath(QStringLiteral("/a.b/art")), QStringLiteral("/a.b/art@2x."));
}

TEST(DMGBackgroundDrop, EveryChangeWaitsForTheAppToBeTheSelectedOne)
{
    PictureFolder pictures;
    const QString art = pictures.picture(QStringLiteral("art.png"), "PNG");
    DropFixture fixture;
    const DMGDesignConfig before = fixture.design();
    // The calls below still name the first app, which is no longer selected. They have to do
    // nothing at all: no change to the design, no mark, no message and no update.
    fixture.store->setSelectedProfileID(fixture.other.id);
    fixture.drop(art);
    fixture.model->selectBackgroundType(DMGBackgroundType::plain, fixture.app.id, *fixture.store, fixture.update);
    fixture.model->selectBackgroundType(DMGBackgroundType::custom, fixture.app.id, *fixture.store, fixture.update);
    EXPECT_EQ(fixture.design(), before);
    EXPECT_TRUE(fixture.model->pendingCustomProfiles().isEmpty());
    EXPECT_TRUE(fixture.model->confirmedDefaults().isEmpty());
    EXPECT_EQ(fixture.model->errorMessage(), std::nullopt);
    EXPECT_TRUE(fixture.updates.isEmpty());

    // No selection at all never matches.
    fixture.store->setSelectedProfileID(std::nullopt);
    // An empty selection differs from each identifier, so a drop is ignored here just as with the
    // other app selected.
    fixture.drop(art);
    EXPECT_EQ(fixture.design(), before);
}

TEST(DMGBackgroundDrop, TheThreeChoices)
{
    PictureFolder pictures;
    const QString art = pictures.picture(QStringLiteral("art.png"), "PNG");
    DropFixture fixture;
    fixture.drop(art);
    // An error is planted here so that its clearing by the next choice can be seen.
    fixture.model->setErrorMessage(QStringLiteral("An earlier error."));

    // "Custom image" only marks the app and clears the error line.
    fixture.model->selectBackgroundType(DMGBackgroundType::custom, fixture.app.id, *fixture.store, fixture.update);
    EXPECT_TRUE(fixture.model->pendingCustomProfiles().contains(fixture.app.id));
    EXPECT_EQ(fixture.model->errorMessage(), std::nullopt);
    // The old picture stays stored while the app waits for a new one, so changing to "Custom
    // image" loses nothing.
    EXPECT_EQ(fixture.design().backgroundPath, art);

    // "Plain": no paths, confirmed, one update without a picture.
    fixture.updates.clear();
    fixture.model->selectBackgroundType(DMGBackgroundType::plain, fixture.app.id, *fixture.store, fixture.update);
    EXPECT_EQ(fixture.design().backgroundType, DMGBackgroundType::plain);
    EXPECT_EQ(fixture.design().backgroundPath, std::nullopt);
    EXPECT_EQ(fixture.design().retinaBackgroundPath, std::nullopt);
    EXPECT_TRUE(fixture.model->confirmedDefaults().contains(fixture.app.id));
    EXPECT_FALSE(fixture.model->pendingCustomProfiles().contains(fixture.app.id));
    // This is a list with one empty value, not an empty list: the preview has to be told once that
    // there is no picture.
    EXPECT_EQ(fixture.updates, QList<Update> {std::nullopt});

    fixture.model->selectBackgroundType(
        DMGBackgroundType::defaultTemplate, fixture.app.id, *fixture.store, fixture.update);
    EXPECT_EQ(fixture.design().backgroundType, DMGBackgroundType::defaultTemplate);
}

TEST(DMGBackgroundDrop, TheConfirmedAppsAreKeptInTheDefaultsAsUpperCaseIDs)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    const QUuid kept = QUuid::createUuid();
    // The stored list begins with an identifier in lower case and a text that is none. Reading has
    // to accept the first and pass over the second.
    defaults->setValue(DMGBackgroundDropViewModel::confirmedDefaultsKey,
        QStringList {kept.toString(QUuid::WithoutBraces), QStringLiteral("not-an-id")});
    DMGBackgroundDropViewModel model(defaults);
    EXPECT_EQ(model.confirmedDefaults(), QSet<QUuid> {kept});

    const QUuid added = QUuid::createUuid();
    model.confirmDefault(added);
    // The identifiers come from a set, which has no fixed order, so both lists are sorted before
    // they are compared.
    QStringList stored = defaults->value(DMGBackgroundDropViewModel::confirmedDefaultsKey).toStringList();
    stored.sort();
    // QUuid writes lower case, so the expected texts are raised to upper case by hand.
    QStringList expected {
        kept.toString(QUuid::WithoutBraces).toUpper(), added.toString(QUuid::WithoutBraces).toUpper()};
    expected.sort();
    // Adding one app rewrites the whole list: the older entry is now in upper case and the invalid
    // text is gone.
    EXPECT_EQ(stored, expected);
    // A second model over the same defaults shows that the set was really written and does not
    // live in the first model only.
    EXPECT_EQ(DMGBackgroundDropViewModel(defaults).confirmedDefaults(), (QSet<QUuid> {kept, added}));

    // A single text is no array, and nothing stored is an empty set.
    defaults->setValue(DMGBackgroundDropViewModel::confirmedDefaultsKey, kept.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(DMGBackgroundDropViewModel(defaults).confirmedDefaults().isEmpty());
    EXPECT_TRUE(DMGBackgroundDropViewModel(std::make_shared<InMemoryUserDefaults>()).confirmedDefaults().isEmpty());
}

TEST(DMGCanvasStudio, TheChoiceShownAndItsMessage)
{
    using Type = DMGBackgroundType;
    DMGDesignConfig builtIn;
    // This design has a path but no type. It has to count as custom, while a design with neither
    // shows the built-in artwork.
    DMGDesignConfig legacyCustom;
    legacyCustom.backgroundPath = QStringLiteral("/art.png");
    DMGDesignConfig plain;
    plain.backgroundType = Type::plain;
    struct Case
    {
        const char *what;
        DMGDesignConfig design;
        bool pending;
        Type shown;
        bool awaiting;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"built-in", builtIn, false, Type::defaultTemplate, false,
            QStringLiteral("Default background selected. You can continue.")},
        {"custom chosen, no picture yet", builtIn, true, Type::custom, true, std::nullopt},
        {"a stored path without a type", legacyCustom, false, Type::custom, false,
            QStringLiteral("Custom background selected. Drop another image onto the preview to replace it.")},
        {"plain", plain, false, Type::plain, false, QStringLiteral("Plain layout selected. You can continue.")},
        {"plain, custom chosen", plain, true, Type::custom, true, std::nullopt},
    };
    for (const Case &c : cases) {
        const Type shown = DMGCanvasStudioModel::selectedBackgroundType(c.design, c.pending);
        EXPECT_EQ(shown, c.shown) << c.what;
        // An app waits for a picture when custom is shown but none is stored. For the plain design
        // with custom chosen, the pending mark turns the choice to custom, no picture is stored,
        // and so there is no message to show.
        const bool awaiting = shown == Type::custom && !DMGCanvasStudioModel::isStoredCustom(c.design);
        EXPECT_EQ(awaiting, c.awaiting) << c.what;
        EXPECT_EQ(DMGCanvasStudioModel::stateMessage(shown, awaiting), c.message) << c.what;
    }
}

TEST(DMGCanvasStudio, ThePreviewScaleTitleAndSizeTexts)
{
    // From the room and the window's width the scale is worked out in steps: 48 is taken off the
    // room, the rest is at least 280, and the scale at most 1. So 500 leaves 452, 200 would leave
    // 152 and is raised to 280, and 900 leaves 852, more than 660, which gives 1.
    EXPECT_DOUBLE_EQ(DMGCanvasStudioModel::previewScale(200, 660), 280.0 / 660);
    EXPECT_DOUBLE_EQ(DMGCanvasStudioModel::previewScale(900, 660), 1);
    EXPECT_DOUBLE_EQ(DMGCanvasStudioModel::previewScale(500, 660), 452.0 / 660);

    // A volume name made of the app's name and "Installer" is shown as the app's name alone, and
    // so is an empty one. Any other name stays as written.
    EXPECT_EQ(DMGCanvasStudioModel::displayVolumeName(QStringLiteral("Orbit Installer"), QStringLiteral("Orbit")),
        QStringLiteral("Orbit"));
    EXPECT_EQ(DMGCanvasStudioModel::displayVolumeName(QString(), QStringLiteral("Orbit")), QStringLiteral("Orbit"));
    EXPECT_EQ(DMGCanvasStudioModel::displayVolumeName(QStringLiteral("Orbit 2"), QStringLiteral("Orbit")),
        QStringLiteral("Orbit 2"));

    EXPECT_EQ(DMGCanvasStudioModel::sizeText(660, 400, 1), QStringLiteral("660 × 400 px"));
    // Fractions are cut off, not rounded: 660.75 doubled is 1321.5 and is shown as 1321.
    EXPECT_EQ(DMGCanvasStudioModel::sizeText(660.75, 400.5, 2), QStringLiteral("1321 × 801 px"));
    // For 400 the prompt takes 0.3864 of the height, which is 154.56. The same share of 600 would
    // be 231.84, so the limit of 160 applies.
    EXPECT_DOUBLE_EQ(DMGCanvasStudioModel::promptHeight(400), 154.56);
    EXPECT_DOUBLE_EQ(DMGCanvasStudioModel::promptHeight(600), 160);
}

// Turning a double that is infinite, not a number or too large into an int is undefined in C++, so
// each size has to be brought into range before it is converted. Comparisons with NaN are false,
// which lets it slip through a simple limit, hence the separate checks for finite results.
TEST(DMGCanvasStudio, OddWindowSizesNeverStopTheProgram)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    for (const double side : {0.0, -40.0, 20.0, huge, infinity, nan}) {
        DMGDesignConfig design;
        design.windowWidth = side;
        design.windowHeight = side;
        design.iconSize = side;
        const QSizeF drawn = DMGCanvasStudioModel::drawnWindowSize(design);
        // The width must be finite and between 1 and 4000 for each of the six sides, zero,
        // negative and NaN included.
        EXPECT_TRUE(std::isfinite(drawn.width()) && drawn.width() >= 1 && drawn.width() <= 4000) << side;
        const double scale = DMGCanvasStudioModel::previewScale(600, side);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0 && scale <= 1) << side;
        const double prompt = DMGCanvasStudioModel::promptHeight(side);
        EXPECT_TRUE(std::isfinite(prompt) && prompt >= 0 && prompt <= 160) << side;
        EXPECT_FALSE(DMGCanvasStudioModel::sizeText(side, side, 2).isEmpty());
        // The layout with the prompt and the one without are both tried, since each works out the
        // icon size in its own way.
        for (const bool prompted : {false, true}) {
            const DMGFinderWindowModel::Geometry geometry = DMGFinderWindowModel::geometry(design, prompted);
            EXPECT_TRUE(std::isfinite(geometry.iconSize) && geometry.iconSize >= 0) << side;
        }
        // The artwork is not rendered for such a window.
        DMGFinderPreviewViewModel preview(design, QStringLiteral("Orbit"));
        // Only a side of 20 gives a picture; the other five must leave it empty. NaN also counts
        // as different from 20, so one comparison covers them all.
        EXPECT_EQ(preview.defaultArtwork().isNull(), side != 20.0) << side;
    }
    // A side that cannot be shown as a number becomes a dash on its own, and the other side is
    // still written, as in the next line, where 2 doubled gives 4.
    EXPECT_EQ(DMGCanvasStudioModel::sizeText(infinity, nan, 1), QStringLiteral("— × — px"));
    EXPECT_EQ(DMGCanvasStudioModel::sizeText(1e300, 2, 2), QStringLiteral("— × 4 px"));
    // Cutting off the fraction turns -0.5 into 0, without a minus sign, and 3.9 into 3.
    EXPECT_EQ(DMGCanvasStudioModel::sizeText(-0.5, 3.9, 1), QStringLiteral("0 × 3 px"));
}

// The numbers follow from the design: the icon is 0.828 of 120, the two icons stand at 0.28 and
// 0.72 of the width 660, and both at 0.6624 of the height 400. The arrow at 330 is halfway between
// 184.8 and 475.2.
TEST(DMGFinderWindow, UnderThePromptTheIconsSitLowWithTheArrowBetween)
{
    DMGDesignConfig design;
    design.windowWidth = 660;
    design.windowHeight = 400;
    design.iconSize = 120;
    const DMGFinderWindowModel::Geometry geometry = DMGFinderWindowModel::geometry(design, true);
    EXPECT_NEAR(geometry.iconSize, 99.36, 1e-9);
    EXPECT_NEAR(geometry.appPosition.x(), 184.8, 1e-9);
    EXPECT_NEAR(geometry.appPosition.y(), 264.96, 1e-9);
    EXPECT_NEAR(geometry.applicationsPosition.x(), 475.2, 1e-9);
    EXPECT_NEAR(geometry.applicationsPosition.y(), 264.96, 1e-9);
    EXPECT_NEAR(geometry.arrowPosition.x(), 330, 1e-9);
    // Half the icon is 49.68, and with 17 added this gives 66.68. The line checks the icon size
    // once more through that sum.
    EXPECT_NEAR(geometry.iconSize * 0.5 + 17, 66.68, 1e-9);
}

TEST(DMGFinderWindow, OutsideThePromptTheIconsStandWhereTheBuiltImagePutsThem)
{
    for (const DMGLayoutPreset preset : allDMGLayoutPresets()) {
        // The first of the four is a design without a stored type, which is a case of its own
        // beside the three named types.
        for (const std::optional<DMGBackgroundType> type :
            {std::optional<DMGBackgroundType>(), std::optional(DMGBackgroundType::defaultTemplate),
                std::optional(DMGBackgroundType::custom), std::optional(DMGBackgroundType::plain)}) {
            DMGDesignConfig design;
            design.apply(preset);
            // The type is set after the preset, so whatever the preset brings along, the type
            // under test is the one that counts.
            design.backgroundType = type;
            // The layout used for the real disk image is the reference here, so the preview cannot
            // drift away from it unnoticed.
            const DMGInstallerLayout layout(design);
            const DMGFinderWindowModel::Geometry geometry = DMGFinderWindowModel::geometry(design, false);
            EXPECT_EQ(geometry.appPosition, layout.appPosition) << rawValue(preset).toStdString();
            EXPECT_EQ(geometry.applicationsPosition, layout.applicationsPosition);
            EXPECT_EQ(geometry.iconSize, layout.iconSize);
        }
    }
    // An untouched older stock design is laid out at its preset's current places.
    DMGDesignConfig stock;
    EXPECT_EQ(DMGFinderWindowModel::geometry(stock, false).appPosition, QPointF(165, 235));
}

TEST(DMGFinderWindow, TheBackgroundAndTheLabels)
{
    using Background = DMGFinderWindowModel::Background;
    DMGDesignConfig builtIn;
    DMGDesignConfig custom;
    custom.backgroundType = DMGBackgroundType::custom;
    custom.backgroundPath = QStringLiteral("/art.png");
    DMGDesignConfig plain;
    plain.backgroundType = DMGBackgroundType::plain;
    // The first flag, for the prompt, wins over the rest. After it the design decides: a custom
    // one needs its picture and falls back to plain without it, even when the built-in artwork is
    // at hand, and a built-in one shows the artwork or nothing.
    EXPECT_EQ(DMGFinderWindowModel::background(builtIn, true, true, true), Background::window);
    EXPECT_EQ(DMGFinderWindowModel::background(custom, false, true, true), Background::picture);
    EXPECT_EQ(DMGFinderWindowModel::background(custom, false, false, true), Background::plain);
    EXPECT_EQ(DMGFinderWindowModel::background(builtIn, false, false, true), Background::artwork);
    EXPECT_EQ(DMGFinderWindowModel::background(builtIn, false, false, false), Background::none);
    EXPECT_EQ(DMGFinderWindowModel::background(plain, false, true, true), Background::plain);
    // A custom design without its picture keeps the picture's black labels.
    EXPECT_TRUE(DMGFinderWindowModel::onPicture(custom, false));
    // Neither a plain design nor the built-in artwork counts as a picture, whatever the second
    // argument says about one being loaded.
    EXPECT_FALSE(DMGFinderWindowModel::onPicture(plain, false));
    EXPECT_FALSE(DMGFinderWindowModel::onPicture(builtIn, true));
    // The second argument tells whether the ".app" ending is left off the label.
    EXPECT_EQ(DMGFinderWindowModel::appLabel(QStringLiteral("Demo"), false), QStringLiteral("Demo.app"));
    EXPECT_EQ(DMGFinderWindowModel::appLabel(QStringLiteral("Demo"), true), QStringLiteral("Demo"));
}

TEST(DMGFinderWindow, AnIconWhoseArtworkReachesAnEdgeIsDrawnSmaller)
{
    const auto icon = [](bool opaqueLeftEdge) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The square covers pixels 6 to 57 of 64, so six clear pixels remain on each side and the
        // icon keeps its full size.
        painter.fillRect(QRect(6, 6, 52, 52), Qt::blue);
        // A small patch in columns 0 to 3 is enough: a single touched edge has to shrink the icon,
        // even if the other three are clear.
        if (opaqueLeftEdge)
            painter.fillRect(QRect(0, 28, 4, 8), Qt::blue);
        return image;
    };
    EXPECT_DOUBLE_EQ(DMGFinderPreviewViewModel::finderIconScale(icon(false)), 1.0);
    EXPECT_DOUBLE_EQ(DMGFinderPreviewViewModel::finderIconScale(icon(true)), 0.82);
    // This format has no transparency, so the picture reaches all its edges. The odd size of 10 by
    // 7 shows that the check does not need a square.
    QImage full(10, 7, QImage::Format_RGB32);
    full.fill(Qt::red);
    EXPECT_DOUBLE_EQ(DMGFinderPreviewViewModel::finderIconScale(full), 0.82);
    EXPECT_DOUBLE_EQ(DMGFinderPreviewViewModel::finderIconScale(QImage()), 1.0);
    QImage halfClear(4, 4, QImage::Format_ARGB32);
    // An alpha of 127 out of 255 is just under half and does not count as drawn, so soft shadows
    // at the edge do not shrink an icon.
    halfClear.fill(QColor(0, 0, 0, 127));
    EXPECT_DOUBLE_EQ(DMGFinderPreviewViewModel::finderIconScale(halfClear), 1.0);
}

TEST(DMGFinderWindow, TheDefaultArtworkIsRenderedOnlyForANewDesignOrName)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    DMGFinderWindowModel window;
    window.setStudioViewModel(fixture.studio.get());
    window.setProfileStore(fixture.store.get());
    window.setProfileID(fixture.orbit.id.toString(QUuid::WithoutBraces));
    ASSERT_NE(window.previewModel(), nullptr);
    // Three setters have run by now, but only one rendering may have taken place, so an incomplete
    // set-up must not render.
    EXPECT_EQ(window.previewModel()->renderCount(), 1);
    EXPECT_EQ(window.backgroundKind(), QStringLiteral("artwork"));
    // As many pixels as the screens show of the design's 660 by 400 points, not the built image's two per point.
    const double ratio = DMGFinderPreviewViewModel::pixelRatio();
    // The size follows the screens' pixel ratio: 660 by 400 at a ratio of 1, and 1320 by 800 at 2.
    EXPECT_EQ(window.backgroundImage().size(), QSize(int(660 * ratio), int(400 * ratio)));
    EXPECT_DOUBLE_EQ(window.backgroundImage().devicePixelRatio(), ratio);

    // Another app's change, the icons and the appearance render nothing.
    ProjectProfile comet = fixture.stored(fixture.comet.id);
    comet.appName = QStringLiteral("Comet 2");
    fixture.store->setSelectedProfile(comet);
    window.setProperty("isDark", true);
    // The count is still 1, so neither the store's change for another app nor the dark appearance
    // caused a new rendering.
    EXPECT_EQ(window.previewModel()->renderCount(), 1);

    ProjectProfile orbit = fixture.stored(fixture.orbit.id);
    // The volume name belongs to the design, so it costs one rendering. The app's name below is
    // not part of the design but costs another.
    orbit.dmgDesign.volumeName = QStringLiteral("Orbit Disk");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_EQ(window.previewModel()->renderCount(), 2);
    orbit.appName = QStringLiteral("Orbit Pro");
    fixture.store->setSelectedProfile(orbit);
    EXPECT_EQ(window.previewModel()->renderCount(), 3);
    orbit.dmgDesign.backgroundType = DMGBackgroundType::plain;
    fixture.store->setSelectedProfile(orbit);
    // A plain design drops the artwork instead of rendering it, so no large picture is kept for a
    // window that does not show it.
    EXPECT_TRUE(window.previewModel()->defaultArtwork().isNull());
    EXPECT_EQ(window.backgroundKind(), QStringLiteral("plain"));
    // The dark appearance set above still holds, and a plain background is no picture, so the
    // labels are white and not black.
    EXPECT_EQ(window.labelColor(), QColor(Qt::white));
}

TEST(DMGCanvasStudio, DropsChoicesAndTheGuideThroughTheChooser)
{
    PictureFolder pictures;
    const QString art = pictures.picture(QStringLiteral("art.png"), "PNG");
    Studio fixture;
    fixture.select(fixture.orbit);
    DMGCanvasStudioModel chooser;
    QStringList cacheUpdates;
    // The connection is made before the chooser gets its store and app, so no update can be
    // missed.
    QObject::connect(&chooser, &DMGCanvasStudioModel::backgroundCacheUpdate,
        [&](const QString &path) { cacheUpdates.append(path); });
    chooser.setProfileStore(fixture.store.get());
    chooser.setStudioViewModel(fixture.studio.get());
    chooser.setProfileID(fixture.orbit.id.toString(QUuid::WithoutBraces));
    chooser.appear();

    // A web address or nothing at all is no file from Finder.
    EXPECT_FALSE(chooser.handleBackgroundDrop({QUrl(QStringLiteral("https://example.com/art.png"))}));
    EXPECT_EQ(chooser.errorMessage(), DMGBackgroundDropViewModel::dropFromFinderMessage);
    EXPECT_TRUE(chooser.showsErrorLine());
    // An empty drop is turned down in the same way, so the list has to be checked before its first
    // entry is read.
    EXPECT_FALSE(chooser.handleBackgroundDrop({}));

    // "Custom image" awaits a picture: the prompt shows the error instead of the line.
    chooser.setBackgroundChoice(1);
    // Choice 1 is the custom image, and the chooser now waits for a picture. The same bad drop as
    // before must then leave the separate error line hidden.
    EXPECT_TRUE(chooser.isAwaitingCustomImage());
    EXPECT_EQ(chooser.stateMessage(), QString());
    EXPECT_FALSE(chooser.handleBackgroundDrop({QUrl(QStringLiteral("https://example.com/art.png"))}));
    EXPECT_FALSE(chooser.showsErrorLine());

    // Only the first of several dropped files, taken in a later turn.
    EXPECT_TRUE(
        chooser.handleBackgroundDrop({QUrl::fromLocalFile(art), QUrl::fromLocalFile(QStringLiteral("/x.png"))}));
    // The old message is cleared as soon as the drop is accepted, before the file itself has been
    // looked at.
    EXPECT_EQ(chooser.errorMessage(), QString());
    // The call above only promises to take the file, so the test waits for the update before it
    // looks at the store.
    ASSERT_TRUE(settle([&] { return !cacheUpdates.isEmpty(); }));
    // The whole list is compared, so a second update for the other dropped file would show.
    EXPECT_EQ(cacheUpdates, QStringList {art});
    EXPECT_EQ(fixture.stored(fixture.orbit.id).dmgDesign.backgroundPath, art);
    EXPECT_TRUE(chooser.isStoredCustom());
    EXPECT_FALSE(chooser.isAwaitingCustomImage());

    // The guide moving past the artwork choice confirms only the built-in artwork.
    chooser.setGuideAction(0);
    chooser.setGuideAction(1);
    // The app has a custom picture here, so the guide's step from 0 to 1 must not confirm the
    // built-in artwork.
    EXPECT_FALSE(fixture.defaults->contains(DMGBackgroundDropViewModel::confirmedDefaultsKey));
    chooser.setBackgroundChoice(0);
    // The signal carries a plain text, so "no picture" arrives as an empty one.
    EXPECT_EQ(cacheUpdates.last(), QString());
    // The stored confirmation is removed first, so that finding it again below can only be due to
    // the guide's step and not to the choice just made.
    fixture.defaults->removeValue(DMGBackgroundDropViewModel::confirmedDefaultsKey);
    chooser.setGuideAction(0);
    chooser.setGuideAction(2);
    EXPECT_TRUE(fixture.defaults->contains(DMGBackgroundDropViewModel::confirmedDefaultsKey));
}

// The picture panel's file is checked by the window as a drop is checked here; a refusal for the app shown puts
// the drop's sentence in the chooser's error line (in the prompt while it waits for a picture), and pressing
// "Choose Image…" again clears it, as a new drop does.
TEST(DMGCanvasStudio, APickedFileTheWindowRefusedShowsTheDropsSentence)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    DMGCanvasStudioModel chooser;
    // The spy stands in for the window that would open the picture panel. It only counts the
    // requests.
    QSignalSpy picker(&chooser, &DMGCanvasStudioModel::customImageRequested);
    chooser.setProfileStore(fixture.store.get());
    chooser.setStudioViewModel(fixture.studio.get());
    chooser.setProfileID(fixture.orbit.id.toString(QUuid::WithoutBraces));
    chooser.appear();
    chooser.setBackgroundChoice(1);

    // This refusal is for the other app, so the chooser, which shows Orbit, has to stay silent.
    fixture.studio->refuseBackgroundPicture(fixture.comet.id);
    EXPECT_EQ(chooser.errorMessage(), QString());
    fixture.studio->refuseBackgroundPicture(fixture.orbit.id);
    EXPECT_EQ(chooser.errorMessage(), DMGBackgroundDropViewModel::unusableFileMessage);
    // A refused file does not end the waiting, so the prompt stays and another picture can be
    // offered.
    EXPECT_TRUE(chooser.isAwaitingCustomImage());

    chooser.chooseCustomImage();
    EXPECT_EQ(picker.count(), 1);
    // The message goes when the panel is asked for, not when a file comes back, so an old refusal
    // is not left standing behind the open panel.
    EXPECT_EQ(chooser.errorMessage(), QString());
}

TEST(DMGCanvasStudio, TheOnboardingPreviewChangesNothing)
{
    Studio fixture;
    fixture.select(fixture.orbit);
    // A copy of the design from before, compared as a whole at the end, so that a change to any of
    // its fields would be noticed.
    const DMGDesignConfig before = fixture.stored(fixture.orbit.id).dmgDesign;
    DMGCanvasStudioModel chooser;
    QSignalSpy picker(&chooser, &DMGCanvasStudioModel::customImageRequested);
    chooser.setProfileStore(fixture.store.get());
    chooser.setStudioViewModel(fixture.studio.get());
    chooser.setProfileID(fixture.orbit.id.toString(QUuid::WithoutBraces));
    // The preview mode is switched on before appear() and before the first choice, so none of the
    // calls below runs in the ordinary mode.
    chooser.setProperty("isPreview", true);
    chooser.appear();
    chooser.setBackgroundChoice(2);
    chooser.chooseCustomImage();
    // The address is a local file, a kind that the chooser accepts in its ordinary mode. The
    // refusal is therefore due to the preview, and it must not leave an error message either.
    EXPECT_FALSE(chooser.handleBackgroundDrop({QUrl::fromLocalFile(QStringLiteral("/art.png"))}));
    chooser.setGuideAction(1);
    EXPECT_EQ(fixture.stored(fixture.orbit.id).dmgDesign, before);
    EXPECT_EQ(picker.count(), 0);
    EXPECT_EQ(chooser.errorMessage(), QString());
    // The guide's step must not be recorded here, although the app has the built-in artwork that
    // such a step otherwise confirms.
    EXPECT_FALSE(fixture.defaults->contains(DMGBackgroundDropViewModel::confirmedDefaultsKey));
}

} // namespace
