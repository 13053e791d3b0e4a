#pragma once

// What the pipeline run view shows for the run's state: the phase and its title, the version, the publication
// message, the error card with its text cut to 1800 characters, the buttons and each step's duration. Pure
// functions of the pipeline's published state and the release record shown; the view only draws them.

#include "pipeline/PipelineStep.h"
#include "profiles/ReleaseManifest.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

struct PipelineRunState
{
    bool isRunning = false;
    bool isCancelling = false;
    bool isCancelled = false;
    std::optional<QString> errorMessage;
    // The release of a run that failed or was stopped after an address of the website took its push, as the app's
    // history keeps it (StudioPipelineState::publishedUnfinishedRun): public there, so this build can't ship again.
    std::optional<ReleaseManifest> publishedRun;
};

struct PipelineRunPresentation
{
    // "running", "completed", "published" (ended without completing after an address took its push), "cancelled",
    // "failed".
    QString phase;
    QString title;
    QString version;
    // The release's publication sentence; empty without a release shown.
    QString publicationMessage;
    bool errorCardVisible = false;
    QString errorHeadline;
    // A colour role of StudioColor: red, or orange once a release was shipped.
    QString errorTint;
    // The colour role of the card's headline and symbol: red, or orange with a release public somewhere.
    QString errorHeadlineTint;
    QString errorText;
    bool buttonsVisible = false;
    bool retryVisible = false;
    // The retry button's label and symbol: shipping the release again, or the next one when this build is public.
    QString retryTitle;
    QString retrySymbol;
};

class PipelineRunRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PipelineRunRules(QObject *parent = nullptr);

    // The error text keeps at most this many user-perceived characters.
    static constexpr qsizetype errorTextLimit = 1800;

    static PipelineRunPresentation presentation(const PipelineRunState &state,
        const std::optional<ReleaseManifest> &shownRelease, const QString &targetVersion);
    // Trimmed, then cut to its first `errorTextLimit` characters (never inside a character made of several code
    // points).
    static QString errorText(const QString &message);
    // "%.1fs" for a step that succeeded with a duration; empty otherwise.
    static QString durationText(const PipelineStep &step);
    // The one line a step row shows of its message: the first line, without the white space around it. A failed
    // step's message is the run's whole error, which the error card shows; cut to a row's one line, the rest
    // would show as an ellipsis after a finished sentence.
    static QString stepMessageLine(const QString &message);

    // QML: `pipelineManager` is the PipelineManager; `completedRelease` the record map (empty for none), and
    // `publishedRun` the record of a run whose push an address took before it failed (empty for none).
    // {"phase", "title", "version", "publicationMessage", "errorCardVisible", "errorHeadline", "errorTint",
    // "errorHeadlineTint", "errorText", "buttonsVisible", "retryVisible", "retryTitle", "retrySymbol"}.
    Q_INVOKABLE static QVariantMap view(QObject *pipelineManager, const QVariantMap &completedRelease,
        const QString &targetVersion, const QVariantMap &publishedRun = {});
    // `step` is one entry of the pipeline's steps.
    Q_INVOKABLE static QString stepDuration(const QVariant &step);
    // The pipeline's rows: [{"id", "title", "iconName", "status" (its raw value), "message" (its line shown),
    // "duration" (the text shown, empty for none)}].
    Q_INVOKABLE static QVariantList steps(QObject *pipelineManager);
};
