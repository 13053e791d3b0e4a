#pragma once

// Where usage events and crash reports go: the analytics project token and ingestion host from the program's
// own Info.plist. An empty token, or a host that is not an http or https address, means nothing is sent.

#include <QString>
#include <QUrl>

struct MonitoringConfiguration
{
    QString projectToken;
    QUrl host;
    QString appVersion; // "0.1.0 (1)": the program's version and build, for crash reports

    bool isConfigured() const;
    // The upload address: the host's "/batch/" path.
    QUrl batchURL() const;

    // Reads "PostHogProjectToken", "PostHogHost" and the bundle version keys; a missing or unreadable file
    // gives an unconfigured value.
    static MonitoringConfiguration fromInfoPlist(const QString &path = QStringLiteral(":/Info.plist"));
};
