// Drives the release inspector column of the real main window with mouse and key events, over real git, the
// stand-in tools and a loopback web server: expand all, pick a committed branch, pick a signing identity the
// keychain stand-in lists, run the update set-up on a sample project (and see a failed injection in red), type a
// feed path that lands in profiles.json, publish on GitHub, and check a pending release until it is live; and draws
// the column's states, light and dark.

#include "DrawnContrast.h"
#include "GitSandbox.h"
#include "LoadedShell.h"
#include "LoopbackHttpServer.h"
#include "StudioColors.h"
#include "StudioProfileLookup.h"
#include "StudioStepperRules.h"
#include "TestPaths.h"
#include "WindowScreenshot.h"
#include "foundation/Clock.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kContractIdentity = QStringLiteral("Developer ID Application: Orbit Labs Contracting (CONTRACT42)");

// The main window over a temporary home holding the sample app "Orbit": its project in a git repository on
// "main" (with a second branch "release") whose origin is on GitHub, a Developer ID identity chosen, and the
// keychain stand-in listing it and two more. The column shows, at a height where all five open cards fit.
struct InspectorColumn
{
    GitSandbox git;
    // Set while the shell is prepared, so made before it.
    QString releaseCommit;
    LoadedShell shell;

    // `prepare` runs as the shell's (the sandbox exists by then).
    explicit InspectorColumn(bool sampleApp, const std::function<void(LoadedShell &, const GitSandbox &)> &prepare = {})
        : shell(sampleApp, [this, sampleApp, prepare](LoadedShell &loading) {
            loading.signing.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"),
                                            QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)")},
                {QStringLiteral("9B7D5F3A1C8E6B4D2F0A9C7E5B3D1F8A6C4E2B0D"), kContractIdentity},
                {QStringLiteral("1A2B3C4D5E6F7A8B9C0D1E2F3A4B5C6D7E8F9A0B"),
                    QStringLiteral("Apple Development: Dana Orbit (DEVTEAM777)")}});
            // Commits made at one fixed time have the same hashes in every run, so the pictures show the same.
            git.setVariable("GIT_AUTHOR_DATE", "2024-05-06T10:00:00Z");
            git.setVariable("GIT_COMMITTER_DATE", "2024-05-06T10:00:00Z");
            if (sampleApp) {
                const QString folder = loading.home.filePath(QStringLiteral("Projects/Orbit"));
                git.git(folder,
                    {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
                git.git(folder,
                    {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                        QStringLiteral("https://github.com/orbitlabs/orbit.git")});
                git.commit(folder, QStringLiteral("First"));
                git.git(folder,
                    {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                        QStringLiteral("release")});
                releaseCommit = git.commit(folder, QStringLiteral("Release fixes"));
                git.git(folder, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
                loading.orbit.notarization.enabled = true;
            }
            loading.endOnboardingGuide();
            if (prepare)
                prepare(loading, git);
        })
    {
        if (QQuickWindow *main = shell.mainWindow()) {
            // The pictures show where moves end (a switch's knob, an opening card).
            shell.setReduceMotion(true);
            main->resize(1280, 1500);
            shell.controller()->setInspectorVisible(true);
        }
    }

    QQuickWindow *window() const { return shell.mainWindow(); }
    StudioInspectorController *controller() const { return shell.controller(); }
    StudioViewModel *studio() const { return controller()->viewModel(); }
    QObject *loader() const
    {
        QObject *view = window()->property("studio").value<QObject *>();
        return view ? view->findChild<QObject *>(QStringLiteral("releaseInspector")) : nullptr;
    }
    QQuickItem *column() const
    {
        QObject *slot = loader();
        return slot ? qobject_cast<QQuickItem *>(slot->property("loadedView").value<QObject *>()) : nullptr;
    }
    // The item of that name in the column or `within`: the shown one when there are several.
    QQuickItem *find(const char *name, QQuickItem *within = nullptr) const
    {
        QQuickItem *scope = within ? within : column();
        if (!scope)
            return nullptr;
        const QList<QQuickItem *> named = scope->findChildren<QQuickItem *>(QString::fromLatin1(name));
        for (QQuickItem *item : named) {
            if (item->isVisible())
                return item;
        }
        return named.value(0);
    }
    ProjectProfile stored(const QUuid &id) const
    {
        return StudioProfileLookup::find(controller()->profileStore(), id).value_or(ProjectProfile {});
    }
    ProjectProfile stored() const { return stored(shell.orbit.id); }
    // Lets the window's first scans finish and the column show.
    void settle()
    {
        shell.settle();
        waitUntil([this] { return column() != nullptr; });
        // The window checks the app's notary credentials as it loads it: the pictures show the answer.
        waitUntil([this] { return !studio()->signingVM()->notaryTestStatus().isTesting(); });
        // A slide-in that began before motion was reduced runs its full course: the pictures and pixel checks
        // want the column where it ends.
        waitUntil([this] {
            const QQuickItem *slot = qobject_cast<QQuickItem *>(loader());
            const QQuickItem *sliding = slot && slot->parentItem() ? slot->parentItem()->parentItem() : nullptr;
            return sliding && sliding->opacity() == 1 && sliding->width() == slot->width();
        });
        QTest::qWait(0);
    }
    // Clicks the middle of a shown item.
    void click(QQuickItem *item) const
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
        shell.click(item);
    }
    // Opens or closes a card by its header.
    void toggleCard(const char *card) const { click(find("sectionHeader", find(card))); }
    // Clicks a text field until it holds the keyboard focus (an opened group may still be laid out), then
    // replaces its text key by key.
    void typeInto(QQuickItem *field, const QString &text) const
    {
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(waitUntil([&] {
            click(field);
            return field->hasActiveFocus();
        }));
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const QChar character : text)
            QTest::keyClick(window(), character.toLatin1());
    }
};

// The first item under `item`, itself included, that `matches`, by visual parenthood (a view's delegates and a
// popup's rows have no object parent to be found by).
QQuickItem *findVisualItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item)
        return nullptr;
    if (matches(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisualItem(child, matches))
            return found;
    }
    return nullptr;
}

