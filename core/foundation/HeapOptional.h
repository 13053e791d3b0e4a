#pragma once

// An optional value held on the heap: one pointer wide where std::optional would hold the whole value inline. For a
// field that nearly every record lacks, in records kept by the thousand (a release record's partly pushed
// addresses), so the records hold no room for it. Reads and writes as std::optional does; copies copy the value.

#include <memory>
#include <optional>
#include <utility>

template<typename T> class HeapOptional
{
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) { }
    HeapOptional(T value)
        : m_value(std::make_unique<T>(std::move(value)))
    {
    }
    HeapOptional(std::optional<T> value)
    {
        if (value)
            m_value = std::make_unique<T>(std::move(*value));
    }
    HeapOptional(const HeapOptional &other)
        : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr)
    {
    }
    HeapOptional(HeapOptional &&) noexcept = default;
    HeapOptional &operator=(const HeapOptional &other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeapOptional &operator=(HeapOptional &&) noexcept = default;

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_value; }
    T &operator*() { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    T *operator->() { return m_value.get(); }
    T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    void reset() { m_value.reset(); }
    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }
    operator std::optional<T>() const { return toOptional(); }

    friend bool operator==(const HeapOptional &a, const HeapOptional &b)
    {
        return a.m_value ? (b.m_value && *a.m_value == *b.m_value) : !b.m_value;
    }
    friend bool operator==(const HeapOptional &a, const std::optional<T> &b)
    {
        return a.m_value ? (b && *a.m_value == *b) : !b;
    }
    friend bool operator==(const HeapOptional &a, const T &b) { return a.m_value && *a.m_value == b; }
    friend bool operator==(const HeapOptional &a, std::nullopt_t) { return !a.m_value; }

private:
    std::unique_ptr<T> m_value;
};
