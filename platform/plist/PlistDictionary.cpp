/*
 * Keeps values under string keys in the order the keys were first inserted. A key and its value
 * sit at the same position in m_keys and m_values, and m_index maps the key to that position, so
 * lookups through indexOf() need no scan. insert(), remove() and clear() must change the three
 * containers together, as a mismatch would make a lookup return the wrong value.
 */
#include "PlistDictionary.h"

#include "PlistValue.h"

PlistDictionary::PlistDictionary() = default;
PlistDictionary::PlistDictionary(const PlistDictionary &other) = default;
PlistDictionary::PlistDictionary(PlistDictionary &&other) noexcept = default;
PlistDictionary &PlistDictionary::operator=(const PlistDictionary &other) = default;
PlistDictionary &PlistDictionary::operator=(PlistDictionary &&other) noexcept = default;
PlistDictionary::~PlistDictionary() = default;

qsizetype PlistDictionary::indexOf(const QString &key) const
{
    return m_index.value(key, -1);
}

QStringList PlistDictionary::keys() const
{
    return QStringList(m_keys.begin(), m_keys.end());
}

const PlistValue &PlistDictionary::valueAt(qsizetype index) const
{
    return m_values[size_t(index)];
}

PlistValue &PlistDictionary::valueAt(qsizetype index)
{
    return m_values[size_t(index)];
}

const PlistValue *PlistDictionary::find(const QString &key) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? nullptr : &m_values[size_t(index)];
}

PlistValue *PlistDictionary::find(const QString &key)
{
    const qsizetype index = indexOf(key);
    return index < 0 ? nullptr : &m_values[size_t(index)];
}

PlistValue PlistDictionary::value(const QString &key) const
{
    const PlistValue *found = find(key);
    return found ? *found : PlistValue();
}

// A later remove() shifts the elements, so the returned reference should not be kept across one.
PlistValue &PlistDictionary::insert(const QString &key, PlistValue value)
{
    const qsizetype index = indexOf(key);
    if (index >= 0) {
        m_values[size_t(index)] = std::move(value);
        return m_values[size_t(index)];
    }
    m_index.insert(key, size());
    m_keys.push_back(key);
    m_values.push_back(std::move(value));
    return m_values.back();
}

bool PlistDictionary::remove(const QString &key)
{
    const qsizetype index = indexOf(key);
    if (index < 0)
        return false;
    m_keys.erase(m_keys.begin() + index);
    m_values.erase(m_values.begin() + index);
    m_index.remove(key);
    // Entries behind the removed one have moved down by one. Removing a from a, b, c must change b
    // from 1 to 0 and c from 2 to 1.
    for (size_t i = size_t(index); i < m_keys.size(); ++i)
        m_index[m_keys[i]] = qsizetype(i);
    return true;
}

void PlistDictionary::clear()
{
    m_keys.clear();
    m_values.clear();
    m_index.clear();
}

bool PlistDictionary::operator==(const PlistDictionary &other) const
{
    if (size() != other.size())
        return false;
    // Order is ignored. Keys are unique and the sizes match, so finding each of our keys on the
    // other side is enough.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const PlistValue *theirs = other.find(m_keys[i]);
        if (!theirs || !(*theirs == m_values[i]))
            return false;
    }
    return true;
}
