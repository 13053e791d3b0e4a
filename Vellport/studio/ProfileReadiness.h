#pragma once

// One app's readiness line: the sidebar's dot and tooltip, the command bar's colour, phrase and tooltip.

#include "StudioColors.h"
#include "profiles/ProjectProfile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct ProfileReadiness
{
    Q_GADGET
    QML_VALUE_TYPE(profileReadiness)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString help MEMBER help)
    Q_PROPERTY(bool websiteFolderLost MEMBER websiteFolderLost)

public:
    // A colour role of StudioColor.
    QString color = StudioColor::gray;
    QString text;
    QString help;
    // The website folder the app's releases were published from is not found (StudioViewModel::websiteFolderLost):
    // shipping again publishes nothing there, so the command bar shows this line in place of what it says of the last
    // release on the website, whose next step needs the folder.
    bool websiteFolderLost = false;

    friend bool operator==(const ProfileReadiness &, const ProfileReadiness &) = default;
};

// The app's newest release on the website, when its push reached only some of the website folder's addresses: the
// others don't hold it until the next release. The readiness line and the command bar say it needs attention, as
// the history and the website card do.
inline std::optional<ReleaseManifest> partlyPushedRelease(const ProjectProfile &profile)
{
    for (const ReleaseManifest &release : profile.releases()) {
        if (release.websitePublication) {
            if (!release.isUnconfirmedPush() && release.websitePublication->isPartial())
                return release;
            break;
        }
    }
    return std::nullopt;
}
