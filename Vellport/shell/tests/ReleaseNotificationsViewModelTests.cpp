#include "AwaitTask.h"
#include "QtPrinters.h"
#include "ReleaseNotificationsViewModel.h"
#include "ShellTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Written in lower case with braces, while the tests expect upper case without them in identifiers
// and user info, so they also check that conversion.
const QUuid kProfile = QUuid::fromString(QStringLiteral("{6f1c2d3e-4b5a-4c6d-8e7f-90a1b2c3d4e5}"));

// Two calls with the same arguments give events with the same identifier, which the tests of
// repeated events rely on.
ReleaseNotificationEvent makeEvent(const QString &releaseID = QStringLiteral("1.4.2-42-780000000"),
    ReleaseNotificationEvent::Outcome outcome = ReleaseNotificationEvent::Outcome::live)
{
    return ReleaseNotificationEvent {kProfile, releaseID, QStringLiteral("Notes"), QStringLiteral("1.4.2"), outcome};
}

// The model is declared last and so destroyed first, while the centre, the windows and the address
// list it reaches by pointer still exist. The address callback captures `this`, so a fixture has
// to stay where it was built.
struct NotificationsFixture
{
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<RecordingNotificationCenter> center = std::make_shared<RecordingNotificationCenter>();
    AppNotificationCenter notifications;
    RecordingWindows windows;
    QList<QUrl> opened;
    std::unique_ptr<ReleaseNotificationsViewModel> model;

    // Without `withCenter` the model gets no centre, but the fixture's own `center` still exists,
    // so a test can check that nothing reached it.
    explicit NotificationsFixture(bool withCenter = true, bool enabled = true)
    {
        // Stored before the model is built, so the model finds the opt-in already there, whenever
        // it reads it.
        defaults->setValue(ReleaseNotificationsViewModel::enabledKey(), enabled);
        ReleaseNotificationsViewModel::Environment environment;
        environment.defaults = defaults;
        if (withCenter)
            environment.center = center;
        environment.notifications = &notifications;
        environment.windows = &windows;
        environment.openURL = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        model = std::make_unique<ReleaseNotificationsViewModel>(environment);
    }

    // Runs the queued events before returning. With no gate set, the whole path from permission to
    // stored key is finished when this returns, so tests check the results straight after.
    void post(const ReleaseNotificationEvent &event)
    {
        notifications.post(ReleaseNotificationEvent::notificationName(), QVariant::fromValue(event));
        QCoreApplication::sendPostedEvents();
    }
    // Opens the centre's gate once: every waiting call gets its answer.
    void answer()
    {
        // One step releases only the calls waiting now. A call made as a result of that answer
        // waits for the next step, so a full delivery needs two answers.
        center->gate->advance(1);
        QCoreApplication::sendPostedEvents();
    }
    // Reads the stored settings rather than the model, so it shows what would outlast the model.
    QStringList deliveredKeys() const
    {
        return defaults->stringListValue(ReleaseNotificationsViewModel::deliveredKey());
    }
};

} // namespace

TEST(ReleaseNotificationDelivery, TheSameEventTwiceInTheBackgroundGivesOneNotification)
{
    NotificationsFixture fixture;
    fixture.center->gate = std::make_shared<ManualClock>();
    fixture.post(makeEvent());
    fixture.post(makeEvent()); // while the first waits for the permission answer
    // No key is stored yet at this point, so it is the pending entry that holds the second post
    // back.
    EXPECT_EQ(fixture.model->pendingIDs().size(), 1);
    fixture.answer(); // permission
    fixture.answer(); // delivery
    ASSERT_EQ(fixture.center->delivered.size(), 1);
    // One query for two posts: the repeat is dropped before the centre is asked.
    EXPECT_EQ(fixture.center->statusQueries, 1);
    const QString key = makeEvent().identifier();
    EXPECT_EQ(fixture.center->delivered[0].identifier, key);
    EXPECT_EQ(fixture.deliveredKeys(), QStringList {key});
    EXPECT_TRUE(fixture.model->pendingIDs().isEmpty());

    // Later, the delivered list keeps it out.
    fixture.center->gate.reset();
    fixture.post(makeEvent());
    EXPECT_EQ(fixture.center->delivered.size(), 1);
    // Another outcome of the same release is another event.
    fixture.post(makeEvent(QStringLiteral("1.4.2-42-780000000"), ReleaseNotificationEvent::Outcome::failed));
    // The outcome is part of the identifier, so the key stored for the live event does not match
    // this one.
    EXPECT_EQ(fixture.center->delivered.size(), 2);
}

