/*
 * Builds an AppInfo from a bundle on disk in three passes: the text values of its plist, then the
 * icon and executable paths those values name, then one codesign and one lipo run. A missing
 * bundle or unreadable plist ends the work with an error before anything is filled in; later gaps
 * only leave a field unset or at its fallback. The passes depend on their order, because lipo is
 * run on the executable path found before it.
 */
#include "AppInspector.h"

#include "foundation/VellportError.h"

#include <QDir>
#include <QFileInfo>
#include <plist/PlistReader.h>

namespace {

// A key that is absent and a key whose value is not text, such as a number, both give nothing, so
// one fallback at the caller covers both. An empty string counts as text and is returned, so it
// gets no fallback.
std::optional<QString> textValue(const PlistDictionary &info, const QString &key)
{
    const PlistValue *value = info.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

QString withoutOuterSpacesAndTabs(const QString &text)
{
    // The two ends close in on each other and stop when they meet, so text of blanks alone ends as
    // an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QCoro::Task<AppInfo> AppInspector::inspect(QString appURL, CancellationToken cancel) const
{
    // A trailing slash goes here: for "/Apps/Orbit.app/" the file name used in the error and the
    // base name used as display name would otherwise be empty.
    const QString bundle = QDir::cleanPath(appURL);
    if (!QFileInfo::exists(bundle))
        throw makeVellportError(QStringLiteral("App bundle not found at ") + bundle, 404);

    const PlistReadResult read = PlistReader::readFile(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!read.ok() || !read.value.isDictionary())
        throw makeVellportError(QStringLiteral("Invalid Info.plist inside ") + QFileInfo(bundle).fileName());
    const PlistDictionary &plist = read.value.dictionary();

    AppInfo info;
    info.appURL = appURL;
    info.bundleIdentifier = textValue(plist, QStringLiteral("CFBundleIdentifier")).value_or(QStringLiteral("unknown.bundle.id"));
    // Only the last extension is cut from the folder name, so "My.Tool.app" falls back to
    // "My.Tool".
    info.displayName = textValue(plist, QStringLiteral("CFBundleDisplayName"))
                           .value_or(textValue(plist, QStringLiteral("CFBundleName")).value_or(QFileInfo(bundle).completeBaseName()));
    info.version = textValue(plist, QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("1.0.0"));
    info.build = textValue(plist, QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("1"));
    info.minimumOSVersion = textValue(plist, QStringLiteral("LSMinimumSystemVersion")).value_or(QStringLiteral("13.0"));
    info.sparkleFeedURL = textValue(plist, QStringLiteral("SUFeedURL"));

    // The plist may name the icon with or without its extension: "AppIcon" and "AppIcon.icns" both
    // lead to "Contents/Resources/AppIcon.icns".
    if (std::optional<QString> iconName = textValue(plist, QStringLiteral("CFBundleIconFile"))) {
        if (!iconName->endsWith(QLatin1String(".icns")))
            *iconName += QStringLiteral(".icns");
        const QString icon = bundle + QStringLiteral("/Contents/Resources/") + *iconName;
        if (QFileInfo::exists(icon))
            info.iconURL = icon;
    }
    if (const std::optional<QString> executableName = textValue(plist, QStringLiteral("CFBundleExecutable"))) {
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/") + *executableName;
        if (QFileInfo::exists(executable))
            info.executableURL = executable;
    }

    // The tools' failures (not installed, cancelled) only leave their values at the fallbacks.
    const ProcessRunOptions plainRun;
    try {
        const QStringList describe {QStringLiteral("-dvvv"), bundle};
        const QString codesign = QStringLiteral("codesign");
        auto pending = processRunner.run(codesign, describe, plainRun, cancel);
        const ProcessResult signature = co_await pending;
        info.isCodesigned = signature.exitCode == 0;
        // codesign writes its description to standard error, so the team is looked for there and
        // not in the normal output.
        for (const QString &line : signature.errorOutput.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("TeamIdentifier="))) {
                info.signingTeam = withoutOuterSpacesAndTabs(QString(line).remove(QStringLiteral("TeamIdentifier=")));
                break;
            }
        }
    } catch (...) {
        info.isCodesigned = false;
        info.signingTeam.reset();
    }

    if (info.executableURL) {
        try {
            const QStringList archs {QStringLiteral("-archs"), *info.executableURL};
            const QString lipo = QStringLiteral("lipo");
            auto pending = processRunner.run(lipo, archs, plainRun, cancel);
            const ProcessResult listed = co_await pending;
            // lipo prints the names on one line: "x86_64 arm64" and a newline become two entries.
            // Without the trim the newline would stay on the last name, and empty output gives an
            // empty list.
            info.architectures = listed.output.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } catch (...) {
            info.architectures.clear();
        }
    }
    co_return info;
}
