#include "SerialQueue.h"

#include <QSemaphore>

WorkerSerialQueue::WorkerSerialQueue(const QString &label)
{
    m_pool.setObjectName(label);
    // One thread keeps the order; the pool lets it go when idle so an unused queue costs no thread.
    m_pool.setMaxThreadCount(1);
}

WorkerSerialQueue::~WorkerSerialQueue()
{
    m_pool.waitForDone();
}

void WorkerSerialQueue::async(std::function<void()> work)
{
    m_pool.start(std::move(work));
}

void WorkerSerialQueue::sync(std::function<void()> work)
{
    QSemaphore done;
    m_pool.start([&work, &done] {
        work();
        done.release();
    });
    done.acquire();
}
