/*
 * These tests run WebsiteTemplateGenerator against temporary folders and compare what it leaves on
 * disk, byte for byte, with the texts its own functions return. The scaffold tests start from an
 * empty, foreign or blocked folder and check which files appear, which are replaced and which are
 * kept. The page tests search the generated HTML for literal fragments, so a change in spacing or
 * attribute order fails them. Small helpers list a folder's files, cut an inline picture out of a
 * page and read its PNG fields. Each test builds its own state, so they can run in any order.
 */
#include "QtPrinters.h"
#include "TestFiles.h"
#include "ToolTestSupport.h"
#include "publishing/WebsiteTemplateGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Returns files only, hidden ones included, by path relative to `folder`. An empty subfolder
// leaves no trace in the result and has to be checked separately.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, so the list is sorted to make it comparable with a literal
    // one.
    files.sort();
    return files;
}

// The zero defaults stay when a picture is empty or lacks the chunk, so a picture that was not
// found fails the size checks.
struct PngHeader
{
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
    int colourType = 0;
    QByteArray profileName;
};

// The IHDR fields and the iCCP profile name of a PNG.
PngHeader readPng(const QByteArray &png)
{
    PngHeader header;
    // A PNG opens with an eight-byte signature, and the first chunk follows it.
    qsizetype at = 8;
    // A chunk's length and kind take eight bytes. When fewer are left, as with an empty array, the
    // loop ends without reading.
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray kind = png.mid(at + 4, 4);
        // `mid` stops at the end of the array, so a length that is too large yields shorter data.
        const QByteArray data = png.mid(at + 8, length);
        if (kind == "IHDR") {
            header.width = qFromBigEndian<quint32>(data.constData());
            header.height = qFromBigEndian<quint32>(data.constData() + 4);
            header.depth = static_cast<unsigned char>(data.at(8));
            header.colourType = static_cast<unsigned char>(data.at(9));
        } else if (kind == "iCCP") {
            // The chunk's data begins with the profile name, closed by a zero byte; the compressed
            // profile after it is ignored.
            header.profileName = data.left(data.indexOf('\0'));
        }
        // Four bytes each for length, kind and checksum surround the data. An IHDR with 13 bytes
        // of data at offset 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return header;
}

