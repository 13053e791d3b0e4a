#pragma once

// A queue that runs its work items one after another, in order, off the caller's thread; a synchronous
// submission waits for everything queued before it. Injectable so tests decide when queued work runs.

#include <QString>
#include <QThreadPool>
#include <functional>

class SerialQueue
{
public:
    virtual ~SerialQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    // Runs the work after everything queued before it and returns when it is done. Never call it from the
    // queue's own work.
    virtual void sync(std::function<void()> work) = 0;
};

// The real queue: one pooled worker thread, labelled for debuggers.
class WorkerSerialQueue : public SerialQueue
{
public:
    explicit WorkerSerialQueue(const QString &label);
    ~WorkerSerialQueue() override;

    void async(std::function<void()> work) override;
    void sync(std::function<void()> work) override;

private:
    QThreadPool m_pool;
};
