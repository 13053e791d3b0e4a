#pragma once

// The texts written for the update framework, filled in from the templates in resources/updates: a new feed,
// a release item, the short feed stub, the website's download button and the updater helper source. Values
// are escaped for the language they land in; values without special characters come out as written.

#include <QHash>
#include <QString>
#include <optional>

struct AppcastItemValues
{
    QString shortVersion;
    QString publicationDate;
    QString build;
    QString minimumSystemVersion;
    QString releaseNotesURL;
    QString downloadURL;
    QString length;
    QString signature;
};

class UpdateTemplates
{
public:
    // The nine-line feed with a channel title, link and description and no items.
    static QString newFeed(const QString &title, const QString &link, const QString &description);
    // The nine lines of one release item, indented to sit inside the channel.
    static QString feedItem(const AppcastItemValues &values);
    // The six-line feed whose channel holds only a title.
    static QString feedStub(const QString &title);
    // The five-line download link to "downloads/<app>.dmg".
    static QString downloadButton(const QString &appName);
    // "SparkleUpdater.swift", returning the feed address (or nil) when the app's Info.plist names none.
    static QString updaterHelper(const std::optional<QString> &feedURL);
    // The fallback line of the updater helper: "return nil" or "return \"<address>\"".
    static QString updaterFallbackLine(const std::optional<QString> &feedURL);

    // "&", "<", ">" and double quotes as character references, for element text and attribute values alike.
    static QString xmlEscaped(const QString &text);
    // The text as the body of a Swift string literal (backslashes, quotes and control characters escaped).
    static QString swiftEscaped(const QString &text);

    // The resource ":/updates/<name>" with every "{{KEY}}" replaced by its value in one pass (a value is never
    // searched for further keys); unknown keys stay.
    static QString fill(const QString &resourceName, const QHash<QString, QString> &values);
};