QString itemText(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

QString cardSummary(QQuickItem *card)
{
    return itemText(card ? card->findChild<QQuickItem *>(QStringLiteral("sectionSummary")) : nullptr);
}

// Where an item is in the window: that of the first shown text in it.
QRectF shownTextRect(QQuickItem *item)
{
    QQuickItem *text = findVisualItem(item, [](QQuickItem *candidate) {
        return candidate->inherits("QQuickText") && candidate->isVisible()
            && !candidate->property("text").toString().isEmpty();
    });
    return LoadedShell::sceneRect(text);
}

class InspectorWalkThrough : public ShellAppearances
{
protected:
    // Saves the column's part of the window as "<name>-light.png" or "<name>-dark.png"; `held` names the reads the
    // picture shows running.
    void shoot(InspectorColumn &inspector, const QString &name, const QStringList &held = {})
    {
        QQuickWindow *window = inspector.window();
        ASSERT_NE(window, nullptr);
        // The pointer, where the last click left it, would show that control hovered: away from the column.
        QTest::mouseMove(window, QPoint(window->width() / 4, window->height() / 2));
        // An opened card's body fades in; draw it once it has.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QList<QQuickItem *> bodies
                    = inspector.column()->findChildren<QQuickItem *>(QStringLiteral("sectionBody"));
                return std::all_of(bodies.begin(), bodies.end(),
                    [](QQuickItem *body) { return !body->isVisible() || body->opacity() >= 1; });
            }));
        // The column slides in at the window's edge; draw it once all of it shows.
        EXPECT_TRUE(waitUntil(
            [&] {
                for (QQuickItem *item = inspector.column(); item; item = item->parentItem()) {
                    if (item->clip())
                        return item->width() >= 350 && item->opacity() >= 1;
                }
                return false;
            }));
        const QImage frame = SettledScreenshot::frame(window, appModels(), held);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        QQuickItem *shown = inspector.column();
        ASSERT_NE(shown, nullptr);
        const QRectF area = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        const qreal scale = frame.width() / qreal(window->width());
        const QImage column = frame.copy(QRectF(area.topLeft() * scale, area.size() * scale).toRect());
        // The column's empty background below its last card is left out.
        const QRgb background = column.pixel(column.width() - 1, column.height() - 1);
        int last = column.height() - 1;
        const auto isEmptyRow = [&](int y) {
            for (int x = 0; x < column.width(); ++x) {
                if (column.pixel(x, y) != background)
                    return false;
            }
            return true;
        };
        while (last > 0 && isEmptyRow(last))
            --last;
        const QImage part = column.copy(0, 0, column.width(), std::min(column.height(), last + 1 + int(16 * scale)));
        const QString suffix = GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        EXPECT_TRUE(WindowScreenshot::save(part, TestPaths::screenshots() + QLatin1Char('/') + name + suffix));
    }
};

TEST_P(InspectorWalkThrough, WithoutAnAppTheColumnShowsItsEmptyState)
{
    InspectorColumn inspector(false);
    ASSERT_NE(inspector.shell.root, nullptr);
    ASSERT_NE(inspector.loader(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return inspector.column() != nullptr; }))
        << inspector.loader()->property("viewURL").toString().toStdString();
    QQuickItem *empty = inspector.find("inspectorEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(inspector.find("securityCard")->isVisible());
    EXPECT_FALSE(inspector.find("showGuidedStepsButton")->isVisible());
    shoot(inspector, QStringLiteral("inspector-no-app"));
}

TEST_P(InspectorWalkThrough, ExpandAllThenEditEachCard)
{
    InspectorColumn inspector(true);
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    const QUuid id = inspector.shell.orbit.id;
    QQuickItem *expandAll = inspector.find("expandAllButton");
    ASSERT_NE(expandAll, nullptr);
    EXPECT_EQ(itemText(expandAll), QStringLiteral("Expand All"));

    // The source card reads the checkout: "main" committed, and the picker offers the other branch.
    QQuickItem *source = inspector.find("appSourceCard");
    ASSERT_TRUE(waitUntil([&] { return inspector.studio()->appSourceStatuses().contains(id); }));
    ASSERT_TRUE(waitUntil([&] { return cardSummary(source).startsWith(QStringLiteral("main · ")); }))
        << cardSummary(source).toStdString();
    shoot(inspector, QStringLiteral("inspector-first-display"));

    // Picking "release" in the branch menu builds its commit.
    QQuickItem *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = findVisualItem(inspector.find("appSourcePicker", source), [](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("StepMenuPicker") && item->isVisible()
                && item->width() > 0;
        });
        return picker != nullptr;
    }));
    inspector.click(picker);
    auto *branchMenu = picker->property("popup").value<QObject *>();
    ASSERT_NE(branchMenu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return branchMenu->property("opened").toBool(); }));
    QQuickItem *releaseRow = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            releaseRow
                = findVisualItem(branchMenu->property("contentItem").value<QQuickItem *>(), [](QQuickItem *item) {
                      return item->property("modelData").toMap().value(QStringLiteral("title")).toString()
                          == QLatin1String("release")
                          && item->width() > 0;
                  });
            return releaseRow != nullptr;
        }));
    inspector.click(releaseRow);
    ASSERT_TRUE(waitUntil([&] {
        return inspector.studio()->appSourceSelections().value(id)
            == AppSourceSelection::committed(QStringLiteral("release"), inspector.releaseCommit);
    }));
    EXPECT_EQ(cardSummary(source), QStringLiteral("release · ") + inspector.releaseCommit.left(7));
    EXPECT_EQ(itemText(inspector.find("appSourceSentence", source)),
        QStringLiteral("Builds committed release at %1.").arg(inspector.releaseCommit.left(7)));

    // Closing the source card by its header leaves all five closed.
    inspector.toggleCard("appSourceCard");
    ASSERT_TRUE(waitUntil([&] { return !inspector.find("sectionBody", source)->isVisible(); }));
    shoot(inspector, QStringLiteral("inspector-all-closed"));

    // The whole summary is the help of its line on every hover, also where the line is not cut.
    {
        QQuickItem *summary = source->findChild<QQuickItem *>(QStringLiteral("sectionSummary"));
        ASSERT_NE(summary, nullptr);
        ASSERT_FALSE(summary->property("truncated").toBool());
        // The header tells it, so that the tip lies under or over the whole row.
        QQuickItem *header = inspector.find("sectionHeader", source);
        QQmlExpression tipShown(qmlContext(header), header, QStringLiteral("ToolTip.visible"));
        QQmlExpression tipText(qmlContext(header), header, QStringLiteral("ToolTip.text"));
        EXPECT_FALSE(tipShown.evaluate().toBool());
        QTest::mouseMove(inspector.window(), LoadedShell::centre(summary));
        EXPECT_TRUE(waitUntil([&] { return tipShown.evaluate().toBool(); }));
        EXPECT_EQ(tipText.evaluate().toString(), cardSummary(source));
        QTest::mouseMove(inspector.window(), QPoint(inspector.window()->width() / 4, inspector.window()->height() / 2));
        EXPECT_TRUE(waitUntil([&] { return !tipShown.evaluate().toBool(); }));
    }

    // "Expand All" opens every card, and the window keeps the four open states it owns.
    inspector.click(expandAll);
    EXPECT_EQ(itemText(expandAll), QStringLiteral("Collapse All"));
    StudioInspectorController *controller = inspector.controller();
    EXPECT_TRUE(controller->property("isSecurityExpanded").toBool());
    EXPECT_TRUE(controller->property("isSparkleExpanded").toBool());
    EXPECT_TRUE(controller->property("isWebExpanded").toBool());
    EXPECT_TRUE(controller->property("isGitHubExpanded").toBool());

    // The scan lists the keychain's identities; choosing another Developer ID stores it with its team.
    QQuickItem *security = inspector.find("securityCard");
    inspector.click(inspector.find("scanCertificatesButton", security));
    QQuickItem *menu = inspector.find("certificateMenu", security);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible() && menu->property("rows").toList().size() >= 5; }));
    inspector.click(menu);
    QObject *popup = menu->findChild<QObject *>(QStringLiteral("pickerMenu"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            row = findVisualItem(popup->property("contentItem").value<QQuickItem *>(), [](QQuickItem *item) {
                return item->objectName().startsWith(QLatin1String("pickerRow"))
                    && item->property("text").toString().contains(QLatin1String("CONTRACT42"));
            });
            return row != nullptr;
        }));
    inspector.click(row);
    ASSERT_TRUE(
        waitUntil([&] { return inspector.stored().notarization.developerTeamID == QLatin1String("CONTRACT42"); }));
    EXPECT_EQ(inspector.stored().notarization.signingIdentity, kContractIdentity);
    EXPECT_TRUE(inspector.stored().notarization.enabled);

    // A feed path typed key by key is in profiles.json as typed.
    QQuickItem *sparkle = inspector.find("sparkleCard");
    inspector.click(inspector.find("disclosureHeader", inspector.find("advancedFeedSettings", sparkle)));
    QQuickItem *appcast = inspector.find("appcastPathField", sparkle);
    ASSERT_NE(appcast, nullptr);
    ASSERT_TRUE(waitUntil([&] { return appcast->isVisible() && appcast->width() > 0; }));
    inspector.typeInto(appcast, QStringLiteral("site/appcast.xml"));
    EXPECT_TRUE(waitUntil([&] { return inspector.stored().sparkle.appcastPath == QLatin1String("site/appcast.xml"); }))
        << inspector.stored().sparkle.appcastPath.toStdString();
    const QString profilesFile = inspector.shell.home.filePath(QStringLiteral(".vellport/profiles.json"));
    ASSERT_TRUE(waitUntil([&] {
        QFile file(profilesFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("site/appcast.xml");
    }));

    // Publishing on GitHub fills in the project's own repository.
    QQuickItem *gitHub = inspector.find("gitHubCard");
    EXPECT_EQ(inspector.stored().githubRelease.repoOwnerAndName, QString());
    inspector.click(inspector.find("publishReleasesSwitch", gitHub));
    ASSERT_TRUE(waitUntil([&] { return inspector.stored().githubRelease.enabled; }));
    EXPECT_EQ(inspector.stored().githubRelease.repoOwnerAndName, QStringLiteral("orbitlabs/orbit"));
    QQuickItem *repository = inspector.find("repositoryField", gitHub);
    ASSERT_NE(repository, nullptr);
    EXPECT_TRUE(waitUntil([&] { return itemText(repository) == QLatin1String("orbitlabs/orbit"); }));
    shoot(inspector, QStringLiteral("inspector-all-open"));

    // With all five open, closing one gives "Expand All" again, and pressing it opens only that one.
    inspector.toggleCard("gitHubCard");
    EXPECT_FALSE(controller->property("isGitHubExpanded").toBool());
    EXPECT_EQ(itemText(expandAll), QStringLiteral("Expand All"));
    EXPECT_EQ(cardSummary(gitHub), QStringLiteral("orbitlabs/orbit"));
    inspector.click(expandAll);
    EXPECT_TRUE(controller->property("isGitHubExpanded").toBool());
    EXPECT_TRUE(controller->property("isSecurityExpanded").toBool());
    EXPECT_EQ(itemText(expandAll), QStringLiteral("Collapse All"));
}

