#pragma once

// Stand-ins shared by the shell's tests: a notification centre that records what it is asked and answers as
// told (optionally holding its answers until a test opens the gate), and application windows whose activity
// the test sets.

#include "ApplicationWindows.h"
#include "NotificationCenter.h"
#include "WaitUntil.h"
#include "foundation/ManualClock.h"
#include "foundation/VellportError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class RecordingNotificationCenter : public NotificationCenter
{
public:
    // Answers of the service.
    std::optional<bool> authorizationAnswer = true; // nothing: the request fails
    AuthorizationStatus status = AuthorizationStatus::authorized;
    bool refusesRequests = false;
    // When set, every call waits until the test advances this clock by a second.
    std::shared_ptr<ManualClock> gate;

    int authorizationRequests = 0;
    int statusQueries = 0;
    QList<Request> delivered;

    QCoro::Task<bool> requestAuthorization() override
    {
        ++authorizationRequests;
        co_await passGate();
        if (!authorizationAnswer)
            throw makeVellportError(QStringLiteral("The service did not answer."));
        co_return *authorizationAnswer;
    }

    QCoro::Task<AuthorizationStatus> authorizationStatus() override
    {
        ++statusQueries;
        co_await passGate();
        co_return status;
    }

    QCoro::Task<void> add(Request request) override
    {
        co_await passGate();
        if (refusesRequests)
            throw makeVellportError(QStringLiteral("Refused."));
        delivered.append(request);
    }

    void click(const QVariantMap &userInfo) { Q_EMIT notificationClicked(userInfo); }

private:
    QCoro::Task<void> passGate()
    {
        if (!gate)
            co_return;
        std::shared_ptr<ManualClock> clock = gate;
        auto wait = clock->sleep(std::chrono::seconds(1));
        co_await wait;
    }
};

class RecordingWindows : public ApplicationWindows
{
public:
    bool active = false;
    int mainWindowActivations = 0;
    int activations = 0;
    QWindow *window = nullptr;
    bool windowShowsSheet = false;

    bool isActive() const override { return active; }
    void activateAndShowMainWindow() override { ++mainWindowActivations; }
    void activate() override { ++activations; }
    QWindow *alertWindow() const override { return window; }
    bool showsSheet(QWindow *) const override { return windowShowsSheet; }
};
