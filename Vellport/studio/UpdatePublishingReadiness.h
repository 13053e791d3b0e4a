#pragma once

// Whether an app's updates can reach its users, as the update-framework screens explain it under their status:
// ready when the app commits and pushes to a website folder and has a feed path; otherwise what to set up.

#include "StudioColors.h"
#include "profiles/ProjectProfile.h"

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

    static UpdatePublishingReadiness of(const ProjectProfile &profile);

    friend bool operator==(const UpdatePublishingReadiness &, const UpdatePublishingReadiness &) = default;
};