// The keychain's first listing is slow: until it is in, the signing card says it checks the keychain, in its
// summary and in its body alike, instead of telling the user that no certificate was found.
TEST_P(InspectorWalkThrough, DuringTheFirstKeychainListingTheSigningCardSaysSo)
{
    InspectorColumn inspector(true, [](LoadedShell &loading, const GitSandbox &) {
        loading.signing.identities({});
        loading.signing.heldSecurity();
    });
    // The held listing ends however the test does.
    const std::unique_ptr<SigningTools, void (*)(SigningTools *)> releasing(
        &inspector.shell.signing, [](SigningTools *tools) { tools->release(); });
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    ASSERT_TRUE(waitUntil([&] { return inspector.shell.signing.started(); }));
    QQuickItem *security = inspector.find("securityCard");
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(cardSummary(security), QStringLiteral("Developer ID · Checking Keychain"));
    inspector.toggleCard("securityCard");
    QQuickItem *hint = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        hint = inspector.find("noCertificatesText", security);
        return hint && hint->isVisible() && hint->width() > 0;
    }));
    EXPECT_EQ(itemText(hint), QStringLiteral("Checking Keychain for signing certificates…"));
    shoot(inspector, QStringLiteral("inspector-signing-keychain-listing"), {QStringLiteral("keychain listing")});

    // Once the listing is in and found nothing, the card says what to do.
    inspector.shell.signing.release();
    EXPECT_TRUE(waitUntil([&] { return itemText(hint) == QStringLiteral("No signing certificates found."); }))
        << itemText(hint).toStdString();
    EXPECT_EQ(cardSummary(security), QStringLiteral("Developer ID · Certificate not in Keychain"));
}

