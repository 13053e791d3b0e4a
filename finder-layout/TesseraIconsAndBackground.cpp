// Icon positions and the icon view's background picture.
#include "Tessera.h"

#include "alias/AliasManager.h"

namespace {

const QString kFolderItself = QStringLiteral(".");

} // namespace

// Builds a 16-byte value: x and y as 32-bit numbers, six 0xFF bytes and two zero bytes.
// TesseraRecord::iconPosition reads back only the first eight bytes.
void Tessera::setIconPosition(const QString &filename, qint64 x, qint64 y)
{
    // The coordinates come in as 64-bit values so that this test can see what does not fit:
    // 4294967295 is accepted, while -1 or 4294967296 would otherwise wrap in the casts below.
    if (x < 0 || x > 0xFFFFFFFFll || y < 0 || y > 0xFFFFFFFFll)
        throw Error::writeFailed(QStringLiteral("Icon position values are outside the supported range for ")
                                 + filename);
    BinaryWriter writer;
    writer.writeUInt32(std::uint32_t(x));
    writer.writeUInt32(std::uint32_t(y));
    writer.writeBytes(QByteArray(6, char(0xFF)));
    writer.writeZeros(2);
    setRecord(Record(filename, RecordType::iconLocation, Value::data(writer.data())));
}

std::optional<std::pair<qint64, qint64>> Tessera::iconPosition(const QString &filename) const
{
    const auto found = record(filename, RecordType::iconLocation);
    return found ? found->iconPosition() : std::nullopt;
}

// Positions are applied one by one in list order. An out-of-range entry throws at its turn, and
// the entries before it stay set.
void Tessera::setIconPositions(const QList<IconPlacement> &placements)
{
    for (const IconPlacement &placement : placements)
        setIconPosition(placement.filename, placement.x, placement.y);
}

// Goes through the names in the map's key order, with the same effect of a throw as in the list
// version.
void Tessera::setIconPositions(const QMap<QString, std::pair<qint64, qint64>> &positions)
{
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        setIconPosition(it.key(), it.value().first, it.value().second);
}

// Absent when there are no icon view settings, no type in them, a type other than 0, 1 or 2, or a
// picture type without alias data.
std::optional<BackgroundType> Tessera::backgroundType() const
{
    const auto settings = iconViewSettings();
    if (!settings || !settings->backgroundType)
        return std::nullopt;
    switch (*settings->backgroundType) {
    case 0:
        return BackgroundType::defaultBackground();
    case 1:
        // A missing component counts as 1.0, so a colour type with only red 0.2 stored gives (0.2,
        // 1.0, 1.0).
        return BackgroundType::color(settings->backgroundColorRed.value_or(1.0),
                                     settings->backgroundColorGreen.value_or(1.0),
                                     settings->backgroundColorBlue.value_or(1.0));
    case 2:
        if (settings->backgroundImageAlias)
            return BackgroundType::picture(*settings->backgroundImageAlias);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void Tessera::setBackground(const BackgroundType &background)
{
    // Starts from the stored settings so that the other icon view fields survive the rewrite;
    // empty settings serve when there are none.
    IconViewSettings settings = iconViewSettings().value_or(IconViewSettings {});
    switch (background.kind()) {
    case BackgroundType::Kind::default_:
        settings.backgroundType = 0;
        // The alias is dropped for a non-picture background, while colour components already
        // stored are kept.
        settings.backgroundImageAlias.reset();
        break;
    case BackgroundType::Kind::color:
        settings.backgroundType = 1;
        settings.backgroundColorRed = background.red();
        settings.backgroundColorGreen = background.green();
        settings.backgroundColorBlue = background.blue();
        settings.backgroundImageAlias.reset();
        break;
    case BackgroundType::Kind::picture:
        settings.backgroundType = 2;
        settings.backgroundImageAlias = background.aliasData();
        break;
    }
    setIconViewSettings(settings);
}

// Only a local file URL can become an alias. Any other target gives an empty path and throws, with
// the decoded URL in the message.
QByteArray Tessera::makeAliasData(const QUrl &target, const QUrl &base)
{
    const QString targetPath = target.isLocalFile() ? target.toLocalFile() : QString();
    const QString displayPath = targetPath.isEmpty() ? target.toString(QUrl::FullyDecoded) : targetPath;
    if (targetPath.isEmpty())
        throw Error::writeFailed(QStringLiteral("Could not create alias data for ") + displayPath);
    // A base that is not a local file is passed on as no base at all, not as an error.
    const std::optional<QString> basePath = base.isLocalFile() ? std::optional<QString>(base.toLocalFile()) : std::nullopt;
    const AliasManager::Result result = AliasManager::newAliasFromPath(basePath, targetPath, 0);
    // Both a zero status and a handle are required before the handle is dereferenced.
    if (result.status != 0 || !result.handle)
        throw Error::writeFailed(QStringLiteral("Could not create alias data for ") + displayPath);
    return *result.handle;
}

// The alias is made first, so when that throws the background settings are untouched.
void Tessera::setBackgroundPicture(const QUrl &imageURL, const QUrl &base)
{
    setBackground(BackgroundType::picture(makeAliasData(imageURL, base)));
}
