/*
 * Describes one shipped release: its identity, the title and message shown for its publication,
 * its JSON form and its equality. The title and the message are worked out afresh from the stored
 * GitHub and website results, so nothing has to be kept in step with them. They weigh those
 * results differently: the title picks the single most pressing one, while the message starts from
 * the website's state and adds what GitHub did. Many results are optional, and an absent one means
 * that nothing is recorded, which is not the same as a failure.
 */
#include "ReleaseManifest.h"

#include "JsonRecordCoding.h"

namespace {

// Compares URLs by the text they are saved as, so two that are written to JSON alike count as
// equal. Two absent URLs are equal, and an absent one differs from any present one.
bool sameURL(const std::optional<QUrl> &a, const std::optional<QUrl> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // The check above leaves both present or both absent, so testing a alone is enough before b is
    // dereferenced.
    return !a || jsonURLText(*a) == jsonURLText(*b);
}

// Only a stored false is a failure. An absent value means no GitHub result is recorded, and it
// must not raise a warning.
bool githubFailed(const ReleaseManifest &manifest)
{
    return manifest.githubPublicationSucceeded.has_value() && !*manifest.githubPublicationSucceeded;
}

} // namespace

// Version "1.2" with build "34" gives "1.2-34-" followed by the release time in Unix seconds. The
// time keeps two releases of the same version and build apart as long as their dates differ.
// Changing any of the three values on an existing record changes its id.
QString ReleaseManifest::id() const
{
    return version + QLatin1Char('-') + buildNumber + QLatin1Char('-')
        + shortestPositionalText(instantToUnixSeconds(releaseDate));
}

QString ReleaseManifest::publicationStatusTitle() const
{
    // The order of the checks is the order of urgency. A failed GitHub publication comes first, so
    // it hides even a website that is live.
    if (githubFailed(*this))
        return QStringLiteral("Release Needs Attention");
    if (!websitePublication)
        return QStringLiteral("Local Release Ready");
    // Asked before the state is looked at, so that a push not known to have reached the website is
    // never titled as publishing or live.
    if (isUnconfirmedPush())
        return QStringLiteral("Website Not Confirmed");
    // A push that reached only some of the website folder's addresses needs attention, however the public site looks.
    switch (websitePublication->shownState()) {
    case WebsitePublicationState::pending:
        return QStringLiteral("Website Publishing");
    case WebsitePublicationState::live:
        return QStringLiteral("Website Live");
    // Leaves the switch for the title at the end. Without a default label, the compiler can warn
    // when a new state is added and not handled here.
    case WebsitePublicationState::needsAttention:
        break;
    }
    return QStringLiteral("Website Needs Attention");
}

