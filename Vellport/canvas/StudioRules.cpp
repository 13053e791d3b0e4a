#include "StudioRules.h"

#include "profiles/VellportLocalization.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>

StudioRules::StudioRules(QObject *parent)
    : QObject(parent)
{
}

QString StudioRules::shortcutText(const QString &label)
{
    QString text = label;
    text.replace(QStringLiteral("⌥"), QStringLiteral("Alt+"));
    text.replace(QStringLiteral("⇧"), QStringLiteral("Shift+"));
    text.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
    return text;
}

QString StudioRules::keySequenceText(const QVariant &sequence)
{
    QKeySequence keys;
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
    return VellportLocalization::string(QStringLiteral("The source Xcode project for %1 could not be located at:\n%2"))
        .arg(appName, path);
}

QString StudioRules::viewURL(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QDir modules(QStringLiteral(":/Vellport"));
    for (const QString &module : modules.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = modules.filePath(module) + QLatin1Char('/') + name + QStringLiteral(".qml");
        if (QFile::exists(file))
            return QStringLiteral("qrc") + file;
    }
    return {};
}
