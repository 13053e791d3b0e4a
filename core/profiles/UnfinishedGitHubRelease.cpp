/*
 * Puts into words what a run left on GitHub and stores that note as JSON. For each enum,
 * rawValue() defines the stored text and the lookup finds the value by running rawValue() over an
 * array, so both directions share one set of texts. sentence() tells how the release stands and
 * how its run ended, while nextReleasePredicate() follows `holding` alone. On reading,
 * decodeRecord() sends the stored texts through the lookups and reports those they do not know as
 * corrupted.
 */
#include "UnfinishedGitHubRelease.h"

#include "JsonRecordCoding.h"

#include <array>

namespace {

// gitHubReleaseHoldingFromRawValue() searches only this array, so a new holding must be added here
// too: otherwise encodeRecord() would write it and decodeRecord() would refuse it.
constexpr std::array kGitHubReleaseHoldings {GitHubReleaseHolding::unknown, GitHubReleaseHolding::published,
    GitHubReleaseHolding::publishedWithoutDiskImage, GitHubReleaseHolding::publishedUnchecked,
    GitHubReleaseHolding::draft, GitHubReleaseHolding::draftWithoutDiskImage, GitHubReleaseHolding::draftUnchecked};

// Searched by runEndFromRawValue(). An end missing here could be saved, but reading it back would
// reject an UnfinishedGitHubRelease and leave a ReleaseNotOnWebsite without its runEnd.
constexpr std::array kRunEnds {UnfinishedGitHubRelease::RunEnd::stopped, UnfinishedGitHubRelease::RunEnd::failed,
    UnfinishedGitHubRelease::RunEnd::quit};

} // namespace

QString rawValue(UnfinishedGitHubRelease::RunEnd end)
{
    switch (end) {
    case UnfinishedGitHubRelease::RunEnd::stopped:
        return QStringLiteral("stopped");
    case UnfinishedGitHubRelease::RunEnd::failed:
        return QStringLiteral("failed");
    // Shares the return after the switch, so a value outside the enum is also written as "quit",
    // whereas the rawValue() of a holding gives an empty text for one.
    case UnfinishedGitHubRelease::RunEnd::quit:
        break;
    }
    return QStringLiteral("quit");
}

std::optional<UnfinishedGitHubRelease::RunEnd> runEndFromRawValue(const QString &text)
{
    for (const UnfinishedGitHubRelease::RunEnd end : kRunEnds) {
        if (rawValue(end) == text)
            return end;
    }
    return std::nullopt;
}

QString rawValue(GitHubReleaseHolding holding)
{
    switch (holding) {
    case GitHubReleaseHolding::unknown:
        return QStringLiteral("unknown");
    case GitHubReleaseHolding::published:
        // The stored word is "public" although the enumerator is `published`. Changing a stored
        // text would make records already saved with it fail to decode.
        return QStringLiteral("public");
    case GitHubReleaseHolding::publishedWithoutDiskImage:
        return QStringLiteral("publicWithoutDiskImage");
    case GitHubReleaseHolding::publishedUnchecked:
        return QStringLiteral("publicUnchecked");
    case GitHubReleaseHolding::draft:
        return QStringLiteral("draft");
    case GitHubReleaseHolding::draftWithoutDiskImage:
        return QStringLiteral("draftWithoutDiskImage");
    case GitHubReleaseHolding::draftUnchecked:
        return QStringLiteral("draftUnchecked");
    }
    return {};
}

std::optional<GitHubReleaseHolding> gitHubReleaseHoldingFromRawValue(const QString &text)
{
    for (const GitHubReleaseHolding holding : kGitHubReleaseHoldings) {
        if (rawValue(holding) == text)
            return holding;
    }
    return std::nullopt;
}

bool isPublic(GitHubReleaseHolding holding)
{
    // `unknown` is not counted as public, although its clause says the release may be. A false
    // result therefore does not prove that the release is a draft.
    return holding == GitHubReleaseHolding::published || holding == GitHubReleaseHolding::publishedWithoutDiskImage
        || holding == GitHubReleaseHolding::publishedUnchecked;
}

QString gitHubReleaseHoldingClause(GitHubReleaseHolding holding)
{
    // Each clause begins with a space and has no closing punctuation, because callers append it
    // straight to the version and then add their own ending: "v1.2.0" + " is already public" + ",
    // left by a release that was stopped."
    switch (holding) {
    case GitHubReleaseHolding::unknown:
        return QStringLiteral(" may already be public (GitHub's answer could not be checked)");
    case GitHubReleaseHolding::published:
        return QStringLiteral(" is already public");
    case GitHubReleaseHolding::publishedWithoutDiskImage:
        return QStringLiteral(" is already public without its disk image");
    case GitHubReleaseHolding::publishedUnchecked:
        return QStringLiteral(" is already public (whether it holds this build's disk image could not be checked)");
    case GitHubReleaseHolding::draft:
        return QStringLiteral(" is saved as a draft (not public)");
    case GitHubReleaseHolding::draftWithoutDiskImage:
        return QStringLiteral(" is saved as a draft (not public) without its disk image");
    case GitHubReleaseHolding::draftUnchecked:
        return QStringLiteral(
            " is saved as a draft (not public; whether it holds this build's disk image could not be checked)");
    }
    return {};
}