QString ReleaseManifest::publicationStatusMessage() const
{
    // The text is built in layers, and their order matters. The website's state gives a first
    // sentence, a partial push may replace it, and an unconfirmed push replaces either. Then the
    // addresses not reached and a GitHub failure are appended. For a partial, pending release with
    // a failed GitHub publication, the user reads the "only some of the addresses" sentence, any
    // text on addresses not reached, and the GitHub sentence.
    QString message;
    if (!websitePublication) {
        message = QStringLiteral("The DMG is ready on this Mac. Public website delivery has not been verified.");
    } else {
        // A proxy that could not be reached, or that asks for credentials, is what stands between Vellport and the
        // website, not the host.
        const std::optional<QString> &proxy = websitePublication->unreachableProxy;
        // Comparing the optional with true makes an absent value count as false, so the proxy is
        // then described as one that could not be reached.
        const bool asksForCredentials = websitePublication->proxyAsksForCredentials == true;
        // Empty when no proxy is recorded. The branches below use it only after testing proxy
        // themselves, so the empty text never lands in the middle of a sentence.
        const QString proxyTrouble = !proxy ? QString()
            : asksForCredentials            ? QStringLiteral("the proxy %1 asks for credentials").arg(*proxy)
                                            : QStringLiteral("the proxy %1 could not be reached").arg(*proxy);
        // This switches on the stored state, while the title uses shownState(). The partial push
        // is therefore handled separately after the switch.
        switch (websitePublication->state) {
        case WebsitePublicationState::pending:
            message = proxy ? QStringLiteral("Upload complete. The website can't be checked: ") + proxyTrouble
                    + QStringLiteral(". This release is not confirmed live yet.")
                            : QStringLiteral("Upload complete. Your hosting provider is still publishing the website "
                                             "and update feed. This release is not confirmed live yet.");
            break;
        // A recorded proxy is not mentioned here, because the feed and the download have already
        // been found to match.
        case WebsitePublicationState::live:
            message = QStringLiteral("The public update feed and download match this release.");
            break;
        case WebsitePublicationState::needsAttention:
            // Looked at before the proxy, since a served pointer is a definite finding about the
            // host. The address decides the wording: if it equals the text of feedURL, the message
            // names the update feed, and any other address is taken to be the disk image's. The
            // break then skips the general advice below.
            if (const HeapOptional<QString> &pointer = websitePublication->lfsPointerServedAt) {
                message = QStringLiteral("The release was uploaded, but ") + *pointer
                    + QStringLiteral(" serves a Git LFS pointer in place of ")
                    + (*pointer == websitePublication->feedURL.toString() ? QStringLiteral("the update feed")
                                                                          : QStringLiteral("the disk image"))
                    + QStringLiteral(": the host does not serve Git LFS files. Keep that file in the website "
                                     "repository without Git LFS, or publish through a host that serves Git LFS "
                                     "files, then check publication again.");
                break;
            }
            // With a proxy recorded, the advice points at the proxy and not at the hosting
            // provider: at its user name and password when it asks for credentials, otherwise at
            // the proxy itself.
            message = proxy
                ? QStringLiteral("The release was uploaded, but its publication could not be checked: ") + proxyTrouble
                    + (asksForCredentials ? QStringLiteral(". Check the proxy's user name and password, then check "
                                                           "publication again.")
                                          : QStringLiteral(". Check the proxy, then check publication again."))
                : QStringLiteral("The release was uploaded, but publication could not be confirmed. Check "
                                 "your hosting provider\u2019s deployment, then check publication again.");
            break;
        }
        // Some of the addresses the website is pushed to don't hold it, or may not: the site may be served from one of
        // them, so nothing is said to be uploaded or still publishing until the public site shows it.
        if (websitePublication->isPartial() && websitePublication->state != WebsitePublicationState::live)
            message = QStringLiteral("This release reached only some of the addresses the website is pushed to.");
        // Saved before its push: whether the push reached the website is what the check of the publishing branch
        // finds out.
        if (isUnconfirmedPush()) {
            // Assigned, not appended, so it takes the place of whatever was chosen above, the
            // partial push sentence included. lastCheckedAt tells the two cases apart: set, a
            // check was made but could not settle the matter; absent, no check has been recorded
            // yet.
            message = websitePublication->lastCheckedAt
                ? QStringLiteral("This release's website push is not confirmed: the website's publishing branch "
                                 "could not be read to tell whether it holds the release. Check again.")
                : QStringLiteral("This release's website push is not confirmed: whether the website's publishing "
                                 "branch holds it is not known yet. Check again.");
        }
        // Appended after the replacements above, which would otherwise wipe it out. An empty
        // sentence adds nothing, not even the space.
        if (const QString notReached = websitePublication->notReachedSentence(); !notReached.isEmpty())
            message += QLatin1Char(' ') + notReached;
    }
    // Both conditions are needed: without a recorded failure, an existing GitHub release is not
    // mentioned. An absent githubReleaseAlreadyExisted is not equal to true and leads to the
    // general sentence below. Both texts begin with a space because a website sentence always
    // stands before them.
    if (githubFailed(*this) && githubReleaseAlreadyExisted == true) {
        // A record of an older version, which refused a release GitHub had: say what is known of it.
        message += QStringLiteral(" GitHub already had the release v") + version
            + QStringLiteral(
                " from an earlier attempt or build, so this build's disk image was not put into it. The local "
                "DMG is preserved.");
    } else if (githubFailed(*this)) {
        message += QStringLiteral(
            " GitHub publication failed. The local DMG is preserved; check the logs and GitHub settings.");
    }
    return message;
}

QJsonObject ReleaseManifest::toJson() const
{
    return JsonObjectWriter::of(*this);
}

// Optional members are written only when they hold a value. A false is a value and is written, so
// githubPublicationSucceeded comes back as a failure when it was one and as absent when nothing
// was recorded.
template<typename Writer> void encodeRecord(Writer &json, const ReleaseManifest &record)
{
    json.string(QStringLiteral("appName"), record.appName);
    json.string(QStringLiteral("buildNumber"), record.buildNumber);
    json.integer(QStringLiteral("dmgFileSize"), record.dmgFileSize);
    if (record.dmgURL)
        json.string(QStringLiteral("dmgURL"), jsonURLText(*record.dmgURL));
    if (record.githubPublicationSucceeded)
        json.boolean(QStringLiteral("githubPublicationSucceeded"), *record.githubPublicationSucceeded);
    if (record.githubReleaseAlreadyExisted)
        json.boolean(QStringLiteral("githubReleaseAlreadyExisted"), *record.githubReleaseAlreadyExisted);
    if (record.monitoringReleaseID)
        json.string(QStringLiteral("monitoringReleaseID"), *record.monitoringReleaseID);
    if (record.notesURL)
        json.string(QStringLiteral("notesURL"), jsonURLText(*record.notesURL));
    if (record.recordedBeforePush)
        json.boolean(QStringLiteral("recordedBeforePush"), *record.recordedBeforePush);
    // The date is written as the plain number the record holds. The conversion to Unix seconds
    // belongs to id() alone, so the two numbers are not to be mixed up.
    json.number(QStringLiteral("releaseDate"), record.releaseDate);
    json.string(QStringLiteral("releaseNotes"), record.releaseNotes);
    if (record.runEnd)
        json.string(QStringLiteral("runEnd"), rawValue(*record.runEnd));
    json.string(QStringLiteral("sha256Checksum"), record.sha256Checksum);
    if (record.sparkleSignature)
        json.string(QStringLiteral("sparkleSignature"), *record.sparkleSignature);
    json.string(QStringLiteral("version"), record.version);
    if (record.wasNotarized)
        json.boolean(QStringLiteral("wasNotarized"), *record.wasNotarized);
    if (record.websitePublication)
        json.record(QStringLiteral("websitePublication"), *record.websitePublication);
}

