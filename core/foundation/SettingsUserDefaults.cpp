#include "SettingsUserDefaults.h"

SettingsUserDefaults::SettingsUserDefaults()
    : m_settings(std::make_unique<QSettings>())
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString &iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsUserDefaults &SettingsUserDefaults::standard()
{
    static SettingsUserDefaults defaults;
    return defaults;
}

void SettingsUserDefaults::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&m_lock);
    m_settings->setValue(key, value);
}

void SettingsUserDefaults::removeValue(const QString &key)
{
    QMutexLocker locker(&m_lock);
    m_settings->remove(key);
}

void SettingsUserDefaults::sync()
{
    QMutexLocker locker(&m_lock);
    m_settings->sync();
}

QVariant SettingsUserDefaults::storedValue(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_settings->value(key);
}
