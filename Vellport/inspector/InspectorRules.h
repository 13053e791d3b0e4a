#pragma once

// The rules of the release inspector column: the expand-all button over the five cards, the header of a card
// (icon, status dot, summary), and each card's summary line, sentences, menus, variants and rows, as pure
// functions of the profile and the studio's state. The views only draw what these return.

#include "AppSourceState.h"
#include "KeychainVerdict.h"
#include "NotaryVerdict.h"
#include "profiles/ProjectProfile.h"
#include "publishing/GitHubReleaseEngine.h"
#include "publishing/WebsiteRepositoryStatus.h"
#include "tools/AppSourceSelection.h"
#include "tools/AppSourceStatus.h"
#include "tools/SigningCertificate.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace InspectorRules {

// The open state of each card, in the column's order; a fresh column shows the app build source card open.
struct OpenStates
{
    bool appSource = true;
    bool security = false;
    bool sparkle = false;
    bool web = false;
    bool gitHub = false;
    friend bool operator==(const OpenStates &, const OpenStates &) = default;
};

bool allSectionsExpanded(const OpenStates &states);
// Every card opened while one is closed; every card closed when all are open.
OpenStates afterExpandAll(const OpenStates &states);
QString expandAllTitle(const OpenStates &states);
QString expandAllAccessibilityLabel(const OpenStates &states);
// "Expanded" or "Collapsed", the header button's accessibility value.
QString expansionAccessibilityValue(bool expanded);

// A colour role of StudioColor drawn at an opacity.
struct Tone
{
    QString role;
    double opacity = 1;
    QVariantMap toVariant() const;
    friend bool operator==(const Tone &, const Tone &) = default;
};
// The secondary colour at 0.3: a status that is neither good nor bad yet.
Tone faintTone();

// What a card's header shows.
struct CardHeader
{
    QString title;
    // "appIcon" (the app's own icon), "genericApp" (the generic application icon) or "symbol".
    QString iconKind;
    QString symbol;
    QString appIconSource;
    bool isConfigured = false;
    // Empty for none; shown only while the card is closed.
    QString summary;
    // The summary line's tool tip: the whole summary, unless the card says more there.
    QString help;
    Tone dot;
    // The symbol badge: "accent" or "neutral", with the symbol in the accent or the secondary colour.
    QString badgeTint;
    QVariantMap toVariant() const;
    friend bool operator==(const CardHeader &, const CardHeader &) = default;
};
// `icon` "app" stands for the generic application icon; an app icon (its image address) wins over any icon.
CardHeader cardHeader(const QString &title, const QString &icon, const QString &appIconSource,
    const std::optional<Tone> &statusColor, bool isConfigured, const QString &summary);

// MARK: App build source

// The first seven characters, or the whole text when it is shorter.
QString shortCommit(const QString &commit);
// The header's summary line. A read git gave no answer to says the source is unread, whatever was chosen or read
// before.
QString sourceSummary(const AppSourceState &source);
// The sentence under the picker; without a status, the sentence that stands in for the picker.
QString sourceSentence(const AppSourceState &source);
// Whether the sentence says something is wrong (the source is unread): it is drawn to be read as body text.
bool isSourceSentenceProblem(const AppSourceState &source);
// The header's dot: orange while the latest read of the app's source got no answer (the review blocks it);
// otherwise none, so the dot follows whether the app is configured.
std::optional<Tone> sourceTone(const AppSourceState &source);
// An app with a project path counts as configured, even an empty one.
bool isAppSourceConfigured(const ProjectProfile &profile);
// The card of an app whose project is gone (moved or removed): its summary, and the sentence naming where it was.
QString missingProjectSummary();
QString missingProjectSentence(const QString &projectPath);

// MARK: Signing and notarization

struct SecurityHeader
{
    QString summary;
    bool isConfigured = false;
    std::optional<Tone> statusColor;
    friend bool operator==(const SecurityHeader &, const SecurityHeader &) = default;
};
// `notary` is what is known of the app's notary credentials, as every mark reads it; `keychain` what the keychain
// says of the identity. A Developer ID certificate the keychain lacks, or is still being looked for, is no
// verified signature, whatever the notary check said: the stepper, the readiness line and the review say so too.
SecurityHeader securityHeader(
    const NotarizationConfig &notarization, const NotaryVerdict &notary, KeychainVerdict keychain);
// What the card says in place of the certificate menu while it has no certificate to offer: while the keychain is
// being listed, that it is; after a listing that found none, that none was found and what to do (the first line
// carries the scan button).
struct CertificateHint
{
    QString text;
    QString color;
    friend bool operator==(const CertificateHint &, const CertificateHint &) = default;
};
QList<CertificateHint> noCertificateHints(bool listingKeychain);
// The name without "Developer ID Application: " and "Apple Development: ".
QString certificateDisplayName(const QString &identityName);
bool isDeveloperIDIdentity(const QString &identityName);

