#pragma once

// Where an app's website repository lies and how a release is published to it. Read leniently: every
// missing key takes its new-app value, so older profile files stay readable.

#include "WebHostingProvider.h"

#include <QJsonObject>
#include <QString>
#include <optional>

struct WebDeployConfig
{
    QString websiteRepoPath;
    QString downloadsRelativePath = QStringLiteral("downloads");
    QString indexHtmlRelativePath = QStringLiteral("index.html");
    bool gitCommitAndPush = false;
    QString gitBranch = QStringLiteral("main");
    std::optional<QString> websiteRepoRemoteURL;
    bool enableShortcuts = false;
    WebHostingProvider provider = WebHostingProvider::cloudflarePages;
    QString siteURL;
    std::optional<QString> deployHookURL;
    // For one release only, never stored: the user skipped website publishing for it, so it publishes from no
    // website folder, neither the one set here nor one found in the app's output folder.
    bool publishingSkipped = false;

    QJsonObject toJson() const;
    // Missing keys and nulls take the defaults; a wrong type or an unknown provider throws JsonDecodingError.
    static WebDeployConfig fromJson(const QJsonValue &value, const QString &path = {});

    friend bool operator==(const WebDeployConfig &, const WebDeployConfig &) = default;
};