// An app whose project XcodeGen generates, on a Mac without signing certificates or an update key: the signing
// card says what to do, the update card's one-click set-up integrates the updater, and a failed re-injection
// leaves the integrated card as it was: the set-up's outcome is the Updates step's to tell, not the card's.
TEST_P(InspectorWalkThrough, UpdateSetUpIntegratesTheProjectAndAFailedInjectionKeepsTheCard)
{
    ProjectProfile demo;
    InspectorColumn inspector(true, [&](LoadedShell &loading, const GitSandbox &) {
        loading.signing.identities({});
        demo = loading.xcodeGenApp(QStringLiteral("Demo"), QStringLiteral("com.example.demo"));
        loading.moreApps.append(demo);
    });
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    inspector.controller()->profileStore()->setSelectedProfileID(demo.id);
    ASSERT_TRUE(waitUntil([&] { return inspector.find("sparkleCard") && inspector.find("sparkleCard")->isVisible(); }));
    inspector.toggleCard("appSourceCard");

    // Signing: a scan of the empty keychain leaves the block that says how to get a certificate.
    QQuickItem *security = inspector.find("securityCard");
    inspector.toggleCard("securityCard");
    inspector.click(inspector.find("scanCertificatesButton", security));
    ASSERT_TRUE(waitUntil([&] { return !inspector.studio()->signingVM()->isScanningCerts(); }));
    QQuickItem *menu = inspector.find("certificateMenu", security);
    EXPECT_TRUE(menu == nullptr || !menu->isVisible());
    // The label stands on the line of "No signing certificates found.", not above it.
    QQuickItem *noCertificates = inspector.find("noCertificatesText", security);
    ASSERT_NE(noCertificates, nullptr);
    EXPECT_TRUE(waitUntil([&] { return noCertificates->isVisible() && noCertificates->width() > 0; }));
    EXPECT_NEAR(LoadedShell::sceneRect(inspector.find("signingCertificateLabel", security)).center().y(),
        LoadedShell::sceneRect(noCertificates).center().y(), 1);
    shoot(inspector, QStringLiteral("inspector-signing-no-certificates"));
    inspector.toggleCard("securityCard");

    // No key and no updater yet: the warning box and its one-click set-up.
    QQuickItem *sparkleCard = inspector.find("sparkleCard");
    inspector.toggleCard("sparkleCard");
    QQuickItem *warning = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (warning = inspector.find("sparkleWarningBox", sparkleCard)) && warning->isVisible(); }));
    EXPECT_EQ(itemText(inspector.find("sparkleWarningTitle", sparkleCard)), QStringLiteral("Signing Keys Missing"));
    EXPECT_EQ(cardSummary(sparkleCard), QStringLiteral("Setup Required"));
    shoot(inspector, QStringLiteral("inspector-updates-warning"));

    SparkleViewModel *sparkle = inspector.studio()->sparkleVM();
    QQuickItem *setUp = inspector.find("sparkleSetUpButton", sparkleCard);
    inspector.click(setUp);
    // The card follows the model at once.
    EXPECT_TRUE(sparkle->isInjectingSparkle());
    EXPECT_EQ(itemText(setUp), QStringLiteral("Configuring..."));
    ASSERT_TRUE(waitUntil([&] { return !sparkle->isInjectingSparkle(); }));
    EXPECT_EQ(sparkle->sparkleInjectionStatus(),
        QStringLiteral("✓ Sparkle package & SparkleUpdater.swift successfully injected into Demo!"));
    EXPECT_TRUE(QFileInfo::exists(inspector.shell.home.filePath(QStringLiteral(".sparkle/ed25519_priv"))));
    EXPECT_TRUE(
        QFileInfo::exists(inspector.shell.home.filePath(QStringLiteral("Projects/Demo/Demo/SparkleUpdater.swift"))));

    // The integrated variant, with no line of the set-up's outcome.
    const auto showsStatus = [&] {
        const QString status = sparkle->sparkleInjectionStatus().value_or(QString());
        return findVisualItem(sparkleCard, [&](QQuickItem *item) {
            return item->isVisible() && item->inherits("QQuickText") && itemText(item) == status;
        }) != nullptr;
    };
    QQuickItem *reinject = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (reinject = inspector.find("reinjectButton", sparkleCard)) && reinject->isVisible(); }));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(cardSummary(sparkleCard), QStringLiteral("Signing key active · Updater integrated"));
    EXPECT_FALSE(showsStatus());
    shoot(inspector, QStringLiteral("inspector-updates-integrated"));

    // project.yml lost its package and xcodegen now rejects it: "Re-inject" fails; the helper is still in the
    // project, so the card stays integrated and says nothing of the failure (drawn, it is the integrated picture).
    writeFile(inspector.shell.home.filePath(QStringLiteral("Projects/Demo/project.yml")),
        LoadedShell::xcodeGenSpec(QStringLiteral("Demo")));
    inspector.shell.tools.setFailure(QStringLiteral("xcodegen"), QStringLiteral("invalid-spec"));
    inspector.click(reinject);
    ASSERT_TRUE(waitUntil([&] { return !sparkle->isInjectingSparkle(); }));
    ASSERT_TRUE(sparkle->sparkleInjectionStatus());
    EXPECT_TRUE(sparkle->sparkleInjectionStatus()->startsWith(QStringLiteral("❌ ")))
        << sparkle->sparkleInjectionStatus()->toStdString();
    inspector.settle();
    EXPECT_TRUE(reinject->isVisible());
    EXPECT_TRUE(reinject->isEnabled());
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(cardSummary(sparkleCard), QStringLiteral("Signing key active · Updater integrated"));
    EXPECT_FALSE(showsStatus());
    inspector.shell.tools.setFailure(QStringLiteral("xcodegen"), QString());

    // The project moved away: whether the updater is in it can't be told, and the card says that (not that it
    // needs injecting); nothing can be set up until it is back, when the integrated card returns.
    const QString folder = inspector.shell.home.filePath(QStringLiteral("Projects/Demo"));
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(" (moved)")));
    ASSERT_TRUE(waitUntil([&] { return warning->isVisible(); }));
    EXPECT_EQ(
        itemText(inspector.find("sparkleWarningTitle", sparkleCard)), QStringLiteral("Xcode Project Can't Be Read"));
    EXPECT_EQ(itemText(inspector.find("sparkleWarningSentence", sparkleCard)),
        QStringLiteral("Vellport can't find the Xcode project at %1, so it can't tell whether the updater is "
                       "integrated. Move it back or relink the app.")
            .arg(*demo.sourceProjectPath));
    EXPECT_FALSE(setUp->isEnabled());
    EXPECT_FALSE(reinject->isVisible());
    EXPECT_EQ(cardSummary(sparkleCard), QStringLiteral("Project missing"));
    shoot(inspector, QStringLiteral("inspector-updates-project-missing"));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(" (moved)"), folder));
    ASSERT_TRUE(waitUntil([&] { return reinject->isVisible(); }))
        << cardSummary(sparkleCard).toStdString() << " " << warning->isVisible() << " "
        << itemText(inspector.find("sparkleWarningTitle", sparkleCard)).toStdString();
    EXPECT_FALSE(warning->isVisible());
}

// Orbit after a release pushed to its website, whose hosting has not published it yet; its GitHub releases are
// set to the website's repository by mistake.
struct PublishedOrbit
{
    LoopbackHttpServer server;
    ReleaseManifest release;

    PublishedOrbit()
    {
        // Until the hosting publishes, the feed is not there.
        server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), {404, {}, {}, false});
    }
    void prepare(LoadedShell &loading, const GitSandbox &git)
    {
        const QString site = loading.home.filePath(QStringLiteral("Sites/orbit-site"));
        QDir().mkpath(site);
        git.git(site, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        git.git(site,
            {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                QStringLiteral("https://github.com/orbitlabs/orbit-site.git")});
        git.commit(site, QStringLiteral("Download page"), QStringLiteral("index.html"), "<h1>Orbit</h1>\n");
        ProjectProfile &orbit = loading.orbit;
        orbit.webDeploy.websiteRepoPath = site;
        orbit.webDeploy.gitCommitAndPush = true;
        orbit.webDeploy.siteURL = server.url().toString();
        orbit.sparkle.appcastPath = site + QStringLiteral("/downloads/appcast.xml");
        // Written out: an address would escape the braces of the placeholder.
        orbit.sparkle.downloadURLPattern
            = server.url(QStringLiteral("/downloads/")).toString() + QStringLiteral("{dmg}");
        orbit.githubRelease.enabled = true;
        orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit-site");

        release.appName = QStringLiteral("Orbit");
        release.version = QStringLiteral("1.4.0");
        release.buildNumber = QStringLiteral("42");
        release.releaseDate = SystemClock().now();
        WebsitePublication publication;
        publication.feedURL = server.url(QStringLiteral("/downloads/appcast.xml"));
        publication.downloadURL = server.url(QStringLiteral("/downloads/Orbit.dmg"));
        publication.expectedSignature = QStringLiteral("SIGNATUREBASE64==");
        publication.expectedSize = 2048;
        // Just pushed: the automatic follow-up keeps it pending.
        publication.pushedAt = release.releaseDate;
        release.websitePublication = publication;
        orbit.setReleases({release});
    }
};

