#pragma once

// User defaults persisted with QSettings (the application's organisation and name, or a given file).

#include "UserDefaults.h"

#include <QSettings>
#include <memory>

class SettingsUserDefaults : public UserDefaults
{
public:
    // The application's own native settings store.
    SettingsUserDefaults();
    // An INI file at the given path.
    explicit SettingsUserDefaults(const QString &iniPath);

    void setValue(const QString &key, const QVariant &value) override;
    void removeValue(const QString &key) override;
    void sync();

    // The process-wide defaults of the application.
    static SettingsUserDefaults &standard();

protected:
    QVariant storedValue(const QString &key) const override;

private:
    mutable QMutex m_lock;
    std::unique_ptr<QSettings> m_settings;
};
