#include "WebDeployConfig.h"

#include "JsonDecoding.h"

QJsonObject WebDeployConfig::toJson() const
{
    QJsonObject json;
    json[QStringLiteral("websiteRepoPath")] = websiteRepoPath;
    json[QStringLiteral("downloadsRelativePath")] = downloadsRelativePath;
    json[QStringLiteral("indexHtmlRelativePath")] = indexHtmlRelativePath;
    json[QStringLiteral("gitCommitAndPush")] = gitCommitAndPush;
    json[QStringLiteral("gitBranch")] = gitBranch;
    if (websiteRepoRemoteURL)
        json[QStringLiteral("websiteRepoRemoteURL")] = *websiteRepoRemoteURL;
    json[QStringLiteral("enableShortcuts")] = enableShortcuts;
    json[QStringLiteral("provider")] = rawValue(provider);
    json[QStringLiteral("siteURL")] = siteURL;
    if (deployHookURL)
        json[QStringLiteral("deployHookURL")] = *deployHookURL;
    return json;
}

WebDeployConfig WebDeployConfig::fromJson(const QJsonValue &value, const QString &path)
{
    const JsonRecordReader reader(value, path);
    WebDeployConfig config;
    const auto text = [&](const QString &key, QString &field) {
        if (const auto read = reader.optionalString(key))
            field = *read;
    };
    const auto flag = [&](const QString &key, bool &field) {
        if (const auto read = reader.optionalBoolean(key))
            field = *read;
    };
    text(QStringLiteral("websiteRepoPath"), config.websiteRepoPath);
    text(QStringLiteral("downloadsRelativePath"), config.downloadsRelativePath);
    text(QStringLiteral("indexHtmlRelativePath"), config.indexHtmlRelativePath);
    flag(QStringLiteral("gitCommitAndPush"), config.gitCommitAndPush);
    text(QStringLiteral("gitBranch"), config.gitBranch);
    config.websiteRepoRemoteURL = reader.optionalString(QStringLiteral("websiteRepoRemoteURL"));
    flag(QStringLiteral("enableShortcuts"), config.enableShortcuts);
    if (const auto raw = reader.optionalString(QStringLiteral("provider"))) {
        const auto provider = webHostingProviderFromRawValue(*raw);
        if (!provider)
            throwDataCorrupted(reader.pathOf(QStringLiteral("provider")),
                QStringLiteral("\"%1\" is not a hosting provider").arg(*raw));
        config.provider = *provider;
    }
    text(QStringLiteral("siteURL"), config.siteURL);
    config.deployHookURL = reader.optionalString(QStringLiteral("deployHookURL"));
    return config;
}