TEST_P(InspectorWalkThrough, CheckNowTurnsAPendingReleaseLive)
{
    PublishedOrbit published;
    InspectorColumn inspector(
        true, [&](LoadedShell &loading, const GitSandbox &git) { published.prepare(loading, git); });
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    inspector.toggleCard("appSourceCard");
    ProfileStore *store = inspector.controller()->profileStore();
    const QString releaseID = published.release.id();

    // The follow-up started at launch found no feed: the release is publishing, and can be checked again.
    ASSERT_TRUE(
        waitUntil([&] { return published.server.requestCount(QStringLiteral("/downloads/appcast.xml")) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return !store->isCheckingPublication(releaseID); }));
    QQuickItem *web = inspector.find("webCard");
    inspector.toggleCard("webCard");
    QQuickItem *checkNow = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (checkNow = inspector.find("checkNowButton", web)) && checkNow->isVisible(); }));
    EXPECT_EQ(itemText(inspector.find("publicationText", web)),
        QStringLiteral("v1.4.0 is publishing — usually a few minutes"));
    EXPECT_EQ(cardSummary(web), QStringLiteral("orbit-site · v1.4.0 publishing"));
    {
        // "Open Site": the arrow out of the window, then the text, as every open-site button draws it.
        QQuickItem *openSite = inspector.find("openSiteButton", web);
        ASSERT_NE(openSite, nullptr);
        LoadedShell::layOutPending(inspector.window());
        QQuickItem *arrow = LoadedShell::labelPart(openSite, false);
        QQuickItem *text = LoadedShell::labelPart(openSite, true);
        ASSERT_TRUE(arrow && text);
        EXPECT_EQ(arrow->property("name").toString(), QStringLiteral("arrow.up.right"));
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("Open Site"));
        EXPECT_NEAR(LoadedShell::sceneRect(text).left() - LoadedShell::sceneRect(arrow).right(), 6, 0.5);
    }
    {
        // Hovered, the open card's header is filled down to the divider, in its bottom corners too.
        QQuickItem *header = inspector.find("sectionHeader", web);
        ASSERT_NE(header, nullptr);
        QTest::mouseMove(inspector.window(), LoadedShell::centre(header));
        ASSERT_TRUE(waitUntil([&] { return header->property("hovered").toBool(); }));
        const QImage frame = WindowScreenshot::grabWhenRendered(inspector.window());
        const qreal scale = frame.width() / qreal(inspector.window()->width());
        const auto pixel
            = [&](QPointF inHeader) { return frame.pixel((header->mapToScene(inHeader) * scale).toPoint()); };
        const qreal bottom = header->height() - 2;
        EXPECT_EQ(pixel({3, bottom}), pixel({header->width() / 2, bottom}));
        EXPECT_EQ(pixel({header->width() - 4, bottom}), pixel({header->width() / 2, bottom}));
        // The fill shows: the body under the divider is not filled.
        EXPECT_NE(pixel({header->width() / 2, header->height() + 6}), pixel({header->width() / 2, bottom}));
    }
    shoot(inspector, QStringLiteral("inspector-website-pending"));

    // "Check now" shows the spinner while the check runs, then the live row.
    // The hosting has published; the feed comes a byte at a time, so the check lasts long enough to be seen.
    servePublishedRelease(published.server, published.release, inspector.git.path(QStringLiteral("appcast.xml")), 1);
    inspector.click(checkNow);
    QQuickItem *spinner = inspector.find("publicationSpinner", web);
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(store->isCheckingPublication(releaseID));
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(checkNow->isVisible());
    ASSERT_TRUE(waitUntil(
        [&] {
            return inspector.stored().releases().value(0).websitePublication->state == WebsitePublicationState::live;
        }));
    EXPECT_TRUE(
        waitUntil([&] { return itemText(inspector.find("publicationText", web)) == QLatin1String("v1.4.0 is live"); }));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(checkNow->isVisible());
    EXPECT_EQ(cardSummary(web), QStringLiteral("orbit-site · v1.4.0 live"));
    shoot(inspector, QStringLiteral("inspector-website-live"));

    // Advanced settings: a site address typed in place that is not where the feed's downloads are warns.
    inspector.click(inspector.find("disclosureHeader", inspector.find("websiteAdvancedSettings", web)));
    QQuickItem *siteField = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (siteField = inspector.find("guide-action-6-1", web)) && siteField->isVisible()
            && siteField->width() > 0;
    }));
    QQuickItem *differs = inspector.find("siteDiffersWarning", web);
    ASSERT_NE(differs, nullptr);
    EXPECT_FALSE(differs->isVisible());
    inspector.typeInto(siteField, QStringLiteral("https://orbit.app"));
    EXPECT_TRUE(waitUntil([&] { return inspector.stored().webDeploy.siteURL == QLatin1String("https://orbit.app"); }));
    EXPECT_TRUE(waitUntil([&] { return differs->isVisible(); }));
    shoot(inspector, QStringLiteral("inspector-website-advanced"));
    inspector.toggleCard("webCard");

    // GitHub releases set to the website's repository: the warning and "Clear", which keeps publishing on.
    QQuickItem *gitHub = inspector.find("gitHubCard");
    inspector.toggleCard("gitHubCard");
    QQuickItem *clear = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (clear = inspector.find("clearRepositoryButton", gitHub)) && clear->isVisible(); }));
    EXPECT_TRUE(inspector.find("websiteRepositoryWarning", gitHub)->isVisible());
    // The whole label beside both buttons, whose texts stand on one line.
    QQuickItem *label = inspector.find("appRepositoryLabel", gitHub);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->property("truncated").toBool());
    EXPECT_LE(label->property("lineCount").toInt(), 2);
    const QRectF useAppRepo = LoadedShell::sceneRect(inspector.find("useAppRepoButton", gitHub));
    const QRectF releases = LoadedShell::sceneRect(inspector.find("releasesLink", gitHub));
    ASSERT_FALSE(useAppRepo.isEmpty() || releases.isEmpty());
    EXPECT_LE(LoadedShell::sceneRect(label).right(), useAppRepo.left());
    EXPECT_LE(useAppRepo.right(), releases.left());
    EXPECT_LE(releases.right(), LoadedShell::sceneRect(gitHub).right());
    EXPECT_NEAR(shownTextRect(inspector.find("useAppRepoButton", gitHub)).center().y(),
        shownTextRect(inspector.find("releasesLink", gitHub)).center().y(), 0.5);
    shoot(inspector, QStringLiteral("inspector-github-website-repo"));

    // "Create draft release" is the studio's own check box; a click on its label switches drafts on and off.
    QQuickItem *draft = inspector.find("createDraftCheckBox", gitHub);
    ASSERT_NE(draft, nullptr);
    EXPECT_TRUE(QByteArray(draft->metaObject()->className()).startsWith("StepToggle"));
    EXPECT_FALSE(inspector.stored().githubRelease.createDraft);
    const QRectF draftLabel = shownTextRect(draft);
    for (const bool expected : {true, false}) {
        QTest::mouseClick(inspector.window(), Qt::LeftButton, Qt::NoModifier,
            QPoint(int(draftLabel.right() - 4), int(draftLabel.center().y())));
        EXPECT_TRUE(waitUntil([&] { return inspector.stored().githubRelease.createDraft == expected; }));
        EXPECT_EQ(draft->property("checked").toBool(), expected);
    }
    inspector.click(clear);
    EXPECT_TRUE(waitUntil([&] { return inspector.stored().githubRelease.repoOwnerAndName.isEmpty(); }));
    EXPECT_TRUE(inspector.stored().githubRelease.enabled);
    EXPECT_EQ(cardSummary(gitHub), QStringLiteral("Repo Required"));
}

