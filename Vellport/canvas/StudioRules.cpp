/*
 * Answers small questions for QML: how a shortcut reads on this platform, what an unlinked
 * project's message says and where a view's file lies. The answers depend on the arguments alone,
 * apart from viewURL, which keeps its module list and earlier results in static variables behind a
 * mutex.
 */
#include "StudioRules.h"

#include "profiles/VellportLocalization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QMutex>

StudioRules::StudioRules(QObject *parent)
    : QObject(parent)
{
}

QString StudioRules::shortcutText(const QString &label)
{
    QString text = label;
    // Each symbol is replaced where it stands, so the label's own order stays: "⇧⌘N" becomes
    // "Shift+Ctrl+N".
    text.replace(QStringLiteral("⌥"), QStringLiteral("Alt+"));
    text.replace(QStringLiteral("⇧"), QStringLiteral("Shift+"));
    text.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
    return text;
}

QString StudioRules::keySequenceText(const QVariant &sequence)
{
    QKeySequence keys;
    // The types are tested exactly, and the int before the text fallback: a standard key's number
    // read as text would become a digit key.
    if (sequence.metaType() == QMetaType::fromType<QKeySequence>())
        keys = sequence.value<QKeySequence>();
    else if (sequence.metaType() == QMetaType::fromType<int>())
        keys = QKeySequence(QKeySequence::StandardKey(sequence.toInt()));
    else
        keys = QKeySequence::fromString(sequence.toString(), QKeySequence::PortableText);
    return keys.toString(QKeySequence::NativeText);
}

QString StudioRules::unlinkedProjectMessage(const QString &appName, const QVariant &sourceProjectPath)
{
    const QString path = sourceProjectPath.isNull() ? QString() : sourceProjectPath.toString();
    // Both values go into one arg() call, so a "%2" inside the app name is not taken for the
    // path's place.
    return VellportLocalization::string(QStringLiteral("The source Xcode project for %1 could not be located at:\n%2"))
        .arg(appName, path);
}

QString StudioRules::viewURL(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    // The compiled-in modules never change, and listing them costs more than the rest of a view's holder: they
    // are listed once, and each name is looked up once.
    static QMutex lock;
    static QHash<QString, QString> known;
    // Held until the return, so the look-up, the file checks and the insert are one step for other
    // threads.
    const QMutexLocker locker(&lock);
    if (const auto found = known.constFind(name); found != known.constEnd())
        return *found;
    static const QStringList modules
        = QDir(QStringLiteral(":/Vellport")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString url;
    // The modules are sorted by name, so if two have a view of this name, the first in that order
    // wins.
    for (const QString &module : modules) {
        const QString file = QStringLiteral(":/Vellport/") + module + QLatin1Char('/') + name + QStringLiteral(".qml");
        if (QFile::exists(file)) {
            url = QStringLiteral("qrc") + file;
            break;
        }
    }
    // A name found nowhere is stored too, with an empty address, so asking again costs no file
    // checks.
    known.insert(name, url);
    return url;
}
