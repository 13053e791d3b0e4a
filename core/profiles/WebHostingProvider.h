#pragma once

// The hosting service of an app's download site, stored as its raw text ("github_pages").

#include <QList>
#include <QString>
#include <optional>

enum class WebHostingProvider { cloudflarePages, vercel, netlify, githubPages, custom };

QString rawValue(WebHostingProvider provider);
std::optional<WebHostingProvider> webHostingProviderFromRawValue(const QString &text);
QList<WebHostingProvider> allWebHostingProviders();

QString displayName(WebHostingProvider provider);
QString shortName(WebHostingProvider provider);
QString symbolName(WebHostingProvider provider);
// An example address for input fields; never used as a real address.
QString siteURLPlaceholder(WebHostingProvider provider);