// A linked website folder git can't publish from: the card says why where it would say the repository is linked,
// with an orange dot, and the Distribute node says the same. Made a repository and its status refreshed, the
// folder is linked and the node is ready. With no folder set, the one a release finds in the app's output folder is
// the one the card names, as the review does, instead of asking for one.
TEST_P(InspectorWalkThrough, AWebsiteFolderThatIsNoRepositorySaysWhy)
{
    QString site;
    InspectorColumn inspector(true, [&](LoadedShell &loading, const GitSandbox &) {
        site = loading.home.filePath(QStringLiteral("Sites/orbit-site"));
        QDir().mkpath(site);
        loading.orbit.webDeploy.websiteRepoPath = site;
        loading.orbit.webDeploy.gitCommitAndPush = true;
        loading.orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
    });
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    inspector.toggleCard("appSourceCard");
    const QString refusal = QStringLiteral("The website folder must be the root of a Git repository before shipping.");
    const auto distribute = [&] {
        QQuickItem *button = inspector.shell.visibleItem(QStringLiteral("stepNode-Distribute"));
        return button ? button->parentItem()->property("status").value<WizardStepStatus>() : WizardStepStatus();
    };
    QQuickItem *web = inspector.find("webCard");
    inspector.toggleCard("webCard");
    QQuickItem *line = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (line = inspector.find("websiteLinkLine", web)) && line->isVisible(); }));
    EXPECT_EQ(itemText(line), refusal);
    EXPECT_EQ(web->property("dot").toMap().value(QStringLiteral("role")).toString(), StudioColor::orange);
    EXPECT_EQ(distribute(), WizardStepStatus::warning(refusal));
    shoot(inspector, QStringLiteral("inspector-website-not-a-repository"));

    inspector.git.git(
        site, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    inspector.click(inspector.find("disclosureHeader", inspector.find("websiteDetails", web)));
    QQuickItem *refresh = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (refresh = inspector.find("refreshWebsiteStatusButton", web)) && refresh->isVisible(); }));
    inspector.click(refresh);
    EXPECT_TRUE(waitUntil([&] { return itemText(line) == QLatin1String("Repository linked"); }));
    EXPECT_EQ(web->property("dot").toMap().value(QStringLiteral("role")).toString(), StudioColor::green);
    EXPECT_EQ(distribute(), WizardStepStatus::complete());

    // No folder set any more, and a release publishes to the repository it finds in the app's output folder: the
    // card names that folder and where it comes from, as the review does, instead of asking for one.
    const QString found = inspector.shell.home.filePath(QStringLiteral("Releases/website"));
    QDir().mkpath(found);
    inspector.git.git(
        found, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    ProjectProfile orbit = inspector.stored();
    orbit.webDeploy.websiteRepoPath.clear();
    orbit.outputDirectory = inspector.shell.home.filePath(QStringLiteral("Releases"));
    inspector.controller()->profileStore()->setSelectedProfile(orbit);
    EXPECT_TRUE(waitUntil([&] { return itemText(line) == QLatin1String("Found in the app's output folder"); }))
        << itemText(line).toStdString();
    EXPECT_EQ(itemText(inspector.find("websiteFolderName", web)), QStringLiteral("website"));
    EXPECT_FALSE(inspector.find("websiteCallout", web)->isVisible());
    EXPECT_EQ(web->property("dot").toMap().value(QStringLiteral("role")).toString(), StudioColor::green);
    EXPECT_EQ(distribute(), WizardStepStatus::complete());
    shoot(inspector, QStringLiteral("inspector-website-found"));

    // A release was published from it, then the output folder moved away (with the project's grandparent, say): the
    // card says the folder is not found, never that website publishing was not set up.
    orbit = inspector.stored(orbit.id);
    ReleaseManifest published = LoadedShell::recordedRelease(QStringLiteral("1.0.0"), QStringLiteral("8"));
    WebsitePublication live;
    live.state = WebsitePublicationState::live;
    live.feedURL = QUrl(QStringLiteral("https://orbit.example.org/downloads/appcast.xml"));
    live.downloadURL = QUrl(QStringLiteral("https://orbit.example.org/downloads/Orbit.dmg"));
    published.websitePublication = live;
    orbit.setReleases({published});
    ASSERT_TRUE(QDir().rename(inspector.shell.home.filePath(QStringLiteral("Releases")),
        inspector.shell.home.filePath(QStringLiteral("Releases moved"))));
    inspector.controller()->profileStore()->setSelectedProfile(orbit);
    QQuickItem *callout = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (callout = inspector.find("websiteCallout", web)) && callout->isVisible(); }));
    EXPECT_EQ(itemText(inspector.find("websiteCalloutTitle", web)), QStringLiteral("Website folder not found."));
    EXPECT_EQ(itemText(inspector.find("websiteCalloutMessage", web)),
        QStringLiteral("The website folder of the app's earlier releases is no longer in its output folder. Choose it, "
                       "or create a new one."));
    // Its header says the same: the warning's dot, and closed, "Folder not found".
    EXPECT_EQ(web->property("dot").toMap().value(QStringLiteral("role")).toString(), StudioColor::orange);
    EXPECT_EQ(web->property("summary").toString(), QStringLiteral("Folder not found"));
    shoot(inspector, QStringLiteral("inspector-website-folder-not-found"));
    // What to do next reads at 4.5:1 on the orange callout, measured on the drawn window.
    QQuickItem *message = inspector.find("websiteCalloutMessage", web);
    EXPECT_GE(DrawnContrast::ofItem(inspector.window(), message), 4.5) << itemText(message).toStdString();
}

