#include "DMGBackgroundPicture.h"

#include <QFileInfo>

namespace DMGBackgroundPicture {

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
