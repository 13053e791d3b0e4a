#pragma once

// Finds the picture of an app's icon; another resolver can stand in (tests, the icon cache).

#include <QImage>
#include <QString>
#include <optional>

class AppIconResolving
{
public:
    virtual ~AppIconResolving() = default;
    // `projectPath` ("~" allowed): the app's project, workspace or its folder; absent: no project is searched.
    // `outputDirectory` ("~" allowed) empty: not searched. A null image: no icon found.
    virtual QImage resolveIcon(const std::optional<QString> &projectPath, const QString &appName,
        const QString &outputDirectory) const = 0;
};
