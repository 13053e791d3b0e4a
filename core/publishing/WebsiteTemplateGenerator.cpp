#include "WebsiteTemplateGenerator.h"

#include "files/AtomicFile.h"
#include "foundation/TemplateText.h"
#include "foundation/Utf8Text.h"
#include "foundation/VellportError.h"
#include "updates/TextFileAccess.h"
#include "updates/WebsiteFeedPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/publishing/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource :/publishing/%s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

QByteArray resourceBytes(const QString &name)
{
    QFile file(QStringLiteral(":/publishing/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource :/publishing/%s", qPrintable(name));
    return file.readAll();
}

QString resourceBase64(const QString &name)
{
    return QString::fromLatin1(resourceBytes(name).toBase64());
}

bool isWellFormedText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Letters, digits and `kept` as they are, every other byte of the UTF-8 text as "%" and two capital hex digits.
QString percentEncoded(const QString &text, const QByteArray &kept)
{
    QString encoded;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kept.contains(byte))
            encoded += QLatin1Char(byte);
        else
            encoded += QLatin1Char('%') + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return encoded;
}

// The downloads folder as the releases' paths take it: cleaned, "downloads" when empty.
QString downloadsPath(const QString &downloadsFolder)
{
    WebDeployConfig config;
    config.downloadsRelativePath = downloadsFolder;
    return websiteDownloadsPath(config);
}

// The folders from `path` up to the first item that exists, the innermost first.
QStringList missingSiteFolders(const QString &path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(path); !itemExists(folder);) {
        missing.append(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return missing;
}

// Only folders that are empty again go: whatever someone else put there meanwhile stays.
void removeCreatedSiteFolders(const QStringList &innermostFirst)
{
    for (const QString &folder : innermostFirst)
        QDir().rmdir(folder);
}

// Creates `innermostFirst` from the outside in; on a failure removes those it made and throws.
void createSiteFolders(const QStringList &innermostFirst)
{
    for (qsizetype n = innermostFirst.size() - 1; n >= 0; --n) {
        if (!QDir().mkdir(innermostFirst.at(n))) {
            removeCreatedSiteFolders(innermostFirst.mid(n + 1));
            throw makeVellportError(
                QStringLiteral("Could not create the folder ") + innermostFirst.at(n) + QLatin1Char('.'));
        }
    }
}

} // namespace

const QString &WebsiteTemplateGenerator::fallbackIconBase64()
{
    static const QString text = resourceBase64(QStringLiteral("fallback-icon.png"));
    return text;
}

QByteArray WebsiteTemplateGenerator::fallbackIconPNG()
{
    return resourceBytes(QStringLiteral("fallback-icon.png"));
}

const QString &WebsiteTemplateGenerator::productIconBase64()
{
    static const QString text = resourceBase64(QStringLiteral("product-icon.png"));
    return text;
}

QString WebsiteTemplateGenerator::htmlText(const QString &appName)
{
    QString text = appName;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return text;
}

QString WebsiteTemplateGenerator::fileForm(const QString &appName)
{
    if (!isWellFormedText(appName))
        return QStringLiteral("app");
    return percentEncoded(appName, "!$'()*+,-.:=@_~");
}

QString WebsiteTemplateGenerator::folderForm(const QString &downloadsFolder)
{
    QStringList names;
    for (const QString &name : downloadsFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        names.append(percentEncoded(name, "!$'()*+,-.=@_~"));
    return names.join(QLatin1Char('/'));
}

QString WebsiteTemplateGenerator::defaultHTML(const QString &appName, const QString &downloadsFolder)
{
    static const QString page = resourceText(QStringLiteral("download-page.html"));
    return fillTemplate(page,
        {{QStringLiteral("NAME"), htmlText(appName)}, {QStringLiteral("FILE_NAME"), fileForm(appName)},
            {QStringLiteral("DOWNLOADS"), folderForm(downloadsPath(downloadsFolder))},
            {QStringLiteral("FALLBACK_ICON"), fallbackIconBase64()},
            {QStringLiteral("PRODUCT_ICON"), productIconBase64()}});
}

QString WebsiteTemplateGenerator::defaultReadme(const QString &appName)
{
    static const QString readme = resourceText(QStringLiteral("site-readme.md"));
    return fillTemplate(readme, {{QStringLiteral("APP"), appName}});
}

QString WebsiteTemplateGenerator::legacyDownloadPageHTML(const QString &appName)
{
    static const QString page = resourceText(QStringLiteral("legacy-download-page.html"));
    return fillTemplate(page, {{QStringLiteral("APP"), appName}});
}

void WebsiteTemplateGenerator::scaffoldWebsite(const QString &path, const QString &appName,
    const std::optional<QByteArray> &appIconData, const QString &downloadsFolder)
{
    const QString relative = downloadsPath(downloadsFolder);
    requireRepositoryRelativePath(relative, downloadsFolder);
    const QDir folder(path);
    const QString downloads = QDir::cleanPath(folder.filePath(relative));

    // Everything is decided from the folder as it is now, and written together: a failure (a full disk) at any
    // file leaves the folder as it was, rather than a new icon beside no page.
    QList<AtomicFile::GroupFile> files;
    if (appIconData)
        files.append({QDir(downloads).filePath(QStringLiteral("icon.png")), *appIconData});
    const QString index = folder.filePath(QStringLiteral("index.html"));
    if (!itemExists(index)) {
        files.append({index, defaultHTML(appName, downloadsFolder).toUtf8()});
    } else {
        // A page that is not text, or differs from the untouched first-generation page in any way, is the user's.
        const std::optional<QString> current = readUtf8File(index, nullptr, true);
        if (current && *current == legacyDownloadPageHTML(appName))
            files.append({index, defaultHTML(appName, downloadsFolder).toUtf8()});
    }
    const QString readme = folder.filePath(QStringLiteral("README.md"));
    if (!itemExists(readme))
        files.append({readme, defaultReadme(appName).toUtf8()});

    // The downloads folder lies inside the website folder, so its missing folders include the website's.
    const QStringList created = missingSiteFolders(downloads);
    createSiteFolders(created);
    const AtomicFile::GroupResult written = AtomicFile::writeGroup(files);
    if (!written) {
        removeCreatedSiteFolders(created);
        throw makeVellportError(
            QStringLiteral("Could not write ") + written.path + QStringLiteral(": ") + written.reason);
    }
}
