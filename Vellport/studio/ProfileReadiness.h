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

public:
    // A colour role of StudioColor.
    QString color = StudioColor::gray;
    QString text;
    QString help;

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
