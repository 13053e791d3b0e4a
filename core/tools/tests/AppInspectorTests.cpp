/*
 * Builds throwaway app bundles on disk and checks what AppInspector reports about them. A
 * BundleFixture writes the Info.plist and, where a test needs them, an executable and an icon; an
 * inspection then runs to its end and its AppInfo or its error is compared. The fixture's tool
 * environment records the codesign and lipo runs, so tests also check which tools were started and
 * with what. Recorded calls pile up until cleared, so a test clears them before an inspection
 * whose calls it wants to see alone. Output with odd spacing or exit codes comes from small shell
 * scripts placed earlier in the tool search path.
 */
#include "AwaitTask.h"
#include "GitSandbox.h"
#include "MacToolsEnvironment.h"
#include "foundation/VellportError.h"
#include "tools/AppInspector.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <plist/PlistWriter.h>

namespace {

struct BundleFixture
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // Built from folder, so it must stay declared after it. It is only a path at first: the bundle
    // does not exist until a write helper or the test creates it, and the missing-bundle case
    // relies on that.
    QString bundle = folder.filePath(QStringLiteral("Orbit.app"));

    // Replaces any earlier Info.plist, so one bundle can go through several variants. It takes a
    // PlistValue instead of a dictionary so that a test can also write a plist whose root is an
    // array.
    void writeInfo(const PlistValue &value) const
    {
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        QFile out(bundle + QStringLiteral("/Contents/Info.plist"));
        // A fatal assertion can only be used in a function returning void, and it leaves this
        // helper, not the calling test.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PlistWriter::toXml(value).bytes);
    }
    // Creates the parent folders of a path given relative to the bundle. The one-byte default
    // content is for files that merely have to exist.
    void writeFile(const QString &relative, const QByteArray &content = "x") const
    {
        const QString path = bundle + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // A Mach-O executable as the stand-ins read it.
    void writeExecutable(const QString &name, const QStringList &archs) const
    {
        QProcess python;
        // With "-c", Python puts the first extra argument in sys.argv[1]. The tools directory goes
        // there, so that _macho can be imported, and the architectures follow from sys.argv[2] on.
        const QStringList arguments = QStringList {QStringLiteral("-c"),
                                          QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); import _macho; "
                                                         "sys.stdout.buffer.write(_macho.make_executable(sys.argv[2:]))"),
                                          MacToolsEnvironment::toolsDirectory()}
            + archs;
        python.start(QStringLiteral("/usr/bin/python3"), arguments);
        python.waitForFinished(kHangGuardMs);
        writeFile(QStringLiteral("Contents/MacOS/") + name, python.readAllStandardOutput());
    }
    // Puts a shell script named `tool` before the stand-ins.
    void overrideTool(const QString &tool, const QByteArray &body)
    {
        const QString path = folder.filePath(QStringLiteral("bin/") + tool);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("#!/bin/sh\n" + body + "\n");
        // Closing flushes the buffered text, so the script is complete before an inspection runs
        // it.
        out.close();
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        // The first match wins: the fixture's own "bin", then the tools directory, then the system
        // folders. Overriding codesign therefore leaves an earlier lipo override in place, and a
        // tool that is not overridden is still looked up in the tools directory.
        tools.setVariable("VELLPORT_TOOL_SEARCH_PATH",
            QFileInfo(path).absolutePath().toUtf8() + ':' + MacToolsEnvironment::toolsDirectory().toUtf8() + ":/usr/bin:/bin");
    }
    AppInfo inspect(CancellationToken cancel = {}) const { return awaitTask(AppInspector().inspect(bundle, cancel)); }
    // Joins code and message, so code 404 with "App bundle not found at ..." becomes "404 App
    // bundle not found at ...". An empty result means the inspection succeeded. Exceptions of
    // other types pass through and fail the test.
    QString failure() const
    {
        try {
            inspect();
        } catch (const VellportError &error) {
            return QString::number(error.code()) + QLatin1Char(' ') + error.message();
        }
        return {};
    }
};

