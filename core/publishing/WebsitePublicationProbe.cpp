#include "WebsitePublicationProbe.h"

#include "WebDeployer.h"
#include "foundation/VellportError.h"

WebsitePublicationProbe::WebsitePublicationProbe(Checker checker, std::shared_ptr<Clock> clock, int limit)
    : m_checker(std::move(checker))
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_limit(limit)
{
}

WebsitePublicationProbe &WebsitePublicationProbe::shared()
{
    static WebsitePublicationProbe probe([](ReleaseManifest manifest, CancellationToken cancel) -> QCoro::Task<bool> {
        // Named locals: g++ 12 destroys temporaries inside a co_await expression twice.
        const WebDeployer deployer;
        auto live = deployer.isPublicationLive(std::move(manifest), std::move(cancel));
        co_return co_await live;
    });
    return probe;
}

QCoro::Task<bool> WebsitePublicationProbe::check(ReleaseManifest manifest, CancellationToken cancel)
{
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
    ++m_active;
    bool live = false;
    try {
        auto checking = m_checker(std::move(manifest), cancel);
        live = co_await checking;
        // A check given up half-way says nothing about the release.
        live = live && !cancel.isCancelled();
    } catch (...) {
        live = false;
    }
    --m_active;
    co_return live;
}
