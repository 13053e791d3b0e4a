/*
 * Pins the titles, summaries, sentences, dot colours and menu entries that the inspector's rule
 * functions derive from plain values. Most tests are tables: a local struct puts the inputs beside
 * the expected results, and one loop feeds each row to the rules, with the row's name or inputs
 * added to the failure message. The checks are EXPECT macros, so a failing row does not hide the
 * rows after it. Small helpers build releases, source statuses and certificates with just the
 * fields a test cares about. The tests share no mutable state and can run alone or in another
 * order.
 */
#include "InspectorRules.h"
#include "QtPrinters.h"
#include "StudioColors.h"

#include <gtest/gtest.h>

using namespace InspectorRules;

namespace {

// Passing no state leaves websitePublication unset, which the rules treat differently from a
// record in some state. Name, build number and date are the same for each release, so a test that
// expects a particular one has to tell them apart by version, state or place in the list.
ReleaseManifest inspectorRelease(const QString &version, std::optional<WebsitePublicationState> state)
{
    ReleaseManifest release;
    release.appName = QStringLiteral("Orbit");
    release.version = version;
    release.buildNumber = QStringLiteral("7");
    release.releaseDate = 700000000;
    // The record exists only when a state was given. Tests that write through websitePublication
    // afterwards depend on having passed one.
    if (state) {
        WebsitePublication publication;
        publication.state = *state;
        release.websitePublication = publication;
    }
    return release;
}

// Makes a status with the given number of distinct changed paths; a count of zero leaves the list
// empty. With 3 the loop adds File0, File1 and File2, which the summary then reports as "3 local
// changes".
AppSourceStatus inspectorStatus(const QString &branch, const QString &commit, qsizetype changes)
{
    AppSourceStatus status;
    status.branch = branch;
    status.commit = commit;
    // Both commit fields get the same text, so the expected sentences do not depend on which of
    // the two a rule reads.
    status.fullCommit = commit;
    for (qsizetype index = 0; index < changes; ++index)
        status.changedPaths.append(QStringLiteral("Sources/File%1.swift").arg(index));
    return status;
}

// Sets the name alone and leaves the other fields at their defaults. The menu expectations for
// titles, values and help all follow from that name.
SigningCertificate inspectorCertificate(const QString &name)
{
    SigningCertificate certificate;
    certificate.name = name;
    return certificate;
}

} // namespace

// Follows the button through a full cycle from the default state: expand, collapse, then expand
// again from each state with a single card closed.
TEST(InspectorRules, ExpandAllOpensEveryCardUntilAllAreOpenThenClosesThem)
{
    // The default-constructed value is itself under test: app source starts open and the other
    // four cards start closed.
    const OpenStates first;
    EXPECT_TRUE(first.appSource);
    EXPECT_FALSE(first.security || first.sparkle || first.web || first.gitHub);
    EXPECT_FALSE(allSectionsExpanded(first));
    EXPECT_EQ(expandAllTitle(first), QStringLiteral("Expand All"));
    EXPECT_EQ(expandAllAccessibilityLabel(first), QStringLiteral("Expand all inspector sections"));

    const OpenStates opened = afterExpandAll(first);
    // The extra parentheses are needed because the preprocessor does not group by braces: without
    // them the commas in the initializer would split it into several macro arguments. The same
    // holds for the other braced values compared in these tests.
    EXPECT_EQ(opened, (OpenStates {true, true, true, true, true}));
    EXPECT_EQ(expandAllTitle(opened), QStringLiteral("Collapse All"));
    EXPECT_EQ(expandAllAccessibilityLabel(opened), QStringLiteral("Collapse all inspector sections"));
    // Collapsing closes app source too, so the button does not lead back to the default state,
    // where that card is open.
    EXPECT_EQ(afterExpandAll(opened), (OpenStates {false, false, false, false, false}));

    // One card closed by its header: the button offers to expand, and pressing opens just that card again.
    for (int closed = 0; closed < 5; ++closed) {
        // A fresh copy on each pass keeps exactly one card closed; reusing one object would add up
        // the closed cards.
        OpenStates states = opened;
        // Pointers into this pass's copy let the index pick a member. A card added to OpenStates
        // needs an entry here and a higher loop bound, or closing it alone goes untested.
        bool *const cards[] = {&states.appSource, &states.security, &states.sparkle, &states.web, &states.gitHub};
        *cards[closed] = false;
        EXPECT_EQ(expandAllTitle(states), QStringLiteral("Expand All")) << closed;
        // The result must be fully open rather than each card flipped: with sparkle closed,
        // flipping would open sparkle and close the other four.
        EXPECT_EQ(afterExpandAll(states), opened) << closed;
    }
    EXPECT_EQ(expansionAccessibilityValue(true), QStringLiteral("Expanded"));
    EXPECT_EQ(expansionAccessibilityValue(false), QStringLiteral("Collapsed"));
}

