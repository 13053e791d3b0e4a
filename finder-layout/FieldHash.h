#pragma once

// Hashes a settings value field by field, in order, so that values that compare equal hash alike; an absent
// field hashes apart from every present one.

#include <QHashFunctions>
#include <optional>

class FieldHash
{
public:
    explicit FieldHash(size_t seed)
        : m_hash(seed)
    {
    }

    template<typename T>
    FieldHash &add(const T &value)
    {
        m_hash ^= qHash(value, 0) + 0x9e3779b9u + (m_hash << 6) + (m_hash >> 2);
        return *this;
    }

    template<typename T>
    FieldHash &add(const std::optional<T> &value)
    {
        add(value.has_value());
        if (value)
            add(*value);
        return *this;
    }

    size_t result() const { return m_hash; }

private:
    size_t m_hash;
};
