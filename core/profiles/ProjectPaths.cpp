/*
 * Turns project paths into one resolved form, so that a project's folder can be found and two
 * paths compared even when links or "." parts make them look different. standardizedResolvedPath
 * does the disk lookups; projectRootDirectory and relativePath both start from its result and then
 * work on the text with the two local helpers. expandTildeInPath stands apart and resolves
 * nothing, so "~" has to be expanded before a path goes to the other functions.
 */
#include "ProjectPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool isSingleFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name.toUtf8().size() <= longestFileName;
}

QString standardizedResolvedPath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    // Resolve the longest existing prefix; a missing tail is kept as written.
    QString existing = clean;
    QStringList tail;
    // Walks up one component per turn, because canonicalFilePath gives an empty string for a path
    // that doesn't exist. If only "/a" exists and links to "/x", "/a/b/c" collects the tail "b",
    // "c" and returns "/x/b/c".
    while (!existing.isEmpty()) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            QString result = canonical;
            for (const QString &component : tail) {
                if (!result.endsWith(QLatin1Char('/')))
                    result += QLatin1Char('/');
                result += component;
            }
            return result;
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        tail.prepend(existing.mid(slash + 1));
        // "/foo" goes on to "/", while "/" itself becomes empty and ends the loop.
        existing = slash == 0 ? (existing.size() > 1 ? QStringLiteral("/") : QString()) : existing.left(slash);
    }
    return clean;
}

namespace {

QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QStringList pathComponents(const QString &path)
{
    QStringList components;
    if (path.startsWith(QLatin1Char('/')))
        components.append(QStringLiteral("/"));
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

} // namespace

QString projectRootDirectory(const QString &path)
{
    // Read before the path is cleaned, since cleaning drops the trailing slash. It matters only
    // for a folder that doesn't exist yet.
    const bool markedAsDirectory = path.endsWith(QLatin1Char('/'));
    const QString resolved = standardizedResolvedPath(path);
    const QString extension = QFileInfo(resolved).suffix().toLower();
    if (extension == QLatin1String("xcodeproj") || extension == QLatin1String("xcworkspace"))
        return parentPath(resolved);
    if (QFileInfo(resolved).isDir())
        return resolved;
    if (!markedAsDirectory)
        return parentPath(resolved);
    return resolved;
}

std::optional<QString> relativePath(const QString &path, const QString &base)
{
    const QStringList components = pathComponents(standardizedResolvedPath(path));
    const QStringList baseComponents = pathComponents(standardizedResolvedPath(base));
    if (baseComponents.size() >= components.size())
        return std::nullopt;
    // Comparing components keeps "/a/bc" from counting as inside "/a/b", as a plain text prefix
    // would.
    for (qsizetype i = 0; i < baseComponents.size(); ++i) {
        if (baseComponents[i] != components[i])
            return std::nullopt;
    }
    return components.mid(baseComponents.size()).join(QLatin1Char('/'));
}

QString expandTildeInPath(const QString &path, const QString &homeDirectory)
{
    if (path == QLatin1String("~"))
        return homeDirectory;
    if (path.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(homeDirectory) + path.mid(1);
    return path;
}
