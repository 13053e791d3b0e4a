#pragma once

// The static download site of an app: the one-page download site, the repository's README and the downloads
// folder that releases fill ("downloads" unless the app's settings name another). Pages are fixed text with the
// app's name and downloads folder filled in; the templates and the two pictures every page carries inline are
// resources under ":/publishing/".

#include <QByteArray>
#include <QString>
#include <optional>

class WebsiteTemplateGenerator
{
public:
    // Creates the folder and its downloads folder `downloadsFolder` (relative to it) when missing, writes the icon
    // bytes (when given) to "icon.png" in the downloads folder, writes "index.html" linking into the downloads
    // folder unless the user has one (an untouched first-generation page is replaced by the current one) and
    // "README.md" unless one exists. `path` is used as given ("~" is not expanded). Throws VellportError before
    // anything is written when the downloads folder would leave the website folder or enter its ".git" folder.
    // A folder or file that cannot be made (a full disk) throws a sentence naming it and leaves the folder as it
    // was: no file is replaced or added, and the folders this call made are gone.
    static void scaffoldWebsite(const QString &path, const QString &appName,
        const std::optional<QByteArray> &appIconData, const QString &downloadsFolder = QStringLiteral("downloads"));

    // The current download page (template marker "2"), at the website's root: its icon and disk image links lead
    // into `downloadsFolder`, the downloads folder relative to the root ("downloads" when empty).
    static QString defaultHTML(const QString &appName, const QString &downloadsFolder = QStringLiteral("downloads"));
    static QString defaultReadme(const QString &appName);
    // The first-generation page, kept only to recognise an untouched copy and upgrade it.
    static QString legacyDownloadPageHTML(const QString &appName);

    // The name as element content or attribute value ("&", "<", ">", '"' and "'" escaped).
    static QString htmlText(const QString &appName);
    // The name as a file name in an address path: percent-encoded, keeping only what a path allows apart from
    // "/", "?", "#", "%", "&", '"', "<" and ">"; "app" when the name is not encodable text.
    static QString fileForm(const QString &appName);
    // The downloads folder as the start of an address path: each of its names percent-encoded as fileForm does,
    // ":" too, so that no name reads as an address scheme; "/" between them.
    static QString folderForm(const QString &downloadsFolder);

    // Base64 of the two inline pictures, prepared once for the process.
    static const QString &fallbackIconBase64();
    static const QString &productIconBase64();
    // The generic icon the page shows for an app without one, as PNG bytes: what a new website of such an app
    // puts in its "icon.png", so that the page's links to it lead somewhere.
    static QByteArray fallbackIconPNG();
};