struct CertificateMenuItem
{
    // "current" (the stored value when no listed certificate has it), "header" (a section title) or
    // "certificate".
    QString kind;
    QString title;
    // What choosing it stores; empty for a header.
    QString value;
    // The tool tip: the full name.
    QString help;
    QVariantMap toVariant() const;
    friend bool operator==(const CertificateMenuItem &, const CertificateMenuItem &) = default;
};
// The stored value first when no certificate is named like it ("Select Certificate..." for none), then the
// Developer ID section and the development and testing section, each only with certificates.
QList<CertificateMenuItem> certificateMenu(const QString &signingIdentity,
    const QList<SigningCertificate> &developerIDCerts, const QList<SigningCertificate> &otherSigningCerts);
// The item whose value is the stored one.
qsizetype selectedCertificateIndex(const QList<CertificateMenuItem> &menu, const QString &signingIdentity);

// MARK: Update framework

QString sparkleSummary(bool keyPresent, bool updaterFound, const QString &appcastPath);
// The warning box's title while the app is not set up.
QString sparkleWarningTitle(bool keyPresent);
// With the app's project missing, whether its updater is integrated can't be told: the box's title and sentence.
QString sparkleProjectMissingTitle();
QString sparkleProjectMissingSentence(const QString &projectPath);
QString sparkleSetUpTitle(bool injecting);
QString sparkleReinjectTitle(bool injecting);
// "Reveal" takes an absolute path or one in the home folder.
bool canRevealAppcast(const QString &appcastPath);

// MARK: Website hosting

// The last component of the folder path as stored ("~" kept, trailing "/" ignored).
QString websiteFolderName(const QString &websiteRepoPath);
// The newest release of the app (the store's copy) that was published to the website.
std::optional<ReleaseManifest> latestPublishedRelease(const std::optional<ProjectProfile> &storedProfile);
// `notOnWebsite`: the app's last release, whose record went because it never reached the website; it is newer than
// every record, so it is the one named. `folderLost`: no folder is linked, and the one set or the one earlier releases
// were published from is not found (publishing was set up), as the card's body says.
QString websiteSummary(bool linked, const QString &folderName, const std::optional<ReleaseManifest> &latest,
    const std::optional<ReleaseNotOnWebsite> &notOnWebsite = std::nullopt, bool folderLost = false);

struct PublicationRow
{
    QString symbol;
    QString text;
    Tone tone;
    // A check can be asked for (pending, needs attention, a push not confirmed).
    bool offersCheck = false;
    // A line below it: the push addresses that don't hold the release, or what GitHub holds of a release that did
    // not reach the website; empty otherwise.
    QString detail;
    QVariantMap toVariant() const;
    friend bool operator==(const PublicationRow &, const PublicationRow &) = default;
};
// For a release with a publication record.
PublicationRow publicationRow(const ReleaseManifest &release);
// For the app's last release that never reached the website, with what GitHub holds of it (`gitHub`, when it notes
// the version).
PublicationRow publicationRow(
    const ReleaseNotOnWebsite &notOnWebsite, const std::optional<UnfinishedGitHubRelease> &gitHub = std::nullopt);
// The card's dot: orange for a folder the release refuses or that is not found, and while the publication row warns
// (the last release did not reach the website, is not confirmed there, or is not wherever the website is pushed);
// otherwise by the card's configuration.
std::optional<Tone> websiteStatusColor(bool refused, const std::optional<PublicationRow> &row, bool folderLost = false);
// "Local checkout: " and the branch when the checkout is not the publishing branch as it should be; nothing
// without a status or for a clean checkout of the publishing branch.
std::optional<QString> localCheckoutLine(
    const std::optional<WebsiteRepositoryStatus> &status, const QString &publishingBranch);
// What the status refresh is keyed on: another app, folder or branch starts a new one.
QString websiteStatusTaskKey(const ProjectProfile &profile);
// The path with the home folder written as "~".
QString abbreviatedHomePath(const QString &path, const QString &homeDirectory);

// MARK: GitHub releases

struct GitHubHeader
{
    QString summary;
    bool isConfigured = false;
    friend bool operator==(const GitHubHeader &, const GitHubHeader &) = default;
};
GitHubHeader gitHubHeader(const GitHubReleaseConfig &release);
// The card's dot while it is set up: orange when the app's GitHub release can't be published as things stand
// (GitHub CLI found missing or signed out) or the app's last release failed to publish there; otherwise none, so
// the dot follows the card's set-up.
std::optional<Tone> gitHubStatusColor(
    const ProjectProfile &profile, const std::optional<GitHubReleaseEngine::Readiness> &gitHubCLI);
// The release repository names the website's repository while the app's own repository is another or unknown.
bool pointsAtWebsiteRepository(const QString &repoOwnerAndName, const std::optional<QString> &appRepository,
    const std::optional<QString> &websiteRepository);
bool offersAppRepository(const QString &repoOwnerAndName, const std::optional<QString> &appRepository);
QString repositoryPlaceholder(const QString &appName);

} // namespace InspectorRules
