#pragma once

// One row of the release step list: a fixed id, title and symbol, and the status and message the run writes.
// A full release shows eight rows; a run that packages an already built app shows only the three of the disk
// image.

#include "StepStatus.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

struct PipelineStep
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString iconName MEMBER iconName CONSTANT)
    Q_PROPERTY(QString status READ statusText CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QVariant duration READ durationValue CONSTANT)

public:
    QString id;
    QString title;
    QString iconName;
    StepStatus status = StepStatus::pending;
    QString message;
    // Seconds; the pipeline never sets it.
    std::optional<double> duration;

    QString statusText() const { return rawValue(status); }
    QVariant durationValue() const { return duration ? QVariant(*duration) : QVariant(); }

    // "version", "archive", "inspect", "notes", "dmg", "notarize", "sparkle", "deploy", all pending.
    static QList<PipelineStep> fullReleaseSteps();
    // "inspect", "notes", "dmg", all pending.
    static QList<PipelineStep> diskImageSteps();

    friend bool operator==(const PipelineStep &, const PipelineStep &) = default;
};

Q_DECLARE_METATYPE(PipelineStep)
