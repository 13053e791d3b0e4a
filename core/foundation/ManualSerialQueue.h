#pragma once

// A serial queue whose queued work waits until a test runs it; a synchronous submission first runs everything
// queued, as the real queue would have by then.

#include "SerialQueue.h"

#include <deque>
#include <functional>

class ManualSerialQueue : public SerialQueue
{
public:
    void async(std::function<void()> work) override { m_queued.push_back(std::move(work)); }
    void sync(std::function<void()> work) override
    {
        runAll();
        work();
    }
    void runAll()
    {
        while (!m_queued.empty()) {
            auto work = std::move(m_queued.front());
            m_queued.pop_front();
            work();
        }
    }
    std::size_t queuedCount() const { return m_queued.size(); }

private:
    std::deque<std::function<void()>> m_queued;
};