// Name and display name differ, as do version and build, so a test can tell which key a field was
// read from.
PlistDictionary fullInfo()
{
    PlistDictionary info;
    info.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.orbit"));
    info.insert(QStringLiteral("CFBundleName"), QStringLiteral("Orbit"));
    info.insert(QStringLiteral("CFBundleDisplayName"), QStringLiteral("Orbit Pro"));
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4.1"));
    info.insert(QStringLiteral("CFBundleVersion"), QStringLiteral("241"));
    info.insert(QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("14.0"));
    info.insert(QStringLiteral("SUFeedURL"), QStringLiteral("https://example.com/downloads/appcast.xml"));
    info.insert(QStringLiteral("CFBundleExecutable"), QStringLiteral("Orbit"));
    info.insert(QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon"));
    return info;
}

TEST(AppInspector, ReadsASignedUniversalApp)
{
    BundleFixture fixture;
    fixture.writeInfo(fullInfo());
    fixture.writeExecutable(QStringLiteral("Orbit"), {QStringLiteral("x86_64"), QStringLiteral("arm64")});
    fixture.writeFile(QStringLiteral("Contents/Resources/AppIcon.icns"));
    // Signing comes after every file is written, because a signature covers the bundle's contents.
    QProcess sign;
    sign.start(QStringLiteral("codesign"), {QStringLiteral("--force"), QStringLiteral("--deep"), QStringLiteral("--sign"),
                                               QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)"), fixture.bundle});
    sign.waitForFinished(kHangGuardMs);
    ASSERT_EQ(sign.exitCode(), 0) << sign.readAllStandardError().toStdString();
    // Forgets what was recorded while signing, so the two calls counted below belong to the
    // inspection.
    fixture.tools.clearCalls();

    const AppInfo info = fixture.inspect();
    EXPECT_EQ(info.appURL, fixture.bundle);
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("com.example.orbit"));
    // CFBundleDisplayName wins over CFBundleName, which is just "Orbit".
    EXPECT_EQ(info.displayName, QStringLiteral("Orbit Pro"));
    EXPECT_EQ(info.version, QStringLiteral("2.4.1"));
    EXPECT_EQ(info.build, QStringLiteral("241"));
    EXPECT_EQ(info.minimumOSVersion, QStringLiteral("14.0"));
    EXPECT_EQ(info.sparkleFeedURL, QStringLiteral("https://example.com/downloads/appcast.xml"));
    EXPECT_EQ(info.executableURL, fixture.bundle + QStringLiteral("/Contents/MacOS/Orbit"));
    EXPECT_EQ(info.iconURL, fixture.bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"));
    EXPECT_TRUE(info.isCodesigned);
    // The team is the part in parentheses of the signing identity used above.
    EXPECT_EQ(info.signingTeam, QStringLiteral("VPTEST1234"));
    EXPECT_EQ(info.architectures, QStringList({QStringLiteral("x86_64"), QStringLiteral("arm64")}));

    const auto calls = fixture.tools.calls();
    // Fatal because the list is indexed below. The order is checked too: codesign on the bundle,
    // then lipo on the executable.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].tool, QStringLiteral("codesign"));
    EXPECT_EQ(calls[0].arguments, QStringList({QStringLiteral("-dvvv"), fixture.bundle}));
    EXPECT_EQ(calls[1].tool, QStringLiteral("lipo"));
    EXPECT_EQ(calls[1].arguments, QStringList({QStringLiteral("-archs"), fixture.bundle + QStringLiteral("/Contents/MacOS/Orbit")}));
}

TEST(AppInspector, OnlyAMissingBundleOrAnUnreadableInfoPlistFail)
{
    BundleFixture fixture;
    EXPECT_EQ(fixture.failure(), QStringLiteral("404 App bundle not found at ") + fixture.bundle);
    // The missing bundle is noticed before any tool is started.
    EXPECT_TRUE(fixture.tools.calls().isEmpty());

    // Three causes share one message: no Info.plist at all, a well-formed plist whose root is an
    // array, and XML that breaks off.
    QDir().mkpath(fixture.bundle);
    EXPECT_EQ(fixture.failure(), QStringLiteral("400 Invalid Info.plist inside Orbit.app"));
    fixture.writeInfo(PlistArray {PlistValue(QStringLiteral("a"))});
    EXPECT_EQ(fixture.failure(), QStringLiteral("400 Invalid Info.plist inside Orbit.app"));
    fixture.writeFile(QStringLiteral("Contents/Info.plist"), "<plist><dict><key>broken");
    EXPECT_EQ(fixture.failure(), QStringLiteral("400 Invalid Info.plist inside Orbit.app"));
}

TEST(AppInspector, GapsAreFilledWithFallbacks)
{
    BundleFixture fixture;
    // An empty dictionary is still a valid plist, so the inspection succeeds and the fields show
    // their fallbacks.
    fixture.writeInfo(PlistDictionary());
    const AppInfo empty = fixture.inspect();
    EXPECT_EQ(empty.bundleIdentifier, QStringLiteral("unknown.bundle.id"));
    // Without any name key, the name comes from the bundle's folder: "Orbit.app" gives "Orbit".
    EXPECT_EQ(empty.displayName, QStringLiteral("Orbit"));
    EXPECT_EQ(empty.version, QStringLiteral("1.0.0"));
    EXPECT_EQ(empty.build, QStringLiteral("1"));
    EXPECT_EQ(empty.minimumOSVersion, QStringLiteral("13.0"));
    EXPECT_FALSE(empty.sparkleFeedURL);
    EXPECT_FALSE(empty.iconURL);
    EXPECT_FALSE(empty.executableURL);
    EXPECT_TRUE(empty.architectures.isEmpty());
    EXPECT_FALSE(empty.isCodesigned);
    // The signature is queried even for a bare bundle, but lipo is skipped when there is no
    // executable to pass to it.
    EXPECT_EQ(fixture.tools.calls(QStringLiteral("codesign")).size(), 1);
    EXPECT_TRUE(fixture.tools.calls(QStringLiteral("lipo")).isEmpty());

    // Values of another type count as absent; an empty text is kept.
    PlistDictionary odd;
    // The number 42 is not turned into "42"; the build falls back to "1".
    odd.insert(QStringLiteral("CFBundleVersion"), qint64(42));
    // Present but empty, so it is used and CFBundleName is not consulted.
    odd.insert(QStringLiteral("CFBundleDisplayName"), QString());
    odd.insert(QStringLiteral("CFBundleName"), QStringLiteral("Named"));
    // No such file is written, so there is no executable path and lipo does not run.
    odd.insert(QStringLiteral("CFBundleExecutable"), QStringLiteral("Missing"));
    // The file exists under exactly this name and is still not found: upper-case "ICNS" does not
    // count as the extension, so the name looked for is "Icon.ICNS.icns".
    odd.insert(QStringLiteral("CFBundleIconFile"), QStringLiteral("Icon.ICNS"));
    fixture.writeInfo(odd);
    fixture.writeFile(QStringLiteral("Contents/Resources/Icon.ICNS"));
    fixture.tools.clearCalls();
    const AppInfo typed = fixture.inspect();
    EXPECT_EQ(typed.build, QStringLiteral("1"));
    EXPECT_EQ(typed.displayName, QString());
    EXPECT_FALSE(typed.executableURL);
    EXPECT_FALSE(typed.iconURL);
    EXPECT_TRUE(fixture.tools.calls(QStringLiteral("lipo")).isEmpty());
}

TEST(AppInspector, TheIconFileIsFoundWithOrWithoutItsExtension)
{
    BundleFixture fixture;
    fixture.writeFile(QStringLiteral("Contents/Resources/AppIcon.icns"));
    fixture.writeFile(QStringLiteral("Contents/Resources/Icon.ICNS.icns"));
    // Only a lower-case ".icns" counts as already present. "AppIcon" gains it, "AppIcon.icns"
    // stays as it is, and "Icon.ICNS" becomes "Icon.ICNS.icns". A name without a matching file
    // gives no icon.
    const std::vector<std::pair<const char *, std::optional<QString>>> cases {
        {"AppIcon", QStringLiteral("AppIcon.icns")},
        {"AppIcon.icns", QStringLiteral("AppIcon.icns")},
        {"Icon.ICNS", QStringLiteral("Icon.ICNS.icns")},
        {"Absent", std::nullopt},
    };
    for (const auto &[name, expected] : cases) {
        PlistDictionary info;
        info.insert(QStringLiteral("CFBundleIconFile"), QString::fromUtf8(name));
        fixture.writeInfo(info);
        const std::optional<QString> icon = fixture.inspect().iconURL;
        EXPECT_EQ(icon, expected ? std::optional(fixture.bundle + QStringLiteral("/Contents/Resources/") + *expected) : std::nullopt)
            << name;
    }
}

TEST(AppInspector, TheSignatureLinesAreReadAsCodesignPrintsThem)
{
    BundleFixture fixture;
    PlistDictionary info;
    info.insert(QStringLiteral("CFBundleExecutable"), QStringLiteral("Orbit"));
    fixture.writeInfo(info);
    // The content does not matter, since the lipo script ignores its argument, but the file must
    // exist or lipo would not be run.
    fixture.writeFile(QStringLiteral("Contents/MacOS/Orbit"));
    // Leading, doubled and trailing blanks must not produce empty entries, and the printed order
    // is kept.
    fixture.overrideTool(QStringLiteral("lipo"), "printf '  arm64   x86_64 \\n'");
    struct Case
    {
        QByteArray script;
        bool signedApp;
        std::optional<QString> team;
    };
    // The exit status alone decides isCodesigned, and the team is read separately from standard
    // error, so "not set" is reported even with exit 1. The first TeamIdentifier line wins over
    // SECOND and loses its surrounding blanks. A line with text only before the marker yields that
    // text, and a line on standard output is ignored.
    const std::vector<Case> cases {
        {"echo 'Executable=/x' >&2; echo 'TeamIdentifier= \tAB12CD34EF \t' >&2; echo 'TeamIdentifier=SECOND' >&2", true,
            QStringLiteral("AB12CD34EF")},
        {"echo 'TeamIdentifier=not set' >&2; exit 1", false, QStringLiteral("not set")},
        {"echo 'x TeamIdentifier=' >&2", true, QStringLiteral("x")},
        {"echo 'code object is not signed at all' >&2; exit 1", false, std::nullopt},
        {"echo 'TeamIdentifier=ON STDOUT'; exit 0", true, std::nullopt},
    };
    for (const Case &c : cases) {
        fixture.overrideTool(QStringLiteral("codesign"), c.script);
        const AppInfo inspected = fixture.inspect();
        EXPECT_EQ(inspected.isCodesigned, c.signedApp) << c.script.toStdString();
        EXPECT_EQ(inspected.signingTeam, c.team) << c.script.toStdString();
        EXPECT_EQ(inspected.architectures, QStringList({QStringLiteral("arm64"), QStringLiteral("x86_64")}));
    }
    // A failing lipo that prints nothing gives no architectures.
    fixture.overrideTool(QStringLiteral("lipo"), "echo 'fatal error' >&2; exit 1");
    EXPECT_TRUE(fixture.inspect().architectures.isEmpty());
}

TEST(AppInspector, ACancelledInspectionStillCompletesWithFallbacks)
{
    BundleFixture fixture;
    fixture.writeInfo(fullInfo());
    fixture.writeExecutable(QStringLiteral("Orbit"), {QStringLiteral("arm64")});
    CancellationSource source;
    // Cancelled before the inspection starts, so no tool is launched. The Info.plist is still
    // read, and the fields that depend on tools keep their empty values, although an arm64
    // executable is there.
    source.cancel();
    const AppInfo info = fixture.inspect(source.token());
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("com.example.orbit"));
    EXPECT_FALSE(info.isCodesigned);
    EXPECT_FALSE(info.signingTeam);
    EXPECT_TRUE(info.architectures.isEmpty());
    EXPECT_TRUE(fixture.tools.calls().isEmpty());
}

} // namespace
