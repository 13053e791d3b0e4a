#pragma once

// Whether an app's updates can reach its users, as the update-framework screens explain it under their status:
// ready when the app commits and pushes to the website folder its feed is published into (set or found) and has a
// feed path, and nothing refuses the feed's address; otherwise what refuses it, or what to set up.

#include "StudioColors.h"
#include "profiles/ProjectProfile.h"
#include "updates/ReleaseFeed.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct UpdatePublishingReadiness
{
    Q_GADGET
    QML_VALUE_TYPE(updatePublishingReadiness)
    Q_PROPERTY(bool isReady MEMBER isReady)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString color MEMBER color)

public:
    bool isReady = false;
    // Looked up in the string table.
    QString label;
    QString symbol;
    QString text;
    // A colour role of StudioColor for the whole block.
    QString color = StudioColor::orange;

    // `feed`: what a release of the profile does with its feed (StudioViewModel::releaseFeed).
    static UpdatePublishingReadiness of(const ProjectProfile &profile, const ReleaseFeed &feed);

    friend bool operator==(const UpdatePublishingReadiness &, const UpdatePublishingReadiness &) = default;
};
