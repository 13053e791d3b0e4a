#include "SettingsUserDefaults.h"

#include "ClaimedAtomicFile.h"
#include "SettingsIniFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// Keys as QSettings takes them: no leading, trailing or doubled '/'.
QString normalizedKey(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool isSelfOrChild(const QString &key, const QString &parent)
{
    return key == parent
        || (key.size() > parent.size() && key.startsWith(parent) && key.at(parent.size()) == QLatin1Char('/'));
}

// Only reads: QSettings writes nothing while none of its values was changed.
QVariantMap readSettingsFile(const QString &path)
{
    const QSettings settings(path, QSettings::IniFormat);
    QVariantMap values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    return values;
}

// The application's settings file. On Linux its native settings are this INI file, so existing settings are read
// from where they always were (its fall-back files are not read); where the native form is a property list or the
// registry, an INI file of its own, never the native store in INI form.
QString applicationSettingsPath()
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName())
        .fileName();
#else
    return QSettings().fileName();
#endif
}

} // namespace

SettingsUserDefaults::SettingsUserDefaults()
    : SettingsUserDefaults(applicationSettingsPath())
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString &iniPath, std::shared_ptr<SerialQueue> queue)
    : m_path(iniPath)
    , m_queue(queue ? std::move(queue)
                    : std::make_shared<WorkerSerialQueue>(QStringLiteral("com.vellport.settings-persistence")))
    , m_values(readSettingsFile(iniPath))
{
    // What a copy that ended mid-write left beside the file.
    ClaimedAtomicFile::removeLeftovers(m_path);
}

SettingsUserDefaults::~SettingsUserDefaults()
{
    sync();
}

SettingsUserDefaults &SettingsUserDefaults::standard()
{
    static SettingsUserDefaults defaults;
    return defaults;
}

void SettingsUserDefaults::setValue(const QString &key, const QVariant &value)
{
    const QString normalized = normalizedKey(key);
    if (normalized.isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    const auto existing = m_values.constFind(normalized);
    if (existing != m_values.constEnd() && existing->metaType() == value.metaType() && *existing == value)
        return;
    m_values.insert(normalized, value);
    markChanged();
}

void SettingsUserDefaults::removeValue(const QString &key)
{
    // As with QSettings, a key goes with every key under it.
    const QString normalized = normalizedKey(key);
    if (normalized.isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    bool removed = false;
    for (auto it = m_values.lowerBound(normalized); it != m_values.end() && it.key().startsWith(normalized);) {
        if (isSelfOrChild(it.key(), normalized)) {
            it = m_values.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        markChanged();
}

bool SettingsUserDefaults::sync()
{
    {
        // Nothing to wait for: the queue's thread is not even woken. A write under way is waited for, or the file
        // could still hold older values when this returns.
        QMutexLocker locker(&m_lock);
        if (!m_dirty && !m_writeQueued && !m_writing)
            return true;
    }
    bool written = true;
    m_queue->sync([this, &written] { written = writePending(); });
    return written;
}

bool SettingsUserDefaults::writePending()
{
    QVariantMap snapshot;
    {
        QMutexLocker locker(&m_lock);
        m_writeQueued = false;
        if (!m_dirty)
            return true;
        snapshot = m_values;
        m_dirty = false;
        m_writing = true;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    AtomicFile::Result result;
    if (!QDir().mkpath(folder))
        result = {false, QStringLiteral("The folder %1 could not be created").arg(folder)};
    else
        result = ClaimedAtomicFile::write(m_path, SettingsIniFormat::encode(snapshot));
    {
        QMutexLocker locker(&m_lock);
        m_writing = false;
        // Kept for the next change or sync; a newer change made meanwhile is in the values already.
        if (!result)
            m_dirty = true;
    }
    if (result)
        return true;
    qWarning("Could not save the settings to \"%s\": %s.", qPrintable(m_path), qPrintable(result.reason));
    return false;
}

QVariant SettingsUserDefaults::storedValue(const QString &key) const
{
    const QString normalized = normalizedKey(key);
    QMutexLocker locker(&m_lock);
    return m_values.value(normalized);
}

void SettingsUserDefaults::markChanged()
{
    m_dirty = true;
    if (m_writeQueued)
        return;
    m_writeQueued = true;
    m_queue->async([this] { writePending(); });
}
