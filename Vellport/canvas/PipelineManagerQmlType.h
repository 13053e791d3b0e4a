#pragma once

// The release pipeline as QML knows it: the command bar, the canvas and the consoles are handed the one
// pipeline of the process.

#include "pipeline/PipelineManager.h"

#include <QObject>
#include <QtQml/qqml.h>

struct PipelineManagerQmlType
{
    Q_GADGET
    QML_FOREIGN(PipelineManager)
    QML_NAMED_ELEMENT(PipelineManager)
    QML_UNCREATABLE("The application owns the one release pipeline.")
};