// The dot has three sources in falling priority: an explicit status colour, then green for a
// configured card, then secondary at 0.3 opacity. The other header tests build on this, since a
// missing status colour there means the dot is left to the configured flag.
TEST(InspectorRules, HeaderDotIconAndBadge)
{
    struct Case
    {
        const char *name;
        std::optional<Tone> statusColor;
        bool configured;
        Tone dot;
        QString badge;
    };
    const Case cases[] = {
        {"status colour wins over configured", Tone {StudioColor::orange}, true, Tone {StudioColor::orange},
            QStringLiteral("accent")},
        {"configured without status colour", std::nullopt, true, Tone {StudioColor::green}, QStringLiteral("accent")},
        {"not configured", std::nullopt, false, Tone {StudioColor::secondary, 0.3}, QStringLiteral("neutral")},
    };
    for (const Case &test : cases) {
        // The app icon source is empty and the symbol is not "app", so each row must come out as a
        // plain symbol. The lines after the loop vary those two inputs.
        const CardHeader header
            = cardHeader(QStringLiteral("T"), QStringLiteral("globe"), QString(), test.statusColor, test.configured, {});
        EXPECT_EQ(header.dot, test.dot) << test.name;
        EXPECT_EQ(header.badgeTint, test.badge) << test.name;
        EXPECT_EQ(header.iconKind, QStringLiteral("symbol")) << test.name;
        EXPECT_EQ(header.symbol, QStringLiteral("globe")) << test.name;
    }

    // The app's own icon wins over any icon, "app" included; "app" alone is the generic application icon.
    const QString icon = QStringLiteral("image://studio/icon-1");
    EXPECT_EQ(cardHeader({}, QStringLiteral("app"), icon, {}, true, {}).iconKind, QStringLiteral("appIcon"));
    EXPECT_EQ(cardHeader({}, QStringLiteral("globe"), icon, {}, true, {}).appIconSource, icon);
    // With no icon of the app's own, the name "app" selects the generic kind even though the card
    // is not configured.
    EXPECT_EQ(cardHeader({}, QStringLiteral("app"), {}, {}, false, {}).iconKind, QStringLiteral("genericApp"));
}

// Checks summary, sentence, dot and problem flag from one source state, because the card shows
// them together and they must agree on whether the source was read.
TEST(InspectorRules, AppSourceSummaryAndSentence)
{
    // Sixteen characters, so the expected "0123456" proves the cut to seven. The five-character
    // "abc12" below is shorter than the cut and must come through whole.
    const QString longCommit = QStringLiteral("0123456789abcdef");
    const auto committed = AppSourceSelection::committed(QStringLiteral("release"), longCommit);
    const auto shortCommitted = AppSourceSelection::committed(QStringLiteral("hotfix"), QStringLiteral("abc12"));
    const auto workingCopy = AppSourceSelection::workingCopy();
    const AppSourceStatus mainWithChanges = inspectorStatus(QStringLiteral("main"), QStringLiteral("9f8e7d6"), 3);
    // This text must reappear word for word after the fixed opening of the unread sentence, so the
    // reason for the failure reaches the user.
    const QString timedOut = QStringLiteral("Git did not answer within 15 seconds.");
    const QString unread
        = QStringLiteral("The app’s Git branch could not be read. Git did not answer within 15 seconds.");

    struct Case
    {
        const char *name;
        AppSourceSelection selection;
        std::optional<AppSourceStatus> status;
        // Empty means the read did not fail. A missing status with an empty failure is "no branch
        // detected"; a missing status with a failure is "not read".
        QString failure;
        QString summary;
        QString sentence;
    };
    // A working copy takes branch and commit from the status, while a committed choice takes them
    // from the selection: with the status on main, the committed row still says release. Without a
    // status the summary still names the committed choice, but the sentence falls back to the
    // current project files. A failure text overrides both.
    const Case cases[] = {
        {"working copy with three changes", workingCopy, mainWithChanges, {}, QStringLiteral("main · 3 local changes"),
            QStringLiteral("Builds current files on main at 9f8e7d6.")},
        {"one change keeps the wording", workingCopy, inspectorStatus(QStringLiteral("dev"), QStringLiteral("1"), 1),
            {}, QStringLiteral("dev · 1 local changes"), QStringLiteral("Builds current files on dev at 1.")},
        {"committed branch", committed, mainWithChanges, {}, QStringLiteral("release · 0123456"),
            QStringLiteral("Builds committed release at 0123456.")},
        {"short commit shown whole", shortCommitted, mainWithChanges, {}, QStringLiteral("hotfix · abc12"),
            QStringLiteral("Builds committed hotfix at abc12.")},
        {"no status yet", workingCopy, std::nullopt, {}, QStringLiteral("Current files"),
            QStringLiteral("No Git branch detected. Vellport builds the current project files.")},
        {"committed without status", committed, std::nullopt, {}, QStringLiteral("release · 0123456"),
            QStringLiteral("No Git branch detected. Vellport builds the current project files.")},
        // A read git gave no answer to claims neither the current files nor the branch chosen before.
        {"never read", workingCopy, std::nullopt, timedOut, QStringLiteral("Source not read"), unread},
        {"a committed choice kept over a failed read", committed, std::nullopt, timedOut,
            QStringLiteral("Source not read"), unread},
    };
    for (const Case &test : cases) {
        // The second member is left at its default, as none of the expectations here turn on it.
        const AppSourceState source {test.status, {}, test.selection, test.failure};
        EXPECT_EQ(sourceSummary(source), test.summary) << test.name;
        EXPECT_EQ(sourceSentence(source), test.sentence) << test.name;
        // The dot is orange and the sentence reads as body text exactly while the source is unread.
        EXPECT_EQ(sourceTone(source), test.failure.isEmpty() ? std::nullopt : std::optional(Tone {StudioColor::orange}))
            << test.name;
        EXPECT_EQ(isSourceSentenceProblem(source), !test.failure.isEmpty()) << test.name;
    }

    // An empty project path counts as a project; none does not.
    ProjectProfile profile;
    EXPECT_FALSE(isAppSourceConfigured(profile));
    // A null string still fills the optional, so this assignment moves the profile from "no path"
    // to "empty path". The rule looks at presence, not content.
    profile.sourceProjectPath = QString();
    EXPECT_TRUE(isAppSourceConfigured(profile));
}