// The website folder moved away while the app's last release did not reach it: the closed card says the folder is not
// found, with the warning's dot, and its summary's tool tip says where it was and what to do. The header opens the
// card wherever it is clicked (its icon, title, summary, the space between, its dot, its chevron) and from the
// keyboard; opened, the card offers to choose the folder again. Moved back, the card is as it was.
TEST_P(InspectorWalkThrough, AWebsiteFolderMovedAwayIsSaidNotFoundAndItsHeaderOpensTheCard)
{
    PublishedOrbit published;
    QString site;
    InspectorColumn inspector(true, [&](LoadedShell &loading, const GitSandbox &git) {
        published.prepare(loading, git);
        site = loading.home.filePath(QStringLiteral("Sites/orbit-site"));
        loading.orbit.setReleases({});
        loading.orbit.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.0.6"), QStringLiteral("7")};
    });
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    inspector.toggleCard("appSourceCard");
    QQuickItem *web = inspector.find("webCard");
    ASSERT_TRUE(waitUntil([&] { return cardSummary(web) == QStringLiteral("orbit-site · v1.0.6 not published"); }))
        << cardSummary(web).toStdString();

    // Until then the command bar says the release is not on the website.
    QObject *bar = inspector.shell.commandBarModel();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("statusKind").toString(), QStringLiteral("notOnWebsite"));

    ASSERT_TRUE(QDir().rename(site, site + QStringLiteral(" (moved)")));
    ASSERT_TRUE(waitUntil([&] { return cardSummary(web) == QLatin1String("Folder not found"); }))
        << cardSummary(web).toStdString();
    EXPECT_EQ(web->property("dot").toMap().value(QStringLiteral("role")).toString(), StudioColor::orange);
    // Shipping again can't publish it without the folder: the command bar's line and tool tip and the sidebar's dot
    // say the folder is not found first.
    const QString gone
        = QStringLiteral("Nothing exists at %1. Choose its folder in Distribution, or create a new one.").arg(site);
    EXPECT_TRUE(waitUntil([&] { return bar->property("statusHelp").toString() == gone; }))
        << bar->property("statusHelp").toString().toStdString();
    EXPECT_TRUE(bar->property("statusText").toString().startsWith(QStringLiteral("Publishing Blocked: Orbit v")))
        << bar->property("statusText").toString().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        QQuickItem *row = inspector.shell.sidebarRow(QStringLiteral("Orbit"));
        return row && row->property("readiness").value<ProfileReadiness>().help == gone;
    }));
    shoot(inspector, QStringLiteral("inspector-website-moved-away"));
    {
        QQuickItem *summary = web->findChild<QQuickItem *>(QStringLiteral("sectionSummary"));
        QQuickItem *header = inspector.find("sectionHeader", web);
        ASSERT_TRUE(summary && header);
        QQmlExpression tipShown(qmlContext(header), header, QStringLiteral("ToolTip.visible"));
        QQmlExpression tipText(qmlContext(header), header, QStringLiteral("ToolTip.text"));
        QQmlExpression tipItem(qmlContext(header), header, QStringLiteral("ToolTip.toolTip"));
        // The window ends just under the card, as the column's last card may: the tip has no room below it.
        const int roomBelow = 40;
        inspector.window()->resize(
            inspector.window()->width(), int(LoadedShell::sceneRect(header).bottom()) + roomBelow);
        ASSERT_TRUE(waitUntil([&] { return LoadedShell::sceneRect(header).bottom() <= inspector.window()->height(); }));
        QTest::mouseMove(inspector.window(), LoadedShell::centre(summary));
        EXPECT_TRUE(waitUntil([&] { return tipShown.evaluate().toBool(); }));
        EXPECT_EQ(tipText.evaluate().toString(),
            QStringLiteral("Website folder not found. Nothing exists at ~/Sites/orbit-site. Choose the website "
                           "repository's folder, or create a new one."));
        // Over the header then, never on it: a click on its row while the tip shows opens the card.
        auto *tip = tipItem.evaluate().value<QObject *>();
        QQuickItem *tipBox = tip ? tip->property("background").value<QQuickItem *>() : nullptr;
        ASSERT_TRUE(tipBox && tipBox->isVisible());
        const QRectF tipArea = LoadedShell::sceneRect(tipBox);
        EXPECT_FALSE(tipArea.intersects(LoadedShell::sceneRect(header)))
            << tipArea.top() << " " << LoadedShell::sceneRect(header).top();
        QTest::mouseClick(inspector.window(), Qt::LeftButton, Qt::NoModifier, shownTextRect(header).center().toPoint());
        EXPECT_TRUE(waitUntil([&] { return web->property("isExpanded").toBool(); }));
        inspector.toggleCard("webCard");
        EXPECT_TRUE(waitUntil([&] { return !web->property("isExpanded").toBool(); }));
        QTest::mouseMove(inspector.window(), QPoint(inspector.window()->width() / 4, inspector.window()->height() / 2));
        inspector.window()->resize(1280, 1500);
    }

    // Each part of the header opens the closed card and closes the open one.
    QQuickItem *header = inspector.find("sectionHeader", web);
    ASSERT_NE(header, nullptr);
    const auto part = [&](const std::function<bool(QQuickItem *)> &matches) {
        QQuickItem *found
            = findVisualItem(header, [&](QQuickItem *item) { return item->isVisible() && matches(item); });
        return found ? LoadedShell::sceneRect(found).center() : QPointF();
    };
    const struct
    {
        const char *name;
        QPointF at;
    } places[] = {
        {"icon", part([](QQuickItem *item) { return item->objectName().isEmpty() && item->width() == 26; })},
        {"title", shownTextRect(header).center()},
        {"summary", part([](QQuickItem *item) { return item->objectName() == QLatin1String("sectionSummary"); })},
        {"the space before the dot", (part([](QQuickItem *item) {
             return item->objectName() == QLatin1String("sectionSummary");
         }) + part([](QQuickItem *item) {
             return item->objectName() == QLatin1String("statusDot");
         })) / 2},
        {"dot", part([](QQuickItem *item) { return item->objectName() == QLatin1String("statusDot"); })},
        {"chevron",
            part([](QQuickItem *item) { return item->property("name").toString() == QLatin1String("chevron.right"); })},
        {"bottom edge", LoadedShell::sceneRect(header).center() + QPointF(0, header->height() / 2 - 2)},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_FALSE(place.at.isNull());
        ASSERT_FALSE(web->property("isExpanded").toBool());
        LoadedShell::layOutPending(inspector.window());
        QTest::mouseClick(inspector.window(), Qt::LeftButton, Qt::NoModifier, place.at.toPoint());
        EXPECT_TRUE(waitUntil([&] { return web->property("isExpanded").toBool(); }));
        inspector.toggleCard("webCard");
        EXPECT_TRUE(waitUntil([&] { return !web->property("isExpanded").toBool(); }));
    }

    // From the keyboard: the header takes the focus and opens and closes the card.
    header->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(header->hasActiveFocus());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        inspector.shell.press(key);
        EXPECT_TRUE(waitUntil([&] { return web->property("isExpanded").toBool(); }));
        inspector.shell.press(key);
        EXPECT_TRUE(waitUntil([&] { return !web->property("isExpanded").toBool(); }));
    }

    // Opened, the card says the folder is not found and offers to choose it.
    inspector.toggleCard("webCard");
    QQuickItem *title = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (title = inspector.find("websiteCalloutTitle", web)) && title->isVisible(); }));
    EXPECT_EQ(itemText(title), QStringLiteral("Website folder not found."));
    EXPECT_EQ(itemText(inspector.find("websiteCalloutMessage", web)),
        QStringLiteral("Nothing exists at ~/Sites/orbit-site. Choose the website repository's folder, or create a new "
                       "one."));
    EXPECT_TRUE(inspector.find("chooseWebsiteFolderButton", web)->isVisible());
    shoot(inspector, QStringLiteral("inspector-website-moved-away-open"));

    ASSERT_TRUE(QDir().rename(site + QStringLiteral(" (moved)"), site));
    inspector.toggleCard("webCard");
    EXPECT_TRUE(waitUntil([&] { return cardSummary(web) == QStringLiteral("orbit-site · v1.0.6 not published"); }))
        << cardSummary(web).toStdString();
    EXPECT_TRUE(waitUntil([&] { return bar->property("statusKind").toString() == QLatin1String("notOnWebsite"); }));
}

