/*
 * Joins relative paths onto two folders fixed at compile time; the other locations are built on
 * source() and build().
 */
#include "TestPaths.h"

#include <QDir>

#if !defined(VELLPORT_SOURCE_DIR) || !defined(VELLPORT_BINARY_DIR)
#error "VELLPORT_SOURCE_DIR and VELLPORT_BINARY_DIR must name the checkout and the build folder"
#endif

namespace TestPaths {

QString source(const QString &relative)
{
    return QDir(QStringLiteral(VELLPORT_SOURCE_DIR)).filePath(relative);
}

QString build(const QString &relative)
{
    return QDir(QStringLiteral(VELLPORT_BINARY_DIR)).filePath(relative);
}

QString sharedData(const QString &relative)
{
    // Folds the ".." textually: with the checkout at /a/repo, "x" gives /a/shared/data/x.
    return QDir::cleanPath(source(QStringLiteral("../shared/data/") + relative));
}

QString screenshots()
{
    const QString folder = build(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace TestPaths
