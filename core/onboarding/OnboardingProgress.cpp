/*
 * Converts onboarding stages to and from numbers and studio steps, moves a progress record from
 * stage to stage, and turns the record into JSON and back. All stage arithmetic goes through
 * onboardingStageFromRawValue, so a step past either end yields no stage instead of an invalid
 * enum value. The two studio-step mappings mirror each other and have to change together. Reading
 * is strict: one missing or mistyped required key, or a malformed profileID, refuses the whole
 * record, while unknown keys are ignored.
 */
#include "OnboardingProgress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

std::optional<OnboardingStage> onboardingStageFromRawValue(int rawValue)
{
    // The check takes distribute as the highest value and relies on the enumerators running from 0
    // without gaps; a stage added after distribute has to become the new bound here.
    if (rawValue < 0 || rawValue > static_cast<int>(OnboardingStage::distribute))
        return std::nullopt;
    return static_cast<OnboardingStage>(rawValue);
}

std::optional<OnboardingStage> onboardingStageFromStudioStep(StudioStep step)
{
    switch (step) {
    case StudioStep::xcodeScheme:
        return OnboardingStage::build;
    case StudioStep::codeSigning:
        return OnboardingStage::signing;
    case StudioStep::dmgPresentation:
        return OnboardingStage::dmg;
    case StudioStep::releaseNotes:
        return OnboardingStage::notes;
    case StudioStep::sparkle:
        return OnboardingStage::updates;
    case StudioStep::githubRelease:
        return OnboardingStage::distribute;
    case StudioStep::distributionSuccess:
    case StudioStep::fullOverview:
        break;
    }
    return std::nullopt;
}

std::optional<StudioStep> studioStep(OnboardingStage stage)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a stage is added.
    switch (stage) {
    case OnboardingStage::addApp:
        break;
    case OnboardingStage::build:
        return StudioStep::xcodeScheme;
    case OnboardingStage::signing:
        return StudioStep::codeSigning;
    case OnboardingStage::dmg:
        return StudioStep::dmgPresentation;
    case OnboardingStage::notes:
        return StudioStep::releaseNotes;
    case OnboardingStage::updates:
        return StudioStep::sparkle;
    case OnboardingStage::distribute:
        return StudioStep::githubRelease;
    }
    return std::nullopt;
}

std::optional<OnboardingStage> previousStage(OnboardingStage stage)
{
    // addApp is 0, so 0 - 1 = -1 is refused and gives nothing; distribute is 6 and gives 5,
    // updates.
    return onboardingStageFromRawValue(rawValue(stage) - 1);
}

const QList<OnboardingStage> &allOnboardingStages()
{
    static const QList<OnboardingStage> stages {OnboardingStage::addApp, OnboardingStage::build,
        OnboardingStage::signing, OnboardingStage::dmg, OnboardingStage::notes, OnboardingStage::updates,
        OnboardingStage::distribute};
    return stages;
}

bool OnboardingProgress::canGoBack() const
{
    switch (stage) {
    case OnboardingStage::addApp:
        return false;
    case OnboardingStage::build:
        // A replay started for an app begins at build; there is no add-app stage to go back to.
        return !(isReplay && profileID.has_value());
    default:
        return true;
    }
}

bool OnboardingProgress::goBack()
{
    const bool can = canGoBack();
    // canGoBack refuses addApp, the one stage without a previous one, so the dereference below has
    // a value whenever it runs.
    if (can)
        stage = *previousStage(stage);
    return can;
}

void OnboardingProgress::advance()
{
    // At distribute, 6 + 1 = 7 is no stage, so the condition fails and the stage stays as it is.
    if (const std::optional<OnboardingStage> next = onboardingStageFromRawValue(rawValue(stage) + 1))
        stage = *next;
}

void OnboardingProgress::complete()
{
    isActive = false;
    isComplete = true;
}

QByteArray OnboardingProgress::toJson() const
{
    // The stage is stored as its number, so reordering the enumerators would change the meaning of
    // records already saved.
    QJsonObject object {
        {QStringLiteral("stage"), rawValue(stage)},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("isComplete"), isComplete},
        {QStringLiteral("isReplay"), isReplay},
    };
    // Without braces the id has 36 characters, the length fromJson demands; the braced form would
    // be refused on reading.
    if (profileID)
        object.insert(QStringLiteral("profileID"), profileID->toString(QUuid::WithoutBraces).toUpper());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace onboarding_progress_json {

std::optional<bool> readBool(const QJsonObject &object, const QString &key)
{
    // A missing key gives an undefined value, which is no boolean either, so absent and mistyped
    // keys end the same way; 1 is not taken for true.
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

} // namespace onboarding_progress_json

std::optional<OnboardingProgress> OnboardingProgress::fromJson(const QByteArray &data)
{
    using onboarding_progress_json::readBool;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // An array such as [1,2] parses without error, so it takes the isObject check to refuse it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue stageValue = object.value(QStringLiteral("stage"));
    if (!stageValue.isDouble())
        return std::nullopt;
    const double number = stageValue.toDouble();
    // The size check has to come before the cast below, because converting a double that does not
    // fit an int is undefined. 1.5 differs from its floor and stops here; 7 passes and is refused
    // by the stage conversion.
    if (number != std::floor(number) || number < -1e9 || number > 1e9)
        return std::nullopt;
    const std::optional<OnboardingStage> stage = onboardingStageFromRawValue(static_cast<int>(number));
    if (!stage)
        return std::nullopt;

    const std::optional<bool> isActive = readBool(object, QStringLiteral("isActive"));
    const std::optional<bool> isComplete = readBool(object, QStringLiteral("isComplete"));
    const std::optional<bool> isReplay = readBool(object, QStringLiteral("isReplay"));
    if (!isActive || !isComplete || !isReplay)
        return std::nullopt;

    OnboardingProgress progress;
    progress.stage = *stage;
    progress.isActive = *isActive;
    progress.isComplete = *isComplete;
    progress.isReplay = *isReplay;
    const QJsonValue profileValue = object.value(QStringLiteral("profileID"));
    if (profileValue.isString()) {
        // The standard 36-character form only, either case.
        const QString text = profileValue.toString();
        const QUuid id = text.size() == 36 ? QUuid::fromString(text) : QUuid();
        // A null id covers both a text of the wrong length and one that did not parse.
        if (id.isNull())
            return std::nullopt;
        progress.profileID = id;
    } else if (!profileValue.isUndefined() && !profileValue.isNull()) {
        // A missing or null profileID means a record without an app; a number, boolean, array or
        // object there refuses the record.
        return std::nullopt;
    }
    return progress;
}
