#pragma once

// User defaults in a settings file of Qt's INI form (the application's own, or a given file). The file is read
// with QSettings once; from then on the values live in memory and every write replaces the whole file through
// AtomicFile, so a full disk leaves the previous file as it was. Writes are coalesced: a change marks the store
// dirty and one write follows on the event loop of the thread that created the store; sync() and destruction
// write at once.

#include "UserDefaults.h"

#include <QObject>
#include <memory>

class SettingsUserDefaults : public UserDefaults
{
public:
    // The application's own settings file (its organisation and name).
    SettingsUserDefaults();
    // The INI file at the given path.
    explicit SettingsUserDefaults(const QString &iniPath);
    ~SettingsUserDefaults() override;

    SettingsUserDefaults(const SettingsUserDefaults &) = delete;
    SettingsUserDefaults &operator=(const SettingsUserDefaults &) = delete;

    void setValue(const QString &key, const QVariant &value) override;
    void removeValue(const QString &key) override;
    // Writes the changes not yet on disk. False when they could not be written (also logged as a warning): the
    // file stays as it was and the changes stay pending for the next change or sync.
    bool sync();

    QString fileName() const { return m_path; }

    // The process-wide defaults of the application.
    static SettingsUserDefaults &standard();

protected:
    QVariant storedValue(const QString &key) const override;

private:
    // Both with m_lock held.
    void markChanged();
    void writeSoon();

    const QString m_path;
    // Guards m_values, m_dirty and m_writeSoon.
    mutable QMutex m_lock;
    // One write at a time, so an older snapshot never lands after a newer one.
    QMutex m_writeLock;
    QVariantMap m_values;
    bool m_dirty = false;
    bool m_writeSoon = false;
    // Lives in the creating thread; the coalesced write is posted to it.
    std::unique_ptr<QObject> m_writer;
};
