/*
 * Builds the update texts by loading a template from the application's resources and replacing its
 * keys. Values are escaped before they reach fill(), which does no escaping of its own: XML rules
 * for the feeds and the download button, Swift rules for the updater helper. Nothing is kept
 * between calls, so the builders can be used in any order.
 */
#include "UpdateTemplates.h"

#include "foundation/TemplateText.h"

#include <QFile>

namespace {

QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/updates/") + name);
    // qFatal() ends the program, so a missing template never reaches a caller as an empty text.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The update template %s is missing from the resources.", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString UpdateTemplates::fill(const QString &resourceName, const QHash<QString, QString> &values)
{
    return fillTemplate(resourceText(resourceName), values);
}

QString UpdateTemplates::newFeed(const QString &title, const QString &link, const QString &description)
{
    return fill(QStringLiteral("appcast.xml"),
        {{QStringLiteral("TITLE"), xmlEscaped(title)}, {QStringLiteral("LINK"), xmlEscaped(link)},
            {QStringLiteral("DESCRIPTION"), xmlEscaped(description)}});
}

QString UpdateTemplates::feedItem(const AppcastItemValues &values)
{
    return fill(QStringLiteral("appcast-item.xml"),
        {
            {QStringLiteral("SHORT_VERSION"), xmlEscaped(values.shortVersion)},
            {QStringLiteral("PUB_DATE"), xmlEscaped(values.publicationDate)},
            {QStringLiteral("BUILD"), xmlEscaped(values.build)},
            {QStringLiteral("MINIMUM_SYSTEM_VERSION"), xmlEscaped(values.minimumSystemVersion)},
            {QStringLiteral("RELEASE_NOTES_URL"), xmlEscaped(values.releaseNotesURL)},
            {QStringLiteral("DOWNLOAD_URL"), xmlEscaped(values.downloadURL)},
            {QStringLiteral("LENGTH"), xmlEscaped(values.length)},
            {QStringLiteral("SIGNATURE"), xmlEscaped(values.signature)},
        });
}

QString UpdateTemplates::feedStub(const QString &title)
{
    return fill(QStringLiteral("appcast-stub.xml"), {{QStringLiteral("TITLE"), xmlEscaped(title)}});
}

QString UpdateTemplates::downloadButton(const QString &appName)
{
    return fill(QStringLiteral("download-button.html"), {{QStringLiteral("APP"), xmlEscaped(appName)}});
}

QString UpdateTemplates::updaterFallbackLine(const std::optional<QString> &feedURL)
{
    // Only an absent address gives nil; one that is present but empty still becomes a string
    // literal, an empty one.
    if (!feedURL)
        return QStringLiteral("return nil");
    return QStringLiteral("return \"") + swiftEscaped(*feedURL) + QLatin1Char('"');
}

QString UpdateTemplates::updaterHelper(const std::optional<QString> &feedURL)
{
    // The value is a whole Swift statement whose address is already escaped; escaping it again
    // here would spoil its quotes.
    return fill(
        QStringLiteral("SparkleUpdater.swift"), {{QStringLiteral("FEED_FALLBACK"), updaterFallbackLine(feedURL)}});
}

QString UpdateTemplates::xmlEscaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // One pass over the input, so the "&" that a reference brings in is not escaped again: R&D
    // becomes R&amp;D, not R&amp;amp;D. Apostrophes pass unchanged, so an attribute value must
    // stand in double quotes in its template.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString UpdateTemplates::swiftEscaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Doubling the backslash also stops "\(" in the text from starting a Swift interpolation.
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        case 0:
            result += QLatin1String("\\0");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                result += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                result += c;
        }
    }
    return result;
}
