/*
 * Lets a check through while fewer than m_limit are running, and turns a cancellation or a thrown
 * error into the answer false. Calls share m_active without a lock, which holds only while they
 * stay on one thread.
 */
#include "WebsitePublicationProbe.h"

#include "PublicationLiveCheck.h"
#include "foundation/SharedNetworkSession.h"
#include "foundation/VellportError.h"

WebsitePublicationProbe::WebsitePublicationProbe(Checker checker, std::shared_ptr<Clock> clock, int limit)
    : m_checker(std::move(checker))
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_limit(limit)
{
}

WebsitePublicationProbe &WebsitePublicationProbe::shared()
{
    static WebsitePublicationProbe probe(
        [](ReleaseManifest manifest, CancellationToken cancel) -> QCoro::Task<PublicationAnswer> {
            // The deployer's check, over the session it uses. Named locals: g++ 12 destroys temporaries inside a
            // co_await expression twice.
            const PublicationLiveCheck check(sharedNetworkSession());
            auto live = check.check(std::move(manifest), std::move(cancel));
            co_return co_await live;
        });
    return probe;
}

QCoro::Task<PublicationAnswer> WebsitePublicationProbe::check(ReleaseManifest manifest, CancellationToken cancel)
{
    // Tested again after every pause, as another waiter may have taken the slot; waiters have no
    // fixed order.
    while (m_active >= m_limit) {
        try {
            auto pause = m_clock->sleep(std::chrono::milliseconds(100), cancel);
            co_await pause;
        } catch (const CancellationError &) {
            co_return false;
        }
    }
    if (cancel.isCancelled())
        co_return false;
    // Nothing suspends between the test above and this line, so two waiters can't take the same
    // slot.
    ++m_active;
    PublicationAnswer answer;
    try {
        auto checking = m_checker(std::move(manifest), cancel);
        answer = co_await checking;
        // A check given up half-way says nothing about the release.
        if (cancel.isCancelled())
            answer = false;
    } catch (...) {
        answer = false;
    }
    // Reached after a throw too, or a failed check would keep its slot for good.
    --m_active;
    co_return answer;
}
