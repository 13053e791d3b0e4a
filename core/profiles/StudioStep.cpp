/*
 * Gives the studio's steps their display texts and converts them from the integers 1 to 8. The
 * three text functions read one table, texts(), so a step's wording is kept in a single place.
 */
#include "StudioStep.h"

namespace {

struct StepTexts
{
    // These point to string literals, which live as long as the program, so returning the struct
    // by value is enough.
    const char *title;
    const char *shortTitle;
    const char *symbol;
};

StepTexts texts(StudioStep step)
{
    switch (step) {
    case StudioStep::xcodeScheme:
        return {"Scheme & Target", "Scheme", "hammer.fill"};
    case StudioStep::codeSigning:
        return {"Signing & Notary", "Signing", "lock.shield.fill"};
    case StudioStep::dmgPresentation:
        return {"DMG Installer", "DMG", "photo.artframe"};
    case StudioStep::releaseNotes:
        return {"Release & Notes", "Notes", "square.and.pencil"};
    case StudioStep::sparkle:
        return {"Sparkle Updates", "Sparkle", "sparkles"};
    case StudioStep::githubRelease:
        return {"Distribution", "Distribute", "globe"};
    case StudioStep::distributionSuccess:
        return {"Release Complete", "Success", "checkmark.seal.fill"};
    case StudioStep::fullOverview:
        return {"Full Overview", "Overview", "rectangle.split.1x2"};
    }
    return {"", "", ""};
}

} // namespace

std::optional<StudioStep> studioStepFromRawValue(int rawValue)
{
    // The range is checked before the cast, which by itself would accept 0 or 9 and yield a value
    // that names no step.
    if (rawValue < 1 || rawValue > 8)
        return std::nullopt;
    return static_cast<StudioStep>(rawValue);
}

QList<StudioStep> allStudioSteps()
{
    QList<StudioStep> steps;
    // Relies on the enum being numbered without gaps from 1; a ninth step needs the 8 raised both
    // here and in studioStepFromRawValue().
    for (int raw = 1; raw <= 8; ++raw)
        steps.append(static_cast<StudioStep>(raw));
    return steps;
}

QString title(StudioStep step)
{
    return QString::fromUtf8(texts(step).title);
}

QString shortTitle(StudioStep step)
{
    return QString::fromUtf8(texts(step).shortTitle);
}

QString symbolName(StudioStep step)
{
    return QString::fromUtf8(texts(step).symbol);
}
