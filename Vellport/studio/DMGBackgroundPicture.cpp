/*
 * Tests a picture by its extension first, which spares opening files of other kinds, and by its
 * header second. Storing is a separate step: withBackgroundPicture() does not test the picture, so
 * that is left to its caller.
 */
#include "DMGBackgroundPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

namespace DMGBackgroundPicture {

bool readsAsPicture(const QString &path)
{
    QImageReader reader(path);
    // The content decides the format, so a wrong extension does not mislead the reader.
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && !reader.size().isEmpty();
}

bool isUsablePicture(const QString &path)
{
    static const QStringList extensions {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("tif"), QStringLiteral("tiff")};
    return extensions.contains(QFileInfo(path).suffix().toLower()) && readsAsPicture(path);
}

QString retinaTwinPath(const QString &picturePath)
{
    const QString extension = QFileInfo(picturePath).suffix();
    if (extension.isEmpty())
        return picturePath + QStringLiteral("@2x.");
    return picturePath.left(picturePath.size() - extension.size() - 1) + QStringLiteral("@2x.") + extension;
}

ProjectProfile withBackgroundPicture(ProjectProfile profile, const QString &picturePath)
{
    profile.dmgDesign.backgroundType = DMGBackgroundType::custom;
    profile.dmgDesign.backgroundPath = picturePath;
    const QString twin = retinaTwinPath(picturePath);
    profile.dmgDesign.retinaBackgroundPath = QFileInfo::exists(twin) ? twin : picturePath;
    return profile;
}

} // namespace DMGBackgroundPicture