TEST(ReleaseNotificationDelivery, AnEventWhileActiveIsDroppedAndAnnouncedWhenPostedAgainInTheBackground)
{
    NotificationsFixture fixture;
    fixture.windows.active = true;
    fixture.post(makeEvent());
    EXPECT_TRUE(fixture.center->delivered.isEmpty());
    // Being active is checked before permission is asked for. As no key is stored either, the same
    // event can still be announced later.
    EXPECT_EQ(fixture.center->statusQueries, 0);
    EXPECT_TRUE(fixture.deliveredKeys().isEmpty());

    fixture.windows.active = false;
    fixture.post(makeEvent());
    EXPECT_EQ(fixture.center->delivered.size(), 1);
}

TEST(ReleaseNotificationDelivery, NothingWithoutOptInOrWithoutACentre)
{
    NotificationsFixture optedOut(true, false);
    optedOut.post(makeEvent());
    EXPECT_TRUE(optedOut.center->delivered.isEmpty());

    NotificationsFixture noCentre(false, true);
    noCentre.post(makeEvent());
    EXPECT_TRUE(noCentre.center->delivered.isEmpty());
    // An event that could not be shown is not marked as delivered.
    EXPECT_TRUE(noCentre.deliveredKeys().isEmpty());
}

TEST(ReleaseNotificationDelivery, ObjectsThatAreNoEventAreIgnored)
{
    NotificationsFixture fixture;
    // Posted directly, as the fixture's `post` can only wrap a real event: first a plain string,
    // then no object at all.
    fixture.notifications.post(ReleaseNotificationEvent::notificationName(), QStringLiteral("Notes"));
    fixture.notifications.post(ReleaseNotificationEvent::notificationName());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(fixture.center->delivered.isEmpty());
}