// Three inputs compete for one header. A missing identity gives "Setup required" whatever the
// notary says. For a Developer ID identity the keychain verdict comes next, and the notary result
// is worded only once the keychain holds the certificate. Other kinds of signing skip both checks.
TEST(InspectorRules, SigningHeaderTable)
{
    // The text before the colon decides the kind of signing, and the rest is the display name, so
    // these samples need their real prefixes.
    const QString developerID = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
    const QString development = QStringLiteral("Apple Development: Jane Doe (DEV1234567)");
    const auto notarization = [](const QString &identity, bool enabled) {
        NotarizationConfig config;
        config.signingIdentity = identity;
        config.enabled = enabled;
        return config;
    };
    // The success text does not show up in the expected summaries; the failure text matters,
    // because its wording decides between refused, not set up and not verified.
    const auto success = NotaryTestState::success(QStringLiteral("Connected"));
    const auto failure = NotaryTestState::failure(QStringLiteral("401"));

    struct Case
    {
        const char *name;
        NotarizationConfig config;
        NotaryTestState notary;
        QString summary;
        bool configured;
        // No colour means the header does not override the dot, which then follows the configured
        // flag. This is different from faintTone(), which holds the dot faint while a check is
        // still open.
        std::optional<Tone> colour;
        // Last and defaulted, so rows that are not about the keychain can leave it out. A field
        // added after it, or a changed default, alters what those rows test.
        KeychainVerdict keychain = KeychainVerdict::holds;
    };
    // Follow a Developer ID with notarization on and the keychain holding it: idle and testing are
    // faint, each failure is orange, and only success is green and configured. With notarization
    // off the same idle notary leaves the card configured with no colour, since nothing is waiting
    // on it. An empty identity with notarization on still takes its green from the notary while
    // staying unconfigured.
    const Case cases[] = {
        {"no identity", notarization({}, false), success, QStringLiteral("Setup required"), false, std::nullopt},
        {"no identity, notarization on", notarization({}, true), success, QStringLiteral("Setup required"), false,
            Tone {StudioColor::green}},
        {"Developer ID unchecked", notarization(developerID, true), NotaryTestState::idle(),
            QStringLiteral("Developer ID · Notary not verified"), false, faintTone()},
        {"Developer ID while testing", notarization(developerID, true), NotaryTestState::testing(),
            QStringLiteral("Developer ID · Checking Notary"), false, faintTone()},
        {"Developer ID refused", notarization(developerID, true), failure,
            QStringLiteral("Developer ID · Notary refused"), false, Tone {StudioColor::orange}},
        // A keychain profile never stored is not set up; another failure is no verification.
        {"Developer ID not set up", notarization(developerID, true),
            NotaryTestState::failure(QStringLiteral("Error: No Keychain password item found for profile: P")),
            QStringLiteral("Developer ID · Notary not set up"), false, Tone {StudioColor::orange}},
        {"Developer ID failed", notarization(developerID, true), NotaryTestState::failure(QStringLiteral("boom")),
            QStringLiteral("Developer ID · Notary not verified"), false, Tone {StudioColor::orange}},
        {"Developer ID passed", notarization(developerID, true), success,
            QStringLiteral("Developer ID · Notary verified"), true, Tone {StudioColor::green}},
        {"Developer ID, notarization off", notarization(developerID, false), NotaryTestState::idle(),
            QStringLiteral("Developer ID · Notary not verified"), true, std::nullopt},
        {"ad hoc", notarization(QStringLiteral("-"), false), NotaryTestState::idle(), QStringLiteral("Ad-hoc signing"),
            true, std::nullopt},
        {"development", notarization(development, false), NotaryTestState::idle(),
            QStringLiteral("Development signing"), true, std::nullopt},
        // A verified notary check says nothing of a certificate the keychain doesn't hold, or isn't known to yet.
        {"Developer ID passed, not in the keychain", notarization(developerID, true), success,
            QStringLiteral("Developer ID · Certificate not in Keychain"), false, Tone {StudioColor::orange},
            KeychainVerdict::lacks},
        {"Developer ID passed, keychain being listed", notarization(developerID, true), success,
            QStringLiteral("Developer ID · Checking Keychain"), false, faintTone(), KeychainVerdict::checking},
        {"Developer ID, notarization off, not in the keychain", notarization(developerID, false),
            NotaryTestState::idle(), QStringLiteral("Developer ID · Certificate not in Keychain"), false,
            Tone {StudioColor::orange}, KeychainVerdict::lacks},
        // The marks ask the keychain only of a Developer ID certificate.
        {"development, not in the keychain", notarization(development, false), NotaryTestState::idle(),
            QStringLiteral("Development signing"), true, std::nullopt, KeychainVerdict::lacks},
    };
    for (const Case &test : cases) {
        // The raw test state is first turned into a verdict for profile "P", the name that also
        // appears in the missing-password row's error text. The header sees the verdict, not the
        // error.
        const SecurityHeader header
            = securityHeader(test.config, NotaryVerdict::of(test.notary, QStringLiteral("P")), test.keychain);
        EXPECT_EQ(header.summary, test.summary) << test.name;
        EXPECT_EQ(header.isConfigured, test.configured) << test.name;
        EXPECT_EQ(header.statusColor, test.colour) << test.name;
    }

    // Known prefixes are removed and the team identifier in brackets stays. An unknown prefix is
    // kept whole, so the rule must not simply cut at the first colon.
    EXPECT_EQ(certificateDisplayName(developerID), QStringLiteral("Orbit Labs (ORBIT12345)"));
    EXPECT_EQ(certificateDisplayName(development), QStringLiteral("Jane Doe (DEV1234567)"));
    EXPECT_EQ(certificateDisplayName(QStringLiteral("3rd Party Mac Developer Application: X")),
        QStringLiteral("3rd Party Mac Developer Application: X"));
    // Installer certificates count as Developer ID as well. The match is case-sensitive, so the
    // lower-case form on the next line is refused.
    EXPECT_TRUE(isDeveloperIDIdentity(QStringLiteral("Developer ID Installer: X")));
    EXPECT_FALSE(isDeveloperIDIdentity(QStringLiteral("developer id application: X")));
}

