#pragma once

// The best icon of an app from what this machine offers: the project's asset-catalog icon sets and ".icns"
// files first, then a built copy of the app under the project, in the output folder or in "/Applications".
// Reads only; keeps no state.

#include "AppIconResolving.h"

#include <QStringList>

class AppIconResolver : public AppIconResolving
{
public:
    // `homeDirectory` empty: the user's home folder; `applicationsDirectory` is where installed apps live.
    explicit AppIconResolver(QString homeDirectory = {}, QString applicationsDirectory = QStringLiteral("/Applications"));

    QImage resolveIcon(const std::optional<QString> &projectPath, const QString &appName,
        const QString &outputDirectory) const override;

    // The picture chosen from one ".appiconset" folder: the largest file its "Contents.json" lists, else the
    // largest image file in the folder; null when none loads.
    static QImage imageFromIconSet(const QString &folder);
    // Width times height in pixels, read from the file's header; 0 when unknown.
    static qint64 pixelArea(const QString &file);
    // What the desktop shows for a file: for an app bundle the icon it ships, else a generic application icon.
    static QImage workspaceIcon(const QString &path);
    // An image loaded with all it holds: of a multi-image file (".icns", ".tiff") the largest picture.
    static QImage loadImage(const QString &file);

private:
    QString m_homeDirectory;
    QString m_applicationsDirectory;
};
