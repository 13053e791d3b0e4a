/*
 * Reads and writes the website deployment settings as JSON. Decoding is lenient about gaps: a
 * setting with no stored value mostly keeps what the config already holds, while the two optional
 * URLs become empty. A provider text that is present but unknown rejects the record.
 */
#include "WebDeployConfig.h"

#include "JsonRecordCoding.h"

QJsonObject WebDeployConfig::toJson() const
{
    return JsonObjectWriter::of(*this);
}

template<typename Writer> void encodeRecord(Writer &json, const WebDeployConfig &record)
{
    // Only the two optional URLs can be left out; the other settings are written even when empty
    // or false, so a cleared value is stored as such.
    if (record.deployHookURL)
        json.string(QStringLiteral("deployHookURL"), *record.deployHookURL);
    json.string(QStringLiteral("downloadsRelativePath"), record.downloadsRelativePath);
    json.boolean(QStringLiteral("enableShortcuts"), record.enableShortcuts);
    json.string(QStringLiteral("gitBranch"), record.gitBranch);
    json.boolean(QStringLiteral("gitCommitAndPush"), record.gitCommitAndPush);
    json.string(QStringLiteral("indexHtmlRelativePath"), record.indexHtmlRelativePath);
    json.string(QStringLiteral("provider"), rawValue(record.provider));
    json.string(QStringLiteral("siteURL"), record.siteURL);
    json.string(QStringLiteral("websiteRepoPath"), record.websiteRepoPath);
    if (record.websiteRepoRemoteURL)
        json.string(QStringLiteral("websiteRepoRemoteURL"), *record.websiteRepoRemoteURL);
}

WebDeployConfig WebDeployConfig::fromJson(const QJsonValue &value, const QString &path)
{
    return decodedRecord<WebDeployConfig>(JsonRecordReader(value, path));
}

template<typename Reader> void decodeRecord(const Reader &reader, WebDeployConfig &config)
{
    // Overwrites the field only when a value was read; otherwise the one `config` came with stays.
    const auto text = [&](const QString &key, QString &field) {
        if (const auto read = reader.optionalString(key))
            field = *read;
    };
    const auto flag = [&](const QString &key, bool &field) {
        // Tests whether a flag was read, not what it says, so a stored false does replace a
        // default of true.
        if (const auto read = reader.optionalBoolean(key))
            field = *read;
    };
    text(QStringLiteral("websiteRepoPath"), config.websiteRepoPath);
    text(QStringLiteral("downloadsRelativePath"), config.downloadsRelativePath);
    text(QStringLiteral("indexHtmlRelativePath"), config.indexHtmlRelativePath);
    flag(QStringLiteral("gitCommitAndPush"), config.gitCommitAndPush);
    text(QStringLiteral("gitBranch"), config.gitBranch);
    // Assigned directly and not through `text`, because the field is itself optional: no stored
    // value must leave it empty, which encodeRecord() expresses by omitting the key.
    config.websiteRepoRemoteURL = reader.optionalString(QStringLiteral("websiteRepoRemoteURL"));
    flag(QStringLiteral("enableShortcuts"), config.enableShortcuts);
    if (const auto raw = reader.optionalString(QStringLiteral("provider"))) {
        // The config's provider is replaced only once the text is recognised; without any text it
        // stays as it was. The dereference below relies on corrupted() not returning.
        const auto provider = webHostingProviderFromRawValue(*raw);
        if (!provider)
            reader.corrupted(QStringLiteral("provider"), QStringLiteral("\"%1\" is not a hosting provider").arg(*raw));
        config.provider = *provider;
    }
    text(QStringLiteral("siteURL"), config.siteURL);
    config.deployHookURL = reader.optionalString(QStringLiteral("deployHookURL"));
}

VELLPORT_JSON_RECORD(WebDeployConfig)