// The stepper over the canvas reads each step's status again whenever the studio changes, not only when the step
// does: setting the app up from the column turns Signing, Updates and Distribute complete while Build stays on
// screen, and after a release has gone live every mark still tells what the studio says.
TEST(InspectorStepperMarks, TurnCompleteAsTheColumnSetsTheAppUpAndAfterALiveRelease)
{
    LoopbackHttpServer server;
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), {404, {}, {}, false});
    ProjectProfile demo;
    InspectorColumn inspector(false, [&](LoadedShell &loading, const GitSandbox &) {
        demo = loading.xcodeGenApp(QStringLiteral("Demo"), QStringLiteral("com.example.demo"));
        demo.notarization.enabled = true;
        demo.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
        loading.moreApps.append(demo);
        // The keychain holds the app's saved notary credentials; Apple can't be reached when the window checks
        // them at start.
        writeFile(loading.tools.stateDirectory() + QStringLiteral("/notarytool/profiles.json"),
            R"({"JM_DBOFBHGY": {"appleID": "dev@orbitlabs.example", "teamID": "ORBIT12345"}})");
        loading.tools.setFailure(QStringLiteral("notarytool"), QStringLiteral("connection"));
    });
    ASSERT_NE(inspector.shell.root, nullptr);
    inspector.settle();
    StudioViewModel *studio = inspector.studio();
    StudioRouter *router = inspector.controller()->router();
    ASSERT_EQ(router->currentStep(), StudioStep::xcodeScheme);

    const auto node = [&](const QString &label) -> QQuickItem * {
        QQuickItem *button = inspector.shell.visibleItem(QStringLiteral("stepNode-") + label);
        return button ? button->parentItem() : nullptr;
    };
    // What a node shows: its status, and whether its mark is the green check.
    const auto shown = [&](const QString &label) {
        QQuickItem *shownNode = node(label);
        return shownNode ? shownNode->property("status").value<WizardStepStatus>() : WizardStepStatus();
    };
    const auto checked = [&](const QString &label) {
        QQuickItem *shownNode = node(label);
        return shownNode
            && shownNode->property("mark").toMap().value(QStringLiteral("symbol")) == QLatin1String("checkmark");
    };
    ASSERT_TRUE(waitUntil([&] { return node(QStringLiteral("Signing")) != nullptr; }));
    EXPECT_TRUE(shown(QStringLiteral("Signing")).isWarning());
    EXPECT_EQ(shown(QStringLiteral("Updates")), WizardStepStatus::incomplete());
    EXPECT_EQ(shown(QStringLiteral("Distribute")), WizardStepStatus::incomplete());

    // The saved credentials verified again from the column, Apple reachable now: Signing is ready.
    QQuickItem *security = inspector.find("securityCard");
    inspector.toggleCard("securityCard");
    QQuickItem *verify = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (verify = inspector.find("notaryPrimaryButton", security)) && verify->isVisible() && verify->isEnabled();
    }));
    EXPECT_EQ(itemText(verify), QStringLiteral("Retry Verification"));
    EXPECT_TRUE(shown(QStringLiteral("Signing")).isWarning());
    inspector.shell.tools.setFailure(QStringLiteral("notarytool"), QString());
    inspector.click(verify);
    EXPECT_TRUE(waitUntil([&] { return checked(QStringLiteral("Signing")); }));
    EXPECT_EQ(shown(QStringLiteral("Signing")), WizardStepStatus::complete());
    inspector.toggleCard("securityCard");

    // The update key and the updater helper set up from the column: Updates is ready.
    QQuickItem *sparkleCard = inspector.find("sparkleCard");
    inspector.toggleCard("sparkleCard");
    QQuickItem *setUp = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (setUp = inspector.find("sparkleSetUpButton", sparkleCard)) && setUp->isVisible(); }));
    inspector.click(setUp);
    EXPECT_TRUE(waitUntil([&] { return checked(QStringLiteral("Updates")); }));
    inspector.toggleCard("sparkleCard");

    // A website repository chosen in the column's panel, whose CNAME names its site: Distribute is ready.
    const QString site = inspector.shell.home.filePath(QStringLiteral("Sites/demo"));
    QDir().mkpath(site);
    inspector.git.git(
        site, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeFile(site + QStringLiteral("/CNAME"), "demo.example.org\n");
    QQuickItem *web = inspector.find("webCard");
    inspector.toggleCard("webCard");
    QQuickItem *choose = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (choose = inspector.find("chooseWebsiteFolderButton", web)) && choose->isVisible(); }));
    inspector.click(choose);
    QObject *panel = inspector.shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(panel, nullptr);
    LoadedShell::chooseFolder(panel, site);
    EXPECT_TRUE(waitUntil([&] { return checked(QStringLiteral("Distribute")); }));
    EXPECT_EQ(router->currentStep(), StudioStep::xcodeScheme);

    // A release of the app goes live, and the user returns to the studio.
    const ProjectProfile publishing
        = publishingThrough(inspector.stored(demo.id), site, server, *inspector.shell.engines);
    inspector.controller()->profileStore()->setSelectedProfile(publishing);
    PipelineManager *pipeline = inspector.shell.app->pipelineManager();
    pipeline->start(*publishing.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Demo"),
        QStringLiteral("1.4.0"), 42, QStringLiteral("- Faster demos"), publishing);
    ASSERT_TRUE(waitUntil([&] { return pipeline->completedManifest().has_value(); }))
        << pipeline->errorMessageText().toStdString();
    servePublishedRelease(
        server, *pipeline->completedManifest(), inspector.shell.home.filePath(QStringLiteral("feed.xml")));
    QQuickItem *check = inspector.shell.waitForItem(QStringLiteral("checkPublicationButton"));
    ASSERT_NE(check, nullptr);
    inspector.click(check);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *headline = inspector.shell.visibleItem(QStringLiteral("summaryHeadline"));
        return headline && headline->property("text").toString() == QLatin1String("Website Live");
    }));
    // An app that is set up opens in the all-in-one overview; the column's button brings the guided steps back.
    inspector.click(inspector.shell.waitForItem(QStringLiteral("returnToStudioButton")));
    QQuickItem *guided = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (guided = inspector.find("showGuidedStepsButton")) && guided->isVisible(); }));
    inspector.click(guided);
    ASSERT_TRUE(waitUntil([&] { return node(QStringLiteral("Build")) != nullptr; }));
    const ProjectProfile released = inspector.stored(demo.id);
    for (const QVariant &entry : StudioStepperRules::nodes()) {
        const QVariantMap step = entry.toMap();
        const QString label = step.value(QStringLiteral("label")).toString();
        EXPECT_EQ(shown(label), studio->stepStatus(StudioStep(step.value(QStringLiteral("step")).toInt()), released))
            << label.toStdString();
    }
    for (const QString &label : {QStringLiteral("Signing"), QStringLiteral("Updates"), QStringLiteral("Distribute")})
        EXPECT_EQ(shown(label), WizardStepStatus::complete()) << label.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, InspectorWalkThrough, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
