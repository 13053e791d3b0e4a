#pragma once

// Small key-value preferences store. Values not stored fall back to registered defaults.
// Implementations are safe to use from any thread.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const { return storedValue(key).isValid(); }
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void removeValue(const QString &key) = 0;

    // Registered defaults are never stored; they only answer for absent keys.
    void registerDefaults(const QVariantMap &defaults);

    bool boolValue(const QString &key, bool fallback = false) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    QStringList stringListValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    QByteArray dataValue(const QString &key) const;

protected:
    virtual QVariant storedValue(const QString &key) const = 0;

private:
    mutable QMutex m_registeredLock;
    QVariantMap m_registered;
};

// Values kept in memory only; the test form.
class InMemoryUserDefaults : public UserDefaults
{
public:
    void setValue(const QString &key, const QVariant &value) override;
    void removeValue(const QString &key) override;
    QStringList keys() const;

protected:
    QVariant storedValue(const QString &key) const override;

private:
    mutable QMutex m_lock;
    QVariantMap m_values;
};