// Decodes the inline PNG of the first `img` whose `class` is directly followed by `src`.
// `imageClass` goes into the pattern unescaped, so it must hold no characters special to regular
// expressions. Without a match the capture is empty, and so is the result.
QByteArray dataAddress(const QString &page, const QString &imageClass)
{
    const QRegularExpression image(QStringLiteral("<img class=\"") + imageClass
        + QStringLiteral("\" src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    return QByteArray::fromBase64(image.match(page).captured(1).toLatin1());
}

} // namespace

// Covers the first run and the repeated one: missing files are created, the icon is replaced each
// time, and an existing page or README is left alone.
TEST(WebsiteTemplateGenerator, ScaffoldsAnEmptyFolder)
{
    QTemporaryDir temporary;
    // Neither `new` nor `site` exists yet, so the scaffold has to create the parent folder too.
    const QString site = temporary.filePath(QStringLiteral("new/site"));
    WebsiteTemplateGenerator::scaffoldWebsite(site, QStringLiteral("Notes"), std::nullopt);
    EXPECT_EQ(filesBelow(site), QStringList({"README.md", "index.html"}));
    // With no icon given the downloads folder is empty, which the file list above cannot show.
    EXPECT_TRUE(QFileInfo(site + QStringLiteral("/downloads")).isDir());
    EXPECT_EQ(QString::fromUtf8(readFile(site + QStringLiteral("/index.html"))),
        WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Notes")));
    EXPECT_EQ(readFile(site + QStringLiteral("/README.md")),
        QByteArray(
            "# Notes Website\nScaffolded with [Vellport](https://github.com/vellport/vellport) for macOS distribution "
            "and Sparkle feed hosting.\n"));

    // Icon bytes land as "downloads/icon.png"; a second run changes nothing else.
    const QByteArray page = readFile(site + QStringLiteral("/index.html"));
    // The README now differs from the generated text, so a later run that rewrote it would be
    // noticed.
    writeFile(site + QStringLiteral("/README.md"), "# Mine\n");
    // Two runs with different bytes show that an icon already in place is overwritten: "png-2"
    // must be what remains.
    WebsiteTemplateGenerator::scaffoldWebsite(site, QStringLiteral("Notes"), QByteArray("png-1"));
    WebsiteTemplateGenerator::scaffoldWebsite(site, QStringLiteral("Notes"), QByteArray("png-2"));
    EXPECT_EQ(filesBelow(site), QStringList({"README.md", "downloads/icon.png", "index.html"}));
    EXPECT_EQ(readFile(site + QStringLiteral("/downloads/icon.png")), QByteArray("png-2"));
    EXPECT_EQ(readFile(site + QStringLiteral("/index.html")), page);
    EXPECT_EQ(readFile(site + QStringLiteral("/README.md")), QByteArray("# Mine\n"));
}

// A website whose releases go to another downloads folder: the icon lands there and every link of the page leads
// there; the default folder keeps the page as it was. A folder outside the website is refused before anything is
// written.
TEST(WebsiteTemplateGenerator, ThePageLinksIntoTheDownloadsFolderOfTheSettings)
{
    QTemporaryDir temporary;
    const QString site = temporary.filePath(QStringLiteral("site"));
    WebsiteTemplateGenerator::scaffoldWebsite(site, QStringLiteral("Orbit"), QByteArray("png"), QStringLiteral("files/mac"));
    EXPECT_EQ(filesBelow(site), QStringList({"README.md", "files/mac/icon.png", "index.html"}));
    // The folder from the settings takes the place of the default one; creating both would also be
    // wrong.
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/downloads")));
    const QString page = QString::fromUtf8(readFile(site + QStringLiteral("/index.html")));
    EXPECT_EQ(page, WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Orbit"), QStringLiteral("files/mac")));
    for (const char *expected : {
             "<link rel=\"icon\" id=\"favicon\" href=\"files/mac/icon.png\" type=\"image/png\">",
             "<img class=\"app-icon\" src=\"files/mac/icon.png\"",
             "<a class=\"download\" href=\"files/mac/Orbit.dmg\">",
             "icon.src = \"files/mac/icon.png\";",
         }) {
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    }
    // Catches a link left on the default folder in a place the fragments above do not list.
    EXPECT_FALSE(page.contains(QStringLiteral("downloads/")));

    const QString standard = WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Orbit"));
    EXPECT_EQ(WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Orbit"), QStringLiteral("downloads")), standard);
    // A null folder counts as not set and gives the same page as "downloads".
    EXPECT_EQ(WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Orbit"), QString()), standard);
    EXPECT_TRUE(standard.contains(QStringLiteral("<a class=\"download\" href=\"downloads/Orbit.dmg\">")));
    // Each path segment is percent-encoded as UTF-8 while the slashes between them stay. "my
    // files/a:b" becomes "my%20files/a%3Ab", "é" becomes its two bytes "%C3%A9", and a slash at
    // the end is dropped.
    const struct
    {
        QString folder;
        QString form;
    } folders[] = {
        {QStringLiteral("files/mac"), QStringLiteral("files/mac")},
        {QStringLiteral("my files/a:b"), QStringLiteral("my%20files/a%3Ab")},
        {QStringLiteral("Téléchargements/"), QStringLiteral("T%C3%A9l%C3%A9chargements")},
    };
    for (const auto &f : folders)
        EXPECT_EQ(WebsiteTemplateGenerator::folderForm(f.folder), f.form) << f.folder.toStdString();

    // One row for each refusal: climbing out with "..", an absolute path, and a path inside
    // `.git`, which has a message of its own.
    const struct
    {
        QString folder;
        QString refusal;
    } refused[] = {
        {QStringLiteral("../outside"),
            QStringLiteral("The website path '../outside' must stay inside the website repository.")},
        {QStringLiteral("/srv/downloads"),
            QStringLiteral("The website path '/srv/downloads' must stay inside the website repository.")},
        {QStringLiteral(".git/downloads"),
            QStringLiteral("The website path '.git/downloads' must stay out of the website repository's .git folder.")},
    };
    for (const auto &r : refused) {
        // All rows share this path, which works because no refused call may create it.
        const QString elsewhere = temporary.filePath(QStringLiteral("refused"));
        EXPECT_EQ(expectVellportError([&] {
            WebsiteTemplateGenerator::scaffoldWebsite(elsewhere, QStringLiteral("Orbit"), QByteArray("png"), r.folder);
        }).message(),
            r.refusal);
        EXPECT_FALSE(QFileInfo::exists(elsewhere)) << r.folder.toStdString();
    }
}

// An existing page is replaced only when its bytes equal the first-generation page for the same
// app name; the smallest difference marks it as the user's.
TEST(WebsiteTemplateGenerator, UpgradesOnlyAnUntouchedFirstGenerationPage)
{
    QTemporaryDir temporary;
    const QString app = QStringLiteral("Notes");
    const QString legacy = WebsiteTemplateGenerator::legacyDownloadPageHTML(app);
    // Only the first row matches exactly. The others differ by one line break, by the app's name,
    // by bytes that are not valid UTF-8, or entirely.
    const struct
    {
        const char *what;
        QByteArray page;
        bool upgraded;
    } cases[] = {
        {"untouched", legacy.toUtf8(), true},
        {"one more line break", (legacy + QLatin1Char('\n')).toUtf8(), false},
        {"another app's page", WebsiteTemplateGenerator::legacyDownloadPageHTML(QStringLiteral("Other")).toUtf8(),
            false},
        {"not UTF-8", QByteArray("<html>\xff\xfe</html>"), false},
        {"the user's own", QByteArray("<h1>Hello</h1>"), false},
    };
    for (const auto &c : cases) {
        // The row's name doubles as its folder, so each case starts with a website of its own.
        const QString site = temporary.filePath(QString::fromLatin1(c.what));
        writeFile(site + QStringLiteral("/index.html"), c.page);
        WebsiteTemplateGenerator::scaffoldWebsite(site, app, std::nullopt);
        const QByteArray after = readFile(site + QStringLiteral("/index.html"));
        // The comparison is made on bytes, because decoding the row that is not UTF-8 would
        // already change it.
        EXPECT_EQ(after, c.upgraded ? WebsiteTemplateGenerator::defaultHTML(app).toUtf8() : c.page) << c.what;
    }

    // The first-generation page: the raw name in its four places.
    const QString raw = WebsiteTemplateGenerator::legacyDownloadPageHTML(QStringLiteral("A&B"));
    EXPECT_TRUE(raw.contains(QStringLiteral("<title>A&B for macOS</title>")));
    EXPECT_TRUE(raw.contains(QStringLiteral("alt=\"A&B Icon\"")));
    EXPECT_TRUE(raw.contains(QStringLiteral("<h1>A&B</h1>")));
    EXPECT_TRUE(raw.contains(QStringLiteral("href=\"downloads/A&B.dmg\"")));
    // The current page carries this marker and the first-generation page does not, which tells the
    // two apart.
    EXPECT_FALSE(raw.contains(QStringLiteral("vellport-template")));
}

// One name needs several forms in the same page: HTML-escaped in text and attributes,
// percent-encoded in the download link. The README takes it raw.
TEST(WebsiteTemplateGenerator, NameFormsInThePage)
{
    const QString page = WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Salt & Pepper's <Beta>"));
    // The HTML form. In the link the same "&" becomes "%26" and "<" becomes "%3C", while the
    // apostrophe stays as it is.
    const QString text = QStringLiteral("Salt &amp; Pepper&#39;s &lt;Beta&gt;");
    for (const QString &expected : {
             QStringLiteral("<title>") + text + QStringLiteral(" for macOS</title>"),
             QStringLiteral("<meta name=\"description\" content=\"Download ") + text + QStringLiteral(" for macOS.\">"),
             QStringLiteral("<h1 id=\"app-title\">") + text + QStringLiteral("</h1>"),
             QStringLiteral("<p class=\"description\">") + text + QStringLiteral(" for macOS</p>"),
             QStringLiteral("aria-label=\"") + text + QStringLiteral(" app icon\""),
             QStringLiteral("alt=\"") + text + QStringLiteral(" app icon\""),
             QStringLiteral("<span class=\"footer-meta\">") + text + QStringLiteral(" for macOS</span>"),
             QStringLiteral("<a class=\"download\" href=\"downloads/Salt%20%26%20Pepper's%20%3CBeta%3E.dmg\">"),
         }) {
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString();
    }
    // The fragments above show the escaped places; this one shows that no other place holds the
    // raw tag.
    EXPECT_FALSE(page.contains(QStringLiteral("<Beta>")));

    // A slash must become "%2F", or "A/B" would point into a folder "A". "?" and "#" would end the
    // path of a link, and a bare "%" would start an escape. "=", "@" and "~" stay. A lone
    // surrogate is not valid text, and the name falls back to "app".
    const struct
    {
        QString name;
        QString file;
    } files[] = {
        {QStringLiteral("A/B"), QStringLiteral("A%2FB")},
        {QStringLiteral("Why?#50%"), QStringLiteral("Why%3F%2350%25")},
        {QStringLiteral("Café \"2\""), QStringLiteral("Caf%C3%A9%20%222%22")},
        {QStringLiteral("a;b=c@d~e"), QStringLiteral("a%3Bb=c@d~e")},
        {QString(QChar(0xD800)), QStringLiteral("app")},
    };
    for (const auto &f : files)
        EXPECT_EQ(WebsiteTemplateGenerator::fileForm(f.name), f.file) << f.name.toStdString();

    // A name that looks like a placeholder stays as it is.
    EXPECT_TRUE(WebsiteTemplateGenerator::defaultHTML(QStringLiteral("{{FALLBACK_ICON}}"))
                    .contains(QStringLiteral("<h1 id=\"app-title\">{{FALLBACK_ICON}}</h1>")));
    // The README keeps the raw name.
    EXPECT_TRUE(WebsiteTemplateGenerator::defaultReadme(QStringLiteral("A & <B>"))
                    .startsWith(QStringLiteral("# A & <B> Website\n")));
}

// Pins the parts of the page that its look and its script depend on.
TEST(WebsiteTemplateGenerator, PageStructureAndLook)
{
    const QString page = WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Notes"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">")));
    // The `onerror` attribute among these matters when a website is scaffolded without an icon:
    // `downloads/icon.png` is then missing, and the image hides itself.
    for (const char *expected : {
             "<meta charset=\"UTF-8\">",
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
             "<meta name=\"color-scheme\" content=\"light dark\">",
             "<meta name=\"vellport-template\" content=\"2\">",
             "<link rel=\"icon\" id=\"favicon\" href=\"downloads/icon.png\" type=\"image/png\">",
             "<div class=\"page\">",
             "<div class=\"hero-card\">",
             "<img class=\"app-icon\" src=\"downloads/icon.png\" alt=\"Notes app icon\" width=\"140\" height=\"140\" "
             "onerror=\"this.hidden=true\">",
             "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\" "
             "stroke-linecap=\"round\" stroke-linejoin=\"round\" aria-hidden=\"true\"><path d=\"M12 3v12m-5-5 5 5 "
             "5-5M5 16v5h14v-5\"/></svg>Download for macOS",
             "<div class=\"footer-inner\">",
             "<span>Distributed with Vellport</span>",
             "width=\"22\" height=\"22\"",
             "icon.crossOrigin = \"anonymous\"",
             "context.roundRect(0, 0, 64, 64, 14.3)",
             "context.arc(32, 32, 32, 0, Math.PI * 2)",
             "prefers-reduced-motion: reduce",
             "@media (max-width: 640px)",
             "--card-shadow: 0 1px 3px rgba(0,0,0,0.04), 0 20px 48px rgba(0,0,0,0.06);",
             "--card-shadow: 0 1px 3px rgba(0,0,0,0.2), 0 24px 56px rgba(0,0,0,0.4);",
             "--blue-shadow: rgba(41, 151, 255, 0.35);",
         }) {
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    }
}

// Both inline pictures must not depend on the app's name, so two pages with different names are
// compared.
TEST(WebsiteTemplateGenerator, InlinePicturesAreTheSameForEveryPage)
{
    const QString first = WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Notes"));
    const QString second = WebsiteTemplateGenerator::defaultHTML(QStringLiteral("Other App"));
    const QByteArray fallback = dataAddress(first, QStringLiteral("fallback"));
    const QByteArray product = dataAddress(first, QStringLiteral("vellport-icon"));
    EXPECT_EQ(fallback, dataAddress(second, QStringLiteral("fallback")));
    EXPECT_EQ(product, dataAddress(second, QStringLiteral("vellport-icon")));
    // Encoding the decoded bytes again must give the generator's own text, which ties the picture
    // in the page to that function.
    EXPECT_EQ(QString::fromLatin1(fallback.toBase64()), WebsiteTemplateGenerator::fallbackIconBase64());

    // Two empty arrays would pass the comparisons above; the header checks also prove that the
    // pictures were found. Colour type 6 is RGB with alpha.
    const PngHeader fallbackHeader = readPng(fallback);
    EXPECT_EQ(fallbackHeader.width, 280u);
    EXPECT_EQ(fallbackHeader.height, 280u);
    EXPECT_EQ(fallbackHeader.depth, 16);
    EXPECT_EQ(fallbackHeader.colourType, 6);
    EXPECT_EQ(fallbackHeader.profileName, QByteArray("Display P3"));
    const PngHeader productHeader = readPng(product);
    EXPECT_EQ(productHeader.width, 96u);
    EXPECT_EQ(productHeader.depth, 8);
    EXPECT_EQ(productHeader.colourType, 6);
}

// A failure of the file system must reach the caller as a VellportError that names the path.
TEST(WebsiteTemplateGenerator, FileSystemErrorsStopTheScaffold)
{
    QTemporaryDir temporary;
    const QString blocked = temporary.filePath(QStringLiteral("file"));
    // A regular file stands where a parent folder is needed, so creating `file/site` fails
    // whatever the user's permissions are.
    writeFile(blocked, "not a folder");
    const VellportError error = expectVellportError([&] {
        WebsiteTemplateGenerator::scaffoldWebsite(
            blocked + QStringLiteral("/site"), QStringLiteral("Notes"), std::nullopt);
    });
    // Only the path is required, so the rest of the wording may change.
    EXPECT_TRUE(error.message().contains(blocked)) << error.message().toStdString();
}