QString UnfinishedGitHubRelease::sentence() const
{
    QString left;
    // The empty case must come first, as the branches after it dereference runEnd. It differs from
    // `quit`, which is handled by the last branch and is the only end that also says the website
    // was not updated.
    if (!runEnd)
        left = QStringLiteral(", left by a release that was still running when Vellport was closed.");
    else if (*runEnd == RunEnd::stopped)
        left = QStringLiteral(", left by a release that was stopped.");
    else if (*runEnd == RunEnd::failed)
        left = QStringLiteral(", left by a release that failed.");
    else
        left = QStringLiteral(", left by a release that was cut short when Vellport was closed; the website was not "
                              "updated.");
    return QStringLiteral("The GitHub release v") + version + gitHubReleaseHoldingClause(holding) + left;
}

QString UnfinishedGitHubRelease::nextReleasePredicate() const
{
    // A release GitHub has is given the disk image (under its name, replacing one of the name) and is left public or
    // a draft as it is; one GitHub was not asked about is asked for first.
    const QString staysDraft = QStringLiteral("; the release stays a draft until it is published on GitHub.");
    // The texts start with a verb, as the caller supplies the subject, and end with a full stop.
    // For drafts that stop comes from staysDraft, which opens with a semicolon, so the part before
    // it must have none: "uploads its disk image to it" + "; the release stays a draft until it is
    // published on GitHub."
    switch (holding) {
    case GitHubReleaseHolding::unknown:
        return QStringLiteral(
            "asks GitHub first, then puts its disk image into the release GitHub has, or makes the release.");
    case GitHubReleaseHolding::published:
        return QStringLiteral("puts its disk image there, in place of the one GitHub has.");
    case GitHubReleaseHolding::publishedWithoutDiskImage:
        return QStringLiteral("uploads its disk image to it.");
    // The unchecked holdings say "any" rather than "the one", since the release may hold no disk
    // image at all.
    case GitHubReleaseHolding::publishedUnchecked:
        return QStringLiteral("uploads its disk image to it, in place of any GitHub has.");
    case GitHubReleaseHolding::draft:
        return QStringLiteral("puts its disk image there, in place of the one GitHub has") + staysDraft;
    case GitHubReleaseHolding::draftWithoutDiskImage:
        return QStringLiteral("uploads its disk image to it") + staysDraft;
    case GitHubReleaseHolding::draftUnchecked:
        return QStringLiteral("uploads its disk image to it, in place of any GitHub has") + staysDraft;
    }
    return {};
}

QJsonObject UnfinishedGitHubRelease::toJson() const
{
    return JsonObjectWriter::of(*this);
}

template<typename Writer> void encodeRecord(Writer &json, const UnfinishedGitHubRelease &record)
{
    json.string(QStringLiteral("buildNumber"), record.buildNumber);
    json.string(QStringLiteral("holding"), rawValue(record.holding));
    // Without a runEnd no key is written, which keeps a run that had not ended distinct from one
    // saved as "quit".
    if (record.runEnd)
        json.string(QStringLiteral("runEnd"), rawValue(*record.runEnd));
    json.string(QStringLiteral("version"), record.version);
}

UnfinishedGitHubRelease UnfinishedGitHubRelease::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<UnfinishedGitHubRelease>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, UnfinishedGitHubRelease &record)
{
    record.version = reader.string(QStringLiteral("version"));
    record.buildNumber = reader.string(QStringLiteral("buildNumber"));
    const QString holding = reader.string(QStringLiteral("holding"));
    // Kept as an optional until checked, so that an unrecognised text is reported and not taken
    // for GitHubReleaseHolding::unknown, which is a valid state with its own text "unknown". The
    // dereference further down relies on corrupted() not returning.
    const auto known = gitHubReleaseHoldingFromRawValue(holding);
    if (!known)
        reader.corrupted(
            QStringLiteral("holding"), QStringLiteral("\"%1\" is not a GitHub release state").arg(holding));
    record.holding = *known;
    // No text leaves runEnd empty, which sentence() words as a run still going when the program
    // closed. A text that names no end rejects the whole record, where ReleaseNotOnWebsite would
    // merely drop it.
    if (const auto end = reader.optionalString(QStringLiteral("runEnd"))) {
        record.runEnd = runEndFromRawValue(*end);
        if (!record.runEnd)
            reader.corrupted(QStringLiteral("runEnd"), QStringLiteral("\"%1\" is not how a run ended").arg(*end));
    }
}

VELLPORT_JSON_RECORD(UnfinishedGitHubRelease)
