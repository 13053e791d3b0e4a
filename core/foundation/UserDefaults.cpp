/*
 * Answers reads in two steps, the subclass's stored value first and the registered default second,
 * then converts the result to the type asked for. The typed readers go through value(), so a
 * default serves them just as a stored value does. Registered defaults have a lock of their own,
 * apart from the one a store keeps for its values.
 */
#include "UserDefaults.h"

QVariant UserDefaults::value(const QString &key) const
{
    QVariant stored = storedValue(key);
    if (stored.isValid())
        return stored;
    QMutexLocker locker(&m_registeredLock);
    return m_registered.value(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker locker(&m_registeredLock);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    // Text such as "yes" reads as false here, where toBool() would make it true; the fallback
    // serves absent keys only.
    if (v.typeId() == QMetaType::QString) // QSettings files hand booleans back as text
        return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return v.toBool();
}

QString UserDefaults::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

QStringList UserDefaults::stringListValue(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return {};
    // QSettings reads a list of one back as plain text: {"a"} returns as "a" and becomes a list
    // again.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return v.toStringList();
}

std::optional<qint64> UserDefaults::integerValue(const QString &key) const
{
    const QVariant v = value(key);
    bool ok = false;
    // An absent key or text that is no number leaves ok false, so a stored 0 stays apart from
    // nothing.
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    const QVariant v = value(key);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QByteArray UserDefaults::dataValue(const QString &key) const
{
    return value(key).toByteArray();
}

void InMemoryUserDefaults::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&m_lock);
    m_values.insert(key, value);
}

// Exactly this key goes: removing "a" leaves "a/b", which SettingsUserDefaults would remove too.
void InMemoryUserDefaults::removeValue(const QString &key)
{
    QMutexLocker locker(&m_lock);
    m_values.remove(key);
}

QStringList InMemoryUserDefaults::keys() const
{
    QMutexLocker locker(&m_lock);
    return m_values.keys();
}

QVariant InMemoryUserDefaults::storedValue(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_values.value(key);
}
