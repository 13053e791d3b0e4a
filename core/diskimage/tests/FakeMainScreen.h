#pragma once

// A main screen whose visible frame the test sets (none: a machine without a screen), counting the reads.

#include "diskimage/MainScreen.h"

#include <QSizeF>
#include <atomic>
#include <memory>
#include <mutex>

class FakeMainScreen final : public MainScreen
{
public:
    explicit FakeMainScreen(std::optional<QSizeF> size) { setSize(size); }

    static std::shared_ptr<FakeMainScreen> of(std::optional<QSizeF> size)
    {
        return std::make_shared<FakeMainScreen>(size);
    }

    void setSize(std::optional<QSizeF> size)
    {
        const std::lock_guard lock(m_mutex);
        m_frame = size ? std::optional<QRectF>(QRectF(QPointF(0, 25), *size)) : std::nullopt;
    }

    std::optional<QRectF> visibleFrame() const override
    {
        ++reads;
        const std::lock_guard lock(m_mutex);
        return m_frame;
    }

    mutable std::atomic<int> reads {0};

private:
    mutable std::mutex m_mutex;
    std::optional<QRectF> m_frame;
};
