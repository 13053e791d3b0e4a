#pragma once

// What the release summary shows for an app and the record of its finished release (none when the run recorded
// none): the headline and its explanation, the publication state the hero and the guidance take, the facts
// (version, build, disk image size), the status rows of notarization, the website and update feed and the GitHub
// release, and which follow-up buttons appear. A local test build's summary shows only what it made on this Mac.

#include "profiles/ProjectProfile.h"
#include "profiles/ReleaseManifest.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <optional>

struct ReleaseSummaryRow
{
    enum class Trailing { checkMark, circle, checkButton, progress };

    // "notarization", "website" or "github".
    QString id;
    QString symbol;
    QString title;
    QString detail;
    bool isGood = false;
    Trailing trailing = Trailing::circle;

    QVariantMap toVariant() const;
    friend bool operator==(const ReleaseSummaryRow &, const ReleaseSummaryRow &) = default;
};

struct DistributionSuccessSummary
{
    QString headline;
    QString explanation;
    // "", "pending", "live" or "needsAttention": what the hero and the guidance show.
    QString publicationState;
    bool showsGuidance = false;
    QString builtVersion;
    QString build;
    QString artifactSize;
    QList<ReleaseSummaryRow> rows;
    bool showsOpenInBrowser = false;
    bool showsGitHubRelease = false;

    static DistributionSuccessSummary of(const ProjectProfile &profile, const std::optional<ReleaseManifest> &manifest,
        bool isCheckingWebsite, const QLocale &locale = QLocale(), const QTimeZone &zone = QTimeZone::systemTimeZone());
    // A test build publishes nothing and records no release, whatever the app's website and GitHub settings: no
    // website or GitHub row and no button for either. Its record's own sentence and the advice of a release that
    // published nothing say what it is.
    static DistributionSuccessSummary ofLocalTestBuild(
        const ReleaseManifest &manifest, const QLocale &locale = QLocale());
};