// The conditions are read again once the system has answered, and a stop records nothing.
TEST(ReleaseNotificationDelivery, ConditionsAreCheckedAgainAfterThePermissionAnswer)
{
    using Status = NotificationCenter::AuthorizationStatus;
    // Each case changes one condition after the status query was made and before it is answered.
    struct Case
    {
        const char *name;
        std::function<void(NotificationsFixture &)> duringWait;
    };
    const std::vector<Case> cases {
        {"permission withdrawn", [](NotificationsFixture &f) { f.center->status = Status::denied; }},
        {"only provisional", [](NotificationsFixture &f) { f.center->status = Status::provisional; }},
        {"not determined", [](NotificationsFixture &f) { f.center->status = Status::notDetermined; }},
        {"switched off", [](NotificationsFixture &f) { f.model->setEnabled(false); }},
        {"program became active", [](NotificationsFixture &f) { f.windows.active = true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so a changed status or switch does not carry over to the
        // next.
        NotificationsFixture fixture;
        fixture.center->gate = std::make_shared<ManualClock>();
        fixture.post(makeEvent());
        c.duringWait(fixture);
        fixture.answer();
        EXPECT_TRUE(fixture.center->delivered.isEmpty());
        EXPECT_TRUE(fixture.deliveredKeys().isEmpty());
        // After one answer an accepted event would still be waiting for its delivery, with nothing
        // stored yet. The empty pending list is what shows that the model stopped here.
        EXPECT_TRUE(fixture.model->pendingIDs().isEmpty());
    }
}

TEST(ReleaseNotificationDelivery, ARefusedRequestIsNeitherRecordedNorKeptPending)
{
    NotificationsFixture fixture;
    fixture.center->refusesRequests = true;
    fixture.post(makeEvent());
    EXPECT_TRUE(fixture.deliveredKeys().isEmpty());
    EXPECT_TRUE(fixture.model->pendingIDs().isEmpty());
    // The same event gets through now because the refusal left neither a stored key nor a pending
    // entry to block it.
    fixture.center->refusesRequests = false;
    fixture.post(makeEvent());
    EXPECT_EQ(fixture.center->delivered.size(), 1);
}

TEST(ReleaseNotificationDelivery, TheNewest200KeysAreRemembered)
{
    NotificationsFixture fixture;
    QStringList keys;
    // Fills the list to its limit with KEY-0 to KEY-199. The new key would make 201, so the
    // oldest, KEY-0, goes and KEY-1 becomes the first.
    for (int i = 0; i < 200; ++i)
        keys.append(QStringLiteral("KEY-%1").arg(i));
    fixture.defaults->setValue(ReleaseNotificationsViewModel::deliveredKey(), keys);
    fixture.post(makeEvent());
    const QStringList stored = fixture.deliveredKeys();
    ASSERT_EQ(stored.size(), 200);
    EXPECT_EQ(stored.first(), QStringLiteral("KEY-1"));
    EXPECT_EQ(stored.last(), makeEvent().identifier());
}

TEST(ReleaseNotificationContent, TitleBodyAndUserInfoPerOutcome)
{
    using Outcome = ReleaseNotificationEvent::Outcome;
    struct Case
    {
        Outcome outcome;
        QString version;
        QString title;
        QString body;
    };
    // The last case has no version: the " v1.4.2" goes together with its leading space, leaving
    // "Notes encountered" with a single space.
    const QList<Case> cases {
        {Outcome::live, QStringLiteral("1.4.2"), QStringLiteral("Website live"),
            QStringLiteral("Notes v1.4.2 is live. Feed and download verified.")},
        {Outcome::needsAttention, QStringLiteral("1.4.2"), QStringLiteral("Website needs attention"),
            QStringLiteral("Notes v1.4.2 was uploaded, but publication is unconfirmed. Open Vellport to check the "
                           "deployment.")},
        {Outcome::failed, QStringLiteral("1.4.2"), QStringLiteral("Release needs attention"),
            QStringLiteral("Notes v1.4.2 encountered a release problem. Open Vellport to review the result and logs.")},
        {Outcome::failed, QString(), QStringLiteral("Release needs attention"),
            QStringLiteral("Notes encountered a release problem. Open Vellport to review the result and logs.")},
    };
    for (const Case &c : cases) {
        ReleaseNotificationEvent event = makeEvent(QStringLiteral("1.4.2-42-780000000"), c.outcome);
        event.version = c.version;
        const NotificationCenter::Request request = ReleaseNotificationsViewModel::postNotification(event);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.body, c.body);
        // Profile, release ID and outcome joined by hyphens. The version field is not part of it,
        // so the case with an empty version expects the same form.
        EXPECT_EQ(request.identifier,
            QStringLiteral("6F1C2D3E-4B5A-4C6D-8E7F-90A1B2C3D4E5-1.4.2-42-780000000-") + rawValue(c.outcome));
        EXPECT_EQ(request.userInfo.value(QStringLiteral("profileID")).toString(),
            QStringLiteral("6F1C2D3E-4B5A-4C6D-8E7F-90A1B2C3D4E5"));
        EXPECT_EQ(request.userInfo.value(QStringLiteral("releaseID")).toString(), QStringLiteral("1.4.2-42-780000000"));
        EXPECT_TRUE(request.playsDefaultSound);
    }
}

TEST(ReleaseNotificationOptIn, WithoutACentreTheToggleExplainsAndChangesNothing)
{
    NotificationsFixture fixture(false, false);
    fixture.model->setEnabled(true);
    EXPECT_FALSE(fixture.model->isEnabled());
    EXPECT_EQ(fixture.model->permissionMessage(), QStringLiteral("Notifications require the installed Vellport app."));
    // The fixture has already stored false, so this passes because the value is unchanged; a
    // missing key would be accepted too.
    EXPECT_FALSE(fixture.defaults->contains(ReleaseNotificationsViewModel::enabledKey())
        && fixture.defaults->boolValue(ReleaseNotificationsViewModel::enabledKey()));
}

TEST(ReleaseNotificationOptIn, SwitchingOnWaitsForTheAnswerAndIgnoresTogglesMeanwhile)
{
    NotificationsFixture fixture(true, false);
    fixture.center->gate = std::make_shared<ManualClock>();
    fixture.model->setEnabled(true);
    EXPECT_TRUE(fixture.model->isRequestingPermission());
    EXPECT_FALSE(fixture.model->isEnabled());
    fixture.model->setEnabled(false); // in flight: ignored
    fixture.model->setEnabled(true);
    // Had the off and on in between been obeyed, a second request would have been counted.
    EXPECT_EQ(fixture.center->authorizationRequests, 1);
    // A single answer is enough here, as switching on waits for one call, unlike a delivery.
    fixture.answer();
    EXPECT_FALSE(fixture.model->isRequestingPermission());
    EXPECT_TRUE(fixture.model->isEnabled());
    EXPECT_TRUE(fixture.defaults->boolValue(ReleaseNotificationsViewModel::enabledKey()));
    EXPECT_FALSE(fixture.model->permissionMessage().has_value());
}

TEST(ReleaseNotificationOptIn, RefusalAndFailureSayWhyAndSwitchingOffNeedsNoCall)
{
    NotificationsFixture fixture(true, true);
    fixture.model->setEnabled(false);
    EXPECT_FALSE(fixture.model->isEnabled());
    // The fallback is true, so this passes only if false was really stored, not if the key is
    // merely absent.
    EXPECT_FALSE(fixture.defaults->boolValue(ReleaseNotificationsViewModel::enabledKey(), true));
    EXPECT_EQ(fixture.center->authorizationRequests, 0);

    // False is a refusal by the user; the empty value used further down is a request that failed.
    // Each leads to its own message.
    fixture.center->authorizationAnswer = false;
    fixture.model->setEnabled(true);
    EXPECT_FALSE(fixture.model->isEnabled());
    EXPECT_FALSE(fixture.defaults->boolValue(ReleaseNotificationsViewModel::enabledKey(), true));
    EXPECT_EQ(fixture.model->permissionMessage(),
        QStringLiteral("Notifications are off in macOS. Enable them in System Settings."));

    // Asked again each time; a failed request keeps the opt-in as it was.
    fixture.center->authorizationAnswer = std::nullopt;
    fixture.model->setEnabled(true);
    // One request from the refused attempt and one from the failed one; switching off added none.
    EXPECT_EQ(fixture.center->authorizationRequests, 2);
    EXPECT_FALSE(fixture.model->isEnabled());
    EXPECT_EQ(fixture.model->permissionMessage(), QStringLiteral("Could not enable notifications. Try again."));
}

TEST(ReleaseNotificationClick, BringsTheWindowForwardAndAsksToOpenTheRelease)
{
    NotificationsFixture fixture;
    QList<AppNotification> posted;
    fixture.notifications.observe(AppNotificationName::openReleaseNotification, &fixture.notifications,
        [&](const AppNotification &n) { posted.append(n); });

    fixture.center->click({{QStringLiteral("profileID"), QStringLiteral("6F1C2D3E-4B5A-4C6D-8E7F-90A1B2C3D4E5")},
        {QStringLiteral("releaseID"), QStringLiteral("1.4.2-42-780000000")}});
    fixture.center->click({});
    // Values of the wrong type. The number 42 would convert to the text "42", but an empty string
    // is expected below, so the model has to check the type rather than convert.
    fixture.center->click({{QStringLiteral("profileID"), 42}, {QStringLiteral("releaseID"), QStringList()}});
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(posted.size(), 3);
    // Clicks without usable IDs bring the window forward too, and are still posted, with empty
    // strings.
    EXPECT_EQ(fixture.windows.mainWindowActivations, 3);
    // The IDs travel in the user info; the notification's object stays unset.
    EXPECT_FALSE(posted[0].object.isValid());
    EXPECT_EQ(
        posted[0].userInfo.value(QStringLiteral("profileID")), QStringLiteral("6F1C2D3E-4B5A-4C6D-8E7F-90A1B2C3D4E5"));
    EXPECT_EQ(posted[0].userInfo.value(QStringLiteral("releaseID")), QStringLiteral("1.4.2-42-780000000"));
    for (int i : {1, 2}) {
        EXPECT_EQ(posted[i].userInfo.value(QStringLiteral("profileID")), QString());
        EXPECT_EQ(posted[i].userInfo.value(QStringLiteral("releaseID")), QString());
    }
}

// The address goes through the environment's `openURL`, which the fixture records, so no settings
// window opens during the test.
TEST(ReleaseNotificationSettings, OpensTheNotificationSettingsAddress)
{
    NotificationsFixture fixture;
    fixture.model->openNotificationSettings();
    ASSERT_EQ(fixture.opened.size(), 1);
    EXPECT_EQ(fixture.opened[0].toString(),
        QStringLiteral("x-apple.systempreferences:com.apple.Notifications-Settings.extension"));
}
