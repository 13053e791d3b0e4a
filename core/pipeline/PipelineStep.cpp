/*
 * Builds the step lists a run starts from; both take their inspect, notes and dmg rows from the
 * same helpers, so those rows carry equal ids, titles and symbols in either list.
 */
#include "PipelineStep.h"

namespace {

// Status, message and duration keep the struct's defaults, so the row starts pending with an empty
// message. The id and icon name are read as Latin-1, so text beyond it belongs in the title alone.
PipelineStep pending(const char *id, const QString &title, const char *iconName)
{
    PipelineStep step;
    step.id = QString::fromLatin1(id);
    step.title = title;
    step.iconName = QString::fromLatin1(iconName);
    return step;
}

PipelineStep inspectStep()
{
    return pending("inspect", QStringLiteral("Inspect App"), "magnifyingglass");
}

PipelineStep notesStep()
{
    return pending("notes", QStringLiteral("Save Release Notes (.md)"), "doc.text.fill");
}

PipelineStep dmgStep()
{
    return pending("dmg", QStringLiteral("Build Styled Retina DMG"), "shippingbox.fill");
}

} // namespace

QList<PipelineStep> PipelineStep::fullReleaseSteps()
{
    return {
        pending("version", QStringLiteral("Sync Version"), "arrow.triangle.2.circlepath"),
        pending("archive", QStringLiteral("Archive & Build App"), "hammer.fill"),
        inspectStep(),
        notesStep(),
        dmgStep(),
        pending("notarize", QStringLiteral("Apple Notarize"), "lock.shield.fill"),
        pending("sparkle", QStringLiteral("Sign Sparkle Feed"), "sparkles"),
        pending("deploy", QStringLiteral("Deploy to Website"), "globe"),
    };
}

QList<PipelineStep> PipelineStep::diskImageSteps()
{
    return {inspectStep(), notesStep(), dmgStep()};
}
