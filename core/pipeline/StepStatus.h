#pragma once

// The state of one row of the release step list; its raw value is also its stored and shown form.

#include <QJsonValue>
#include <QString>
#include <optional>

enum class StepStatus { pending, running, succeeded, failed, skipped };

// "Pending", "Running", "Succeeded", "Failed", "Skipped".
QString rawValue(StepStatus status);
// Exactly the five raw values, case-sensitive; nothing for any other text.
std::optional<StepStatus> stepStatusFromRawValue(const QString &text);

QJsonValue toJson(StepStatus status);
// Throws JsonDecodingError for anything but one of the five raw values.
StepStatus stepStatusFromJson(const QJsonValue &value, const QString &path = {});
