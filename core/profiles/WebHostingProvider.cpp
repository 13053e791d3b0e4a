/*
 * Turns a hosting service into its stored text and its display texts, and stored text back into a
 * service. One switch holds the texts of each service, the public functions each pick one column
 * of it, and reading back searches the listed services for a matching stored text. A new service
 * therefore needs an entry in both the switch and the list.
 */
#include "WebHostingProvider.h"

namespace {

struct ProviderTexts
{
    const char *raw;
    const char *display;
    const char *shortName;
    const char *symbol;
    const char *placeholder;
};

ProviderTexts texts(WebHostingProvider provider)
{
    switch (provider) {
    case WebHostingProvider::cloudflarePages:
        return {"cloudflare", "Cloudflare Pages", "Cloudflare", "bolt.horizontal.fill", "https://my-app.pages.dev"};
    case WebHostingProvider::vercel:
        return {"vercel", "Vercel", "Vercel", "triangle.fill", "https://my-app.vercel.app"};
    case WebHostingProvider::netlify:
        return {"netlify", "Netlify", "Netlify", "diamond.fill", "https://my-app.netlify.app"};
    case WebHostingProvider::githubPages:
        return {"github_pages", "GitHub Pages", "GitHub Pages", "globe", "https://username.github.io/my-app"};
    case WebHostingProvider::custom:
        return {"custom", "Custom / Other", "Custom", "server.rack", "https://downloads.example.com"};
    }
    // Reached only by a value outside the enumerators, such as one cast from a stray integer; its
    // texts are then empty.
    return {"", "", "", "", ""};
}

} // namespace

QString rawValue(WebHostingProvider provider)
{
    return QString::fromUtf8(texts(provider).raw);
}

std::optional<WebHostingProvider> webHostingProviderFromRawValue(const QString &text)
{
    // The match is exact and case-sensitive: "vercel" is found, "Vercel" is not.
    for (WebHostingProvider provider : allWebHostingProviders()) {
        if (rawValue(provider) == text)
            return provider;
    }
    return std::nullopt;
}

QList<WebHostingProvider> allWebHostingProviders()
{
    // A service left out here would still be written by rawValue() but no longer be read back.
    return {WebHostingProvider::cloudflarePages, WebHostingProvider::vercel, WebHostingProvider::netlify,
        WebHostingProvider::githubPages, WebHostingProvider::custom};
}

QString displayName(WebHostingProvider provider)
{
    return QString::fromUtf8(texts(provider).display);
}

QString shortName(WebHostingProvider provider)
{
    return QString::fromUtf8(texts(provider).shortName);
}

QString symbolName(WebHostingProvider provider)
{
    return QString::fromUtf8(texts(provider).symbol);
}

QString siteURLPlaceholder(WebHostingProvider provider)
{
    return QString::fromUtf8(texts(provider).placeholder);
}