ReleaseManifest ReleaseManifest::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<ReleaseManifest>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, ReleaseManifest &manifest)
{
    // An error from any read before the try at the end leaves this function. Since a profile
    // decodes its releases without catching, one such record keeps the whole profile from loading,
    // so a new key is better read as optional.
    manifest.appName = reader.string(QStringLiteral("appName"));
    manifest.version = reader.string(QStringLiteral("version"));
    manifest.buildNumber = reader.string(QStringLiteral("buildNumber"));
    manifest.releaseDate = reader.number(QStringLiteral("releaseDate"));
    manifest.dmgURL = reader.optionalURL(QStringLiteral("dmgURL"));
    manifest.dmgFileSize = reader.integer(QStringLiteral("dmgFileSize"));
    manifest.sha256Checksum = reader.string(QStringLiteral("sha256Checksum"));
    manifest.sparkleSignature = reader.optionalString(QStringLiteral("sparkleSignature"));
    manifest.releaseNotes = reader.string(QStringLiteral("releaseNotes"));
    manifest.notesURL = reader.optionalURL(QStringLiteral("notesURL"));
    // A publication that is present but can't be decoded fails the record, unlike runEnd below.
    // Only a missing one leaves the member absent, which is then shown as a local release.
    if (const auto publication = reader.optionalRecord(QStringLiteral("websitePublication")))
        manifest.websitePublication = decodedRecord<WebsitePublication>(*publication);
    manifest.monitoringReleaseID = reader.optionalString(QStringLiteral("monitoringReleaseID"));
    manifest.wasNotarized = reader.optionalBoolean(QStringLiteral("wasNotarized"));
    manifest.githubPublicationSucceeded = reader.optionalBoolean(QStringLiteral("githubPublicationSucceeded"));
    manifest.githubReleaseAlreadyExisted = reader.optionalBoolean(QStringLiteral("githubReleaseAlreadyExisted"));
    manifest.recordedBeforePush = reader.optionalBoolean(QStringLiteral("recordedBeforePush"));
    try {
        if (const auto end = reader.optionalString(QStringLiteral("runEnd")))
            manifest.runEnd = runEndFromRawValue(*end);
    } catch (const JsonDecodingError &) {
        // Left out, as another version's text is, not the record: it only words what is said of the release.
    }
}

VELLPORT_JSON_RECORD(ReleaseManifest)

bool operator==(const ReleaseManifest &a, const ReleaseManifest &b)
{
    // Written out member by member so that the two URLs go through sameURL. A member added to the
    // struct has to be added here as well as to encodeRecord and decodeRecord. Otherwise two
    // manifests that differ only in it compare equal, and so do the profiles holding them, since
    // ProjectProfile's comparison relies on this one for recentReleases. The date is compared
    // exactly, with no tolerance.
    return a.appName == b.appName && a.version == b.version && a.buildNumber == b.buildNumber
        && a.releaseDate == b.releaseDate && sameURL(a.dmgURL, b.dmgURL) && a.dmgFileSize == b.dmgFileSize
        && a.sha256Checksum == b.sha256Checksum && a.sparkleSignature == b.sparkleSignature
        && a.releaseNotes == b.releaseNotes && sameURL(a.notesURL, b.notesURL)
        && a.websitePublication == b.websitePublication && a.monitoringReleaseID == b.monitoringReleaseID
        && a.wasNotarized == b.wasNotarized && a.githubPublicationSucceeded == b.githubPublicationSucceeded
        && a.githubReleaseAlreadyExisted == b.githubReleaseAlreadyExisted
        && a.recordedBeforePush == b.recordedBeforePush && a.runEnd == b.runEnd;
}
