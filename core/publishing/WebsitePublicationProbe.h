#pragma once

// The process-wide gate for publication checks: at most three run at once, for automatic follow-ups and
// manual re-checks together. Used on the main thread, so one caller at a time changes the count.

#include "PublicationAnswer.h"
#include "foundation/Cancellation.h"
#include "foundation/Clock.h"
#include "profiles/ReleaseManifest.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class WebsitePublicationProbe
{
public:
    // Decides whether one release is live, and names a proxy it could not reach; never fails. Once the token is
    // cancelled it gives up whatever it waits for and answers false.
    using Checker = std::function<QCoro::Task<PublicationAnswer>(ReleaseManifest, CancellationToken)>;

    explicit WebsitePublicationProbe(Checker checker, std::shared_ptr<Clock> clock = nullptr, int limit = 3);

    // The probe of the process, with the network check over the shared session.
    static WebsitePublicationProbe &shared();

    int limit() const { return m_limit; }
    int active() const { return m_active; }

    // Waits in 0.1-second steps for a free slot, then runs the checker. Answers false without checking
    // when cancelled before the checker starts; a cancellation while it checks ends its requests and answers
    // false.
    QCoro::Task<PublicationAnswer> check(ReleaseManifest manifest, CancellationToken cancel = {});

private:
    Checker m_checker;
    std::shared_ptr<Clock> m_clock;
    int m_limit;
    int m_active = 0;
};
