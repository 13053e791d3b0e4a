#pragma once

// User defaults in a settings file of Qt's INI form (the application's own, or a given file). The file is read
// with QSettings once; from then on the values live in memory and every write replaces the whole file through
// ClaimedAtomicFile, so a full disk leaves the previous file as it was, and what a write cut short by the end of its
// process left is removed when the store is next made. Writes leave the caller's thread: a change marks
// the store dirty and one write follows on a serial queue of its own ("com.vellport.settings-persistence"), which
// takes the values as they are when it runs, so a burst of changes is one write and no older state ever lands
// after a newer one. sync() and destruction wait for it.

#include "SerialQueue.h"
#include "UserDefaults.h"

#include <memory>

class SettingsUserDefaults : public UserDefaults
{
public:
    // The application's own settings file (its organisation and name).
    SettingsUserDefaults();
    // The INI file at the given path, written on `queue` (a worker queue of its own when null).
    explicit SettingsUserDefaults(const QString &iniPath, std::shared_ptr<SerialQueue> queue = nullptr);
    // Writes what is pending before the store goes.
    ~SettingsUserDefaults() override;

    SettingsUserDefaults(const SettingsUserDefaults &) = delete;
    SettingsUserDefaults &operator=(const SettingsUserDefaults &) = delete;

    void setValue(const QString &key, const QVariant &value) override;
    void removeValue(const QString &key) override;
    // Writes the changes not yet on disk and returns once they are (after any write already queued). False when
    // they could not be written (also logged as a warning): the file stays as it was and the changes stay pending
    // for the next change or sync. Not from the store's own queue.
    bool sync();

    QString fileName() const { return m_path; }

    // The process-wide defaults of the application.
    static SettingsUserDefaults &standard();

protected:
    QVariant storedValue(const QString &key) const override;

private:
    // With m_lock held: the values changed, and a write follows unless one is queued already.
    void markChanged();
    // On the queue: writes the values as they are now, while any change is not on disk. False on a failure.
    bool writePending();

    const QString m_path;
    std::shared_ptr<SerialQueue> m_queue;
    // Guards m_values, m_dirty, m_writeQueued and m_writing.
    mutable QMutex m_lock;
    QVariantMap m_values;
    bool m_dirty = false;
    bool m_writeQueued = false;
    // A write has taken its values and not yet replaced the file.
    bool m_writing = false;
};
