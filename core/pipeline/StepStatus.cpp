/*
 * Turns a step's state into text or JSON and back through one table of pairs read in both
 * directions, so writing and reading can't disagree. Reading JSON goes from value to text to
 * state, and text the table lacks ends in an exception.
 */
#include "StepStatus.h"

#include "profiles/JsonDecoding.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<StepStatus, QLatin1String>, 5> kRawValues {{
    {StepStatus::pending, QLatin1String("Pending")},
    {StepStatus::running, QLatin1String("Running")},
    {StepStatus::succeeded, QLatin1String("Succeeded")},
    {StepStatus::failed, QLatin1String("Failed")},
    {StepStatus::skipped, QLatin1String("Skipped")},
}};

} // namespace

QString rawValue(StepStatus status)
{
    for (const auto &[value, text] : kRawValues) {
        if (value == status)
            return text;
    }
    // Reached only by a value without a pair in the table, such as a newly added enumerator; the
    // null text it gives doesn't read back.
    return {};
}

std::optional<StepStatus> stepStatusFromRawValue(const QString &text)
{
    for (const auto &[value, raw] : kRawValues) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

QJsonValue toJson(StepStatus status)
{
    return rawValue(status);
}

StepStatus stepStatusFromJson(const QJsonValue &value, const QString &path)
{
    const QString text = JsonRecordReader::stringValue(value, path);
    if (const auto status = stepStatusFromRawValue(text))
        return *status;
    throwDataCorrupted(path, QStringLiteral("Cannot initialize StepStatus from invalid String value ") + text);
}
