#pragma once

// A property-list dictionary that keeps its keys in insertion order, so writing the same settings always gives
// the same bytes. Setting an existing key replaces its value in place.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class PlistValue;

class PlistDictionary
{
public:
    PlistDictionary();
    PlistDictionary(const PlistDictionary &other);
    PlistDictionary(PlistDictionary &&other) noexcept;
    PlistDictionary &operator=(const PlistDictionary &other);
    PlistDictionary &operator=(PlistDictionary &&other) noexcept;
    ~PlistDictionary();

    qsizetype size() const { return qsizetype(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    // -1 when the key is absent.
    qsizetype indexOf(const QString &key) const;
    QStringList keys() const;

    const QString &keyAt(qsizetype index) const { return m_keys[size_t(index)]; }
    const PlistValue &valueAt(qsizetype index) const;
    PlistValue &valueAt(qsizetype index);

    // Null when the key is absent.
    const PlistValue *find(const QString &key) const;
    PlistValue *find(const QString &key);
    // The value for `key`, or an invalid value when absent.
    PlistValue value(const QString &key) const;

    // Replaces the value of an existing key where it stands, or appends the key.
    PlistValue &insert(const QString &key, PlistValue value);
    bool remove(const QString &key);
    void clear();

    // Same keys with equal values; the order of the keys does not matter.
    bool operator==(const PlistDictionary &other) const;

private:
    std::vector<QString> m_keys;
    std::vector<PlistValue> m_values;
    // Key to position, so large dictionaries read in linear time.
    QHash<QString, qsizetype> m_index;
};
