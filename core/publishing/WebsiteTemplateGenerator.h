#pragma once

// The static download site of an app: the one-page download site, the repository's README and the "downloads"
// folder that releases fill. Pages are fixed text with the app's name filled in; the templates and the two
// pictures every page carries inline are resources under ":/publishing/".

#include <QByteArray>
#include <QString>
#include <optional>

class WebsiteTemplateGenerator
{
public:
    // Creates the folder and its "downloads" folder when missing, writes the icon bytes (when given) to
    // "downloads/icon.png", writes "index.html" unless the user has one (an untouched first-generation page is
    // replaced by the current one) and "README.md" unless one exists. `path` is used as given ("~" is not
    // expanded). Throws VellportError at the first file that cannot be written; what was done stays.
    static void scaffoldWebsite(
        const QString &path, const QString &appName, const std::optional<QByteArray> &appIconData);

    // The current download page (template marker "2").
    static QString defaultHTML(const QString &appName);
    static QString defaultReadme(const QString &appName);
    // The first-generation page, kept only to recognise an untouched copy and upgrade it.
    static QString legacyDownloadPageHTML(const QString &appName);

    // The name as element content or attribute value ("&", "<", ">", '"' and "'" escaped).
    static QString htmlText(const QString &appName);
    // The name as a file name in an address path: percent-encoded, keeping only what a path allows apart from
    // "/", "?", "#", "%", "&", '"', "<" and ">"; "app" when the name is not encodable text.
    static QString fileForm(const QString &appName);

    // Base64 of the two inline pictures, prepared once for the process.
    static const QString &fallbackIconBase64();
    static const QString &productIconBase64();
};
