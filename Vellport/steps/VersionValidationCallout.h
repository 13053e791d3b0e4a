#pragma once

// The callout under the version row: nothing for a sound version and build, an orange warning or a red blocker
// with the check's title and message, and a button that takes the recommended build when the check has one.

#include "tools/VersionValidation.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct VersionValidationCallout
{
    Q_GADGET
    QML_VALUE_TYPE(versionValidationCallout)
    Q_PROPERTY(bool isShown MEMBER isShown)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool offersBuild MEMBER offersBuild)
    Q_PROPERTY(qint64 recommendedBuild MEMBER recommendedBuild)
    Q_PROPERTY(QString useBuildTitle MEMBER useBuildTitle)

public:
    bool isShown = false;
    // A colour role of StudioColor.
    QString color;
    // The check's own texts, shown as they are; the title falls back to "Check release version".
    QString title;
    QString message;
    bool offersBuild = false;
    qint64 recommendedBuild = 0;
    // "Use Build " and the recommended build.
    QString useBuildTitle;

    static VersionValidationCallout of(const VersionValidation &validation);

    friend bool operator==(const VersionValidationCallout &, const VersionValidationCallout &) = default;
};