// The menu is one flat list of headers and certificates, with an extra first entry when the
// current identity is empty or not listed. Selection works by index into that list, so entries and
// indexes are checked together.
TEST(InspectorRules, CertificateMenu)
{
    const QString developerID = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
    const QString development = QStringLiteral("Apple Development: Jane Doe (DEV1234567)");
    const QList<SigningCertificate> developerIDs {inspectorCertificate(developerID)};
    const QList<SigningCertificate> others {inspectorCertificate(development)};
    // Joins kind and title into one string per entry, so a single comparison covers order,
    // sections and wording. Values and help are not part of it and are checked separately.
    const auto titles = [](const QList<CertificateMenuItem> &menu) {
        QStringList list;
        for (const CertificateMenuItem &item : menu)
            list.append(item.kind + QLatin1Char(':') + item.title);
        return list;
    };

    // No identity: "Select Certificate..." stands first with the empty value.
    const auto none = certificateMenu({}, developerIDs, others);
    EXPECT_EQ(titles(none),
        (QStringList {"current:Select Certificate...", "header:Developer ID (Notarization)",
            "certificate:Orbit Labs (ORBIT12345)", "header:Development & Testing", "certificate:Jane Doe (DEV1234567)"}));
    EXPECT_EQ(none.first().value, QString());
    // The empty identity matches the placeholder's empty value, so the menu has a selected entry
    // even before a certificate is chosen.
    EXPECT_EQ(selectedCertificateIndex(none, {}), 0);

    // A listed identity: no entry of its own, the certificate is selected and keeps the full name as help.
    const auto listed = certificateMenu(developerID, developerIDs, others);
    EXPECT_EQ(listed.size(), 4);
    // The index counts headers too: the Developer ID header is 0 and its certificate 1, with the
    // second header and certificate making up the size of 4.
    EXPECT_EQ(selectedCertificateIndex(listed, developerID), 1);
    EXPECT_EQ(listed[1].value, developerID);
    EXPECT_EQ(listed[1].help, developerID);

    // An identity the keychain no longer lists stays first, under its display name; ad hoc shows "-".
    const QString removed = QStringLiteral("Developer ID Application: Old Team (OLD0000000)");
    const auto unlisted = certificateMenu(removed, developerIDs, others);
    // The fields are kind, title, value and help. Title is the shortened name, while value and
    // help keep the full identity, so the choice survives although the keychain does not list it.
    EXPECT_EQ(unlisted.first(), (CertificateMenuItem {QStringLiteral("current"),
                                    QStringLiteral("Old Team (OLD0000000)"), removed, removed}));
    EXPECT_EQ(selectedCertificateIndex(unlisted, removed), 0);
    EXPECT_EQ(certificateMenu(QStringLiteral("-"), developerIDs, others).first().title, QStringLiteral("-"));

    // Only other certificates: their section alone.
    EXPECT_EQ(titles(certificateMenu(development, {}, others)),
        (QStringList {"header:Development & Testing", "certificate:Jane Doe (DEV1234567)"}));
}

