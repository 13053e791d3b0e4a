/*
 * Checks analytics events against two fixed tables and refuses whatever has no entry in them. One
 * table maps an event name to its property keys, the other maps a property key to the rule for its
 * value. The checks are separate: allows looks at names only and allowsValue at one key and value,
 * so a caller that wants both must ask both. The tables are not tied to each other in code, so a
 * new key needs an entry in each before its values can pass.
 */
#include "AnalyticsAllowList.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QSet<QString> words(std::initializer_list<const char *> list)
{
    QSet<QString> set;
    for (const char *word : list)
        set.insert(QString::fromLatin1(word));
    return set;
}

const QHash<QString, QSet<QString>> &eventKeys()
{
    // Built on the first call and constant afterwards. An event with an empty key set, such as
    // project_setup_completed, is still allowed, but only without properties. The keys of
    // $exception have no entry in valueRules, so allowsValue refuses them.
    static const QHash<QString, QSet<QString>> table {
        {QStringLiteral("app_launched"), words({"existing_installation"})},
        {QStringLiteral("release_started"), words({"release_id", "project_id"})},
        {QStringLiteral("release_stage_completed"),
            words({"stage", "outcome", "duration_ms", "release_id", "project_id"})},
        {QStringLiteral("release_uploaded"), words({"release_id", "project_id"})},
        {QStringLiteral("release_finished"),
            words({"release_id", "project_id", "outcome", "stage", "error_category", "duration_ms"})},
        {QStringLiteral("feature_used"), words({"feature"})},
        {QStringLiteral("help_opened"), words({"screen", "topic"})},
        {QStringLiteral("project_setup_completed"), words({})},
        {QStringLiteral("update_started"), words({"update_id", "target_build"})},
        {QStringLiteral("update_downloaded"), words({"update_id", "target_build"})},
        {QStringLiteral("update_cancelled"), words({"update_id", "error_category"})},
        {QStringLiteral("update_failed"), words({"update_id", "error_category"})},
        {QStringLiteral("setup_started"), words({"setup_id", "is_replay"})},
        {QStringLiteral("setup_step_completed"), words({"setup_id", "setup_step"})},
        {QStringLiteral("setup_abandoned"), words({"setup_id", "setup_step", "reason_category"})},
        {QStringLiteral("$exception"),
            words({"$exception_type", "$exception_message", "$exception_level", "$exception_stack_trace_raw",
                "crashed_at", "app_version"})},
    };
    return table;
}

enum class Rule { Words, Identifier, Milliseconds, Build };

// The word list counts only under Rule::Words; entries with another rule leave it empty.
struct ValueRule
{
    Rule rule;
    QSet<QString> words;
};

// Rules hang on the key alone, whichever event carries it: "packaged" passes as an outcome for
// release_stage_completed just as for release_finished.
const QHash<QString, ValueRule> &valueRules()
{
    static const QHash<QString, ValueRule> table {
        {QStringLiteral("existing_installation"), {Rule::Words, words({"true", "false"})}},
        {QStringLiteral("is_replay"), {Rule::Words, words({"true", "false"})}},
        {QStringLiteral("release_id"), {Rule::Identifier, {}}},
        {QStringLiteral("project_id"), {Rule::Identifier, {}}},
        {QStringLiteral("update_id"), {Rule::Identifier, {}}},
        {QStringLiteral("setup_id"), {Rule::Identifier, {}}},
        {QStringLiteral("duration_ms"), {Rule::Milliseconds, {}}},
        {QStringLiteral("target_build"), {Rule::Build, {}}},
        {QStringLiteral("stage"),
            {Rule::Words,
                words({"preflight", "version", "archive", "inspect", "notes", "dmg", "notarize", "sparkle", "deploy",
                    "verification"})}},
        {QStringLiteral("outcome"),
            {Rule::Words, words({"succeeded", "failed", "cancelled", "unconfirmed", "packaged"})}},
        {QStringLiteral("error_category"),
            {Rule::Words,
                words({"cancelled", "release_feed", "website_review", "authentication", "not_found", "precondition",
                    "tool_failure", "network", "release_error", "external", "unexpected", "unknown"})}},
        {QStringLiteral("feature"),
            {Rule::Words, words({"release_notes", "dmg_design", "signing", "updates", "distribution"})}},
        {QStringLiteral("screen"), {Rule::Words, words({"studio", "signing"})}},
        {QStringLiteral("topic"), {Rule::Words, words({"onboarding", "developer_id"})}},
        {QStringLiteral("setup_step"),
            {Rule::Words, words({"add_app", "build", "signing", "dmg", "notes", "updates", "distribute"})}},
        {QStringLiteral("reason_category"), {Rule::Words, words({"guide_skipped"})}},
    };
    return table;
}

} // namespace

bool AnalyticsAllowList::allowsEvent(const QString &event)
{
    return eventKeys().contains(event);
}

QSet<QString> AnalyticsAllowList::keysOf(const QString &event)
{
    // A missing event yields the same empty set as an allowed event without keys; allowsEvent
    // tells the two apart.
    return eventKeys().value(event);
}

bool AnalyticsAllowList::allows(const QString &event, const QMap<QString, QString> &properties)
{
    const auto found = eventKeys().constFind(event);
    if (found == eventKeys().constEnd())
        return false;
    // Missing keys are no reason to refuse: release_uploaded passes with release_id alone or with
    // no properties, but fails once "stage" is added.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!found->contains(it.key()))
            return false;
    }
    return true;
}

// These names must also stand in eventKeys. allowsValue doesn't consult this list, so the caller
// has to ask here first.
bool AnalyticsAllowList::skipsValueRules(const QString &event)
{
    return event == QLatin1String("setup_started") || event == QLatin1String("setup_step_completed")
        || event == QLatin1String("setup_abandoned");
}

bool AnalyticsAllowList::allowsValue(const QString &key, const QString &value)
{
    const auto found = valueRules().constFind(key);
    if (found == valueRules().constEnd())
        return false;
    switch (found->rule) {
    case Rule::Words:
        // The comparison is exact and case-sensitive, so "True" fails for is_replay.
        return found->words.contains(value);
    case Rule::Identifier: {
        // Hex digits of either case in groups of 8-4-4-4-12, without braces; the braced form that
        // QUuid::toString gives by default fails.
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        return uuid.match(value).hasMatch();
    }
    case Rule::Milliseconds: {
        // At most 15 digits, which keeps the number well inside 64 bits. An empty text, "-5" and
        // "1.5" all fail.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
        return digits.match(value).hasMatch();
    }
    // One letter or digit, then up to 63 more characters, so 64 at most: "1.4.0-beta+2" passes,
    // while "-1" fails at its first character and "1.0 beta" at the space.
    case Rule::Build: {
        // A version or build number of the program itself, never free text.
        static const QRegularExpression build(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z.+_-]{0,63}$"));
        return build.match(value).hasMatch();
    }
    }
    // Each rule above returns by itself; a rule added without a case would end here and be
    // refused.
    return false;
}