// With both key and updater in place the appcast does not matter. Otherwise an empty appcast gives
// "Setup Required", and only with an appcast set is the missing part named. A missing key is named
// before a missing updater, as the row with neither shows.
TEST(InspectorRules, UpdateFrameworkSummaryAndReveal)
{
    struct Case
    {
        bool key;
        bool updater;
        const char *appcast;
        QString summary;
    };
    const Case cases[] = {
        {true, true, "", QStringLiteral("Signing key active · Updater integrated")},
        {true, true, "downloads/appcast.xml", QStringLiteral("Signing key active · Updater integrated")},
        {true, false, "", QStringLiteral("Setup Required")},
        {false, true, "", QStringLiteral("Setup Required")},
        {true, false, "downloads/appcast.xml", QStringLiteral("Xcode Injection Required")},
        {false, true, "downloads/appcast.xml", QStringLiteral("Keys Missing")},
        {false, false, "downloads/appcast.xml", QStringLiteral("Keys Missing")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(sparkleSummary(test.key, test.updater, QString::fromUtf8(test.appcast)), test.summary)
            << test.key << test.updater << test.appcast;
    // True selects the Xcode wording, the one the summary uses when the key is there but the
    // updater is not.
    EXPECT_EQ(sparkleWarningTitle(true), QStringLiteral("Xcode Integration Required"));
    EXPECT_EQ(sparkleWarningTitle(false), QStringLiteral("Signing Keys Missing"));
    EXPECT_EQ(sparkleSetUpTitle(true), QStringLiteral("Configuring..."));
    EXPECT_EQ(sparkleSetUpTitle(false), QStringLiteral("Automated 1-Click Setup"));
    // This title ends in the single ellipsis character, while "Configuring..." above uses three
    // full stops. The comparison is exact, so the two are not interchangeable.
    EXPECT_EQ(sparkleReinjectTitle(true), QStringLiteral("Updating…"));
    EXPECT_EQ(sparkleReinjectTitle(false), QStringLiteral("Re-inject"));

    // An absolute path or one starting with "~/" can be revealed.
    for (const char *path : {"/srv/site/appcast.xml", "~/site/appcast.xml"})
        EXPECT_TRUE(canRevealAppcast(QString::fromUtf8(path))) << path;
    // A relative path has no known base folder here, and "~site" would mean another user's home
    // rather than a folder in this one. A bare "~" and an empty path are refused too.
    for (const char *path : {"downloads/appcast.xml", "~site/appcast.xml", "~", ""})
        EXPECT_FALSE(canRevealAppcast(QString::fromUtf8(path))) << path;
}

// Covers the card from its folder name to its publication row, then the choice of the release they
// speak of.
TEST(InspectorRules, WebsiteSummaryAndPublicationRows)
{
    EXPECT_EQ(websiteFolderName(QStringLiteral("~/Sites/orbit-site")), QStringLiteral("orbit-site"));
    // A trailing slash must not produce an empty name; the last non-empty part counts.
    EXPECT_EQ(websiteFolderName(QStringLiteral("/srv/orbit-site/")), QStringLiteral("orbit-site"));
    EXPECT_EQ(websiteFolderName(QStringLiteral("site")), QStringLiteral("site"));

    const auto live = inspectorRelease(QStringLiteral("1.2"), WebsitePublicationState::live);
    // The setup flag wins over the release: an unconfigured card does not mention even a live
    // version.
    EXPECT_EQ(websiteSummary(false, QStringLiteral("site"), live), QStringLiteral("Setup required"));
    // With no release to speak of, the summary is the folder name alone, without the separator.
    EXPECT_EQ(websiteSummary(true, QStringLiteral("site"), std::nullopt), QStringLiteral("site"));
    EXPECT_EQ(websiteSummary(true, QStringLiteral("site"), live), QStringLiteral("site · v1.2 live"));
    EXPECT_EQ(websiteSummary(true, QStringLiteral("site"),
                  inspectorRelease(QStringLiteral("2.0"), WebsitePublicationState::pending)),
        QStringLiteral("site · v2.0 publishing"));
    EXPECT_EQ(websiteSummary(true, QStringLiteral("site"),
                  inspectorRelease(QStringLiteral("2.1"), WebsitePublicationState::needsAttention)),
        QStringLiteral("site · v2.1 needs checking"));

    struct Case
    {
        WebsitePublicationState state;
        PublicationRow row;
    };
    // Each state has its own symbol, wording and tone. The flag after the tone is true while the
    // outcome is open, for pending and needsAttention, and false once live; the last field, the
    // detail line, stays empty because no push address is in question.
    const Case cases[] = {
        {WebsitePublicationState::pending,
            {QStringLiteral("globe"), QStringLiteral("v1.2 is publishing — usually a few minutes"),
                Tone {StudioColor::accent}, true, {}}},
        {WebsitePublicationState::live,
            {QStringLiteral("checkmark.circle.fill"), QStringLiteral("v1.2 is live"), Tone {StudioColor::green}, false,
                {}}},
        {WebsitePublicationState::needsAttention,
            {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("v1.2 needs a website check"),
                Tone {StudioColor::orange}, true, {}}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(publicationRow(inspectorRelease(QStringLiteral("1.2"), test.state)), test.row)
            << rawValue(test.state).toStdString();

    // The newest release with a publication record decides, even under a newer one without.
    ProjectProfile profile;
    EXPECT_FALSE(latestPublishedRelease(profile).has_value());
    // A missing profile is accepted and gives no release, just like a profile without releases.
    EXPECT_FALSE(latestPublishedRelease(std::nullopt).has_value());
    // The list runs from newest to oldest. 1.3 is passed over because it has no record, then 1.2
    // ends the search before the pending 1.1 is reached.
    profile.recentReleases = QList<ReleaseManifest> {inspectorRelease(QStringLiteral("1.3"), std::nullopt),
        inspectorRelease(QStringLiteral("1.2"), WebsitePublicationState::live),
        inspectorRelease(QStringLiteral("1.1"), WebsitePublicationState::pending)};
    EXPECT_EQ(latestPublishedRelease(profile)->version, QStringLiteral("1.2"));
}

// A push a quit cut short is not confirmed, never publishing, until the website's branch is asked again; a release
// whose record went because it never reached the website is named, newer than every record, with no check to ask, and
// with what GitHub holds of it; a push some of the website folder's addresses did not take, or did not confirm, needs
// a check, however the public site looks, the addresses said below its row. Each warns with the card's dot too.
TEST(InspectorRules, WhatAQuitOrAPartlyLandedPushLeftOnTheWebsiteCard)
{
    const QString warning = QStringLiteral("exclamationmark.triangle.fill");
    const Tone orange {StudioColor::orange};
    ReleaseManifest unconfirmed = inspectorRelease(QStringLiteral("1.0.7"), WebsitePublicationState::pending);
    // This flag alone separates "not confirmed" from "publishing": the state is pending in both
    // cases.
    unconfirmed.recordedBeforePush = true;
    ReleaseManifest refused = inspectorRelease(QStringLiteral("1.0.8"), WebsitePublicationState::live);
    // The state stays live, so the expected "needs checking" can come from this list alone. The
    // silent release below does the same for a pending state and an unconfirmed address.
    refused.websitePublication->pushAddressesNotReached = QStringList {QStringLiteral("/srv/b.git")};
    ReleaseManifest silent = inspectorRelease(QStringLiteral("1.0.8"), WebsitePublicationState::pending);
    silent.websitePublication->pushAddressesNotConfirmed = QStringList {QStringLiteral("/srv/c.git")};
    const auto live = inspectorRelease(QStringLiteral("1.0.6"), WebsitePublicationState::live);
    // Carries the same version and second value as the GitHub release below, so the two describe
    // one release.
    const ReleaseNotOnWebsite missed {QStringLiteral("1.0.7"), QStringLiteral("8")};
    const UnfinishedGitHubRelease onGitHub {
        QStringLiteral("1.0.7"), QStringLiteral("8"), GitHubReleaseHolding::published, std::nullopt};

    const struct
    {
        const char *name;
        std::optional<ReleaseManifest> latest;
        std::optional<ReleaseNotOnWebsite> notOnWebsite;
        // Matters only together with notOnWebsite. When GitHub already has the release public, the
        // advice to ship again leaves the row's text and moves into the longer detail, which also
        // says what happens to the disk image.
        std::optional<UnfinishedGitHubRelease> gitHub;
        QString summary;
        PublicationRow row;
        // Empty for a live release, although its row is green: a configured card is green without
        // an override, so just the warnings need to set a colour.
        std::optional<Tone> dot;
    } cases[] = {
        {"live everywhere", live, std::nullopt, std::nullopt, "site · v1.0.6 live",
            {QStringLiteral("checkmark.circle.fill"), QStringLiteral("v1.0.6 is live"), Tone {StudioColor::green},
                false, {}},
            std::nullopt},
        {"a push a quit cut short", unconfirmed, std::nullopt, std::nullopt, "site · v1.0.7 not confirmed",
            {warning, QStringLiteral("v1.0.7 is not confirmed on the website; check again"), orange, true, {}}, orange},
        {"not on the website", live, missed, std::nullopt, "site · v1.0.7 not published",
            {warning, QStringLiteral("v1.0.7 did not reach the website; ship it again"), orange, false, {}}, orange},
        {"not on the website, public on GitHub", live, missed, onGitHub, "site · v1.0.7 not published",
            {warning, QStringLiteral("v1.0.7 did not reach the website"), orange, false,
                QStringLiteral("The GitHub release v1.0.7 is already public. Shipping v1.0.7 again publishes it on "
                               "the website and puts its disk image there, in place of the one GitHub has.")},
            orange},
        {"live, an address refused it", refused, std::nullopt, std::nullopt, "site · v1.0.8 needs checking",
            {warning, QStringLiteral("v1.0.8 needs a website check"), orange, true,
                QStringLiteral("/srv/b.git does not hold this release; the next release brings it up to date.")},
            orange},
        {"publishing, an address not confirmed", silent, std::nullopt, std::nullopt, "site · v1.0.8 needs checking",
            {warning, QStringLiteral("v1.0.8 needs a website check"), orange, true,
                QStringLiteral(
                    "Whether /srv/c.git holds this release is not confirmed; the next release brings it up to date.")},
            orange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A missed release takes the summary over from the latest one: with 1.0.6 live and 1.0.7
        // missed, the text names 1.0.7.
        EXPECT_EQ(websiteSummary(true, QStringLiteral("site"), c.latest, c.notOnWebsite), c.summary);
        // Picks the overload by what the row describes. The latest release is read only when
        // nothing was missed, so each row must supply at least one of the two.
        const PublicationRow row
            = c.notOnWebsite ? publicationRow(*c.notOnWebsite, c.gitHub) : publicationRow(*c.latest);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(websiteStatusColor(false, row), c.dot);
    }
    // The setup flag wins over a missed release as well, not just over a live one.
    EXPECT_EQ(websiteSummary(false, QStringLiteral("site"), live, missed), QStringLiteral("Setup required"));
    // With no row to take a tone from, the first argument alone turns the dot orange; without it
    // the colour is left unset.
    EXPECT_EQ(websiteStatusColor(true, std::nullopt), orange);
    EXPECT_EQ(websiteStatusColor(false, std::nullopt), std::nullopt);
}

// The line appears only when the checkout differs from what gets published: another branch, an
// unknown one, or changed files. A clean checkout of the publishing branch, or no status at all,
// gives no line.
TEST(InspectorRules, LocalCheckoutLine)
{
    // A missing branch stands for one that could not be named, and it is worded as unknown rather
    // than hiding the line.
    const auto status = [](std::optional<QString> branch, qint64 changes) {
        WebsiteRepositoryStatus repository;
        repository.currentBranch = std::move(branch);
        repository.changedFileCount = changes;
        return repository;
    };
    struct Case
    {
        const char *name;
        std::optional<WebsiteRepositoryStatus> status;
        QString publishingBranch;
        std::optional<QString> line;
    };
    // The last row swaps the roles of the branches: main is now the odd one out, which shows that
    // the comparison is with the configured branch and not with a fixed name.
    const Case cases[] = {
        {"no status yet", std::nullopt, QStringLiteral("main"), std::nullopt},
        {"clean publishing branch", status(QStringLiteral("main"), 0), QStringLiteral("main"), std::nullopt},
        {"one changed file", status(QStringLiteral("main"), 1), QStringLiteral("main"),
            QStringLiteral("Local checkout: main")},
        {"other branch", status(QStringLiteral("draft"), 0), QStringLiteral("main"),
            QStringLiteral("Local checkout: draft")},
        {"unknown branch", status(std::nullopt, 0), QStringLiteral("main"),
            QStringLiteral("Local checkout: unknown branch")},
        {"publishing from gh-pages", status(QStringLiteral("main"), 0), QStringLiteral("gh-pages"),
            QStringLiteral("Local checkout: main")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(localCheckoutLine(test.status, test.publishingBranch), test.line) << test.name;

    // The status task's key keeps the branch as stored, an empty one too.
    ProjectProfile profile;
    profile.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    profile.webDeploy.gitBranch = QString();
    // The key joins identifier, path and branch with dashes, so an empty branch leaves a trailing
    // dash. The path goes in as stored, with its tilde unexpanded.
    EXPECT_EQ(websiteStatusTaskKey(profile), profile.id.toString(QUuid::WithoutBraces) + QStringLiteral("-~/site-"));

    EXPECT_EQ(abbreviatedHomePath(QStringLiteral("/home/jane/site"), QStringLiteral("/home/jane")),
        QStringLiteral("~/site"));
    // The home folder itself becomes a bare tilde, and a trailing slash on the home path makes no
    // difference.
    EXPECT_EQ(abbreviatedHomePath(QStringLiteral("/home/jane"), QStringLiteral("/home/jane/")), QStringLiteral("~"));
    // The prefix must end at a folder boundary. Comparing characters alone would shorten another
    // user's folder whose name merely begins with this one's.
    EXPECT_EQ(abbreviatedHomePath(QStringLiteral("/home/janet/site"), QStringLiteral("/home/jane")),
        QStringLiteral("/home/janet/site"));
    EXPECT_EQ(abbreviatedHomePath(QStringLiteral("~/site"), QStringLiteral("/home/jane")), QStringLiteral("~/site"));
}

// The dot of a set-up GitHub card is green only while a GitHub release can be published as things stand: GitHub
// CLI not found missing or signed out, and the app's last release not failed on GitHub.
TEST(InspectorRules, TheGitHubDotIsOrangeWhileItsReleaseWouldFail)
{
    using Readiness = GitHubReleaseEngine::Readiness;
    // Three outcomes are possible: true for published, false for failed, and empty when nothing
    // was published on GitHub. Only false counts against the dot.
    const auto released = [](std::optional<bool> onGitHub) {
        ReleaseManifest release = inspectorRelease(QStringLiteral("1.1.0"), std::nullopt);
        release.githubPublicationSucceeded = onGitHub;
        return release;
    };
    struct Case
    {
        const char *name;
        bool enabled;
        QList<ReleaseManifest> releases;
        // Empty means the command-line tool has not been checked yet, which must not warn.
        std::optional<Readiness> cli;
        bool orange;
    };
    // The first release in each list is the last one shipped. That is why {false, true} is orange
    // and {true, false} is not: a later success clears an earlier failure. The last row has both a
    // failed release and a signed-out tool, yet stays without colour because publishing is off.
    const Case cases[] = {
        {"ready, not checked yet", true, {}, std::nullopt, false},
        {"ready, signed in", true, {released(true)}, Readiness::ready, false},
        {"signed out", true, {}, Readiness::signedOut, true},
        {"not installed", true, {}, Readiness::notInstalled, true},
        {"the last release failed on GitHub", true, {released(false), released(true)}, Readiness::ready, true},
        {"an earlier release failed, the last one worked", true, {released(true), released(false)}, Readiness::ready,
            false},
        {"the last release published nothing on GitHub", true, {released(std::nullopt)}, Readiness::ready, false},
        {"publishing off", false, {released(false)}, Readiness::signedOut, false},
    };
    for (const Case &c : cases) {
        ProjectProfile profile = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"));
        profile.githubRelease.enabled = c.enabled;
        profile.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
        profile.setReleases(c.releases);
        const std::optional<Tone> dot = gitHubStatusColor(profile, c.cli);
        EXPECT_EQ(dot, c.orange ? std::optional<Tone>(Tone {StudioColor::orange}) : std::nullopt) << c.name;
    }
    // Without a repository the card is not set up: its dot stays faint.
    ProjectProfile unnamed = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"));
    unnamed.githubRelease.enabled = true;
    // Signed out would turn a set-up card orange, as the table shows, so the empty result proves
    // that a missing repository is considered first.
    EXPECT_EQ(gitHubStatusColor(unnamed, Readiness::signedOut), std::nullopt);
}

// Covers the header's text and configured flag, then the rules that keep releases from going to
// the website's repository by mistake.
TEST(InspectorRules, GitHubHeaderAndRepositoryWarnings)
{
    const auto release = [](bool enabled, const QString &repository) {
        GitHubReleaseConfig config;
        config.enabled = enabled;
        config.repoOwnerAndName = repository;
        return config;
    };
    // Publishing off gives "Optional" even with a repository stored. Turned on, the header asks
    // for a repository or, once there is one, shows it as the summary and counts as configured.
    EXPECT_EQ(gitHubHeader(release(false, QStringLiteral("orbit/app"))), (GitHubHeader {"Optional", false}));
    EXPECT_EQ(gitHubHeader(release(true, {})), (GitHubHeader {"Repo Required", false}));
    EXPECT_EQ(gitHubHeader(release(true, QStringLiteral("orbit/app"))), (GitHubHeader {"orbit/app", true}));

    const QString site = QStringLiteral("orbit/site");
    const QString app = QStringLiteral("orbit/app");
    struct Case
    {
        const char *name;
        QString repository;
        std::optional<QString> appRepository;
        std::optional<QString> websiteRepository;
        bool warns;
    };
    // A warning needs the chosen repository to equal the website's while the app's own is a
    // different one or unknown. Sharing one repository is a valid setup and stays quiet. The
    // comparison is case-sensitive, and an empty choice does not warn even though it equals the
    // empty website value.
    const Case cases[] = {
        {"the website's repository, app elsewhere", site, app, site, true},
        {"the website's repository, no app repository", site, std::nullopt, site, true},
        {"app and website share one repository", site, site, site, false},
        {"differs only in case", QStringLiteral("Orbit/Site"), app, site, false},
        {"website repository unknown", site, app, std::nullopt, false},
        {"empty", QString(), app, QString(), false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(pointsAtWebsiteRepository(test.repository, test.appRepository, test.websiteRepository), test.warns)
            << test.name;

    // The offer needs a known app repository that differs from the current choice. An empty choice
    // qualifies; one that already matches has nothing to gain.
    EXPECT_TRUE(offersAppRepository({}, app));
    EXPECT_TRUE(offersAppRepository(site, app));
    EXPECT_FALSE(offersAppRepository(app, app));
    EXPECT_FALSE(offersAppRepository({}, std::nullopt));
    // The app name is lower-cased but its space is kept; this is sample text for an empty field,
    // not a repository name to use as it stands.
    EXPECT_EQ(repositoryPlaceholder(QStringLiteral("Orbit Pro")), QStringLiteral("owner/orbit pro"));
}
