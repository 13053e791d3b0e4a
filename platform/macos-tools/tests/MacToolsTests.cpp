#include "HangGuard.h"
#include "MacToolsEnvironment.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Output and error text stay apart because the tests check which stream a tool writes to:
// codesign, for one, describes a signature on the error stream.
struct ToolRun
{
    int exitCode;
    QString out;
    QString err;
};

ToolRun runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/env"), QStringList {tool} + arguments);
    process.waitForFinished(kHangGuardMs);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError())};
}

TEST(MacToolsEnvironment, StandInsComeFirstAndLogTheirArguments)
{
    MacToolsEnvironment tools;
    const ToolRun run = runTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("/Applications/Xcode.app/Contents/Developer\n"));

    // Calls are logged per tool and without the tool's own name: one call with "-p" here, and none
    // for codesign, which was not run.
    const auto calls = tools.calls(QStringLiteral("xcode-select"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().arguments, QStringList {QStringLiteral("-p")});
    EXPECT_TRUE(tools.calls(QStringLiteral("codesign")).isEmpty());
}

TEST(MacToolsEnvironment, FailureSwitchesReachTheToolAndAreRestored)
{
    {
        // The inner scope ends the environment before the last two checks, which look at this
        // process's own variables after the destructor has run.
        MacToolsEnvironment tools;
        tools.setFailure(QStringLiteral("xcode-select"), QStringLiteral("command-line-tools"));
        EXPECT_EQ(runTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")}).out,
            QStringLiteral("/Library/Developer/CommandLineTools\n"));
        // A second setFailure for the same tool replaces the first mode, so "command-line-tools"
        // no longer applies.
        tools.setFailure(QStringLiteral("xcode-select"), QStringLiteral("missing"));
        EXPECT_EQ(runTool(QStringLiteral("xcode-select"), {QStringLiteral("-p")}).exitCode, 2);
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet("VELLPORT_FAIL_XCODE_SELECT"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("VELLPORT_TOOLS_STATE"));
}

TEST(MacToolsEnvironment, FailureVariableNames)
{
    // The name is put in capitals and a hyphen becomes an underscore, as a shell variable name
    // cannot hold a hyphen: "xcode-select" gives XCODE_SELECT after the prefix.
    EXPECT_EQ(macToolFailureVariable(QStringLiteral("notarytool")), QByteArray("VELLPORT_FAIL_NOTARYTOOL"));
    EXPECT_EQ(macToolFailureVariable(QStringLiteral("xcode-select")), QByteArray("VELLPORT_FAIL_XCODE_SELECT"));
}

} // namespace

namespace {

QByteArray bigEndian(quint32 value)
{
    // Takes the highest byte first: 4096 (0x00001000) becomes 00 00 10 00. The universal header
    // needs this order, while the thin header below is little-endian.
    QByteArray bytes;
    for (int shift : {24, 16, 8, 0})
        bytes += char((value >> shift) & 0xFF);
    return bytes;
}

// A Mach-O header written from the published layout, independent of the stand-ins' own writer.
QByteArray thinMachO(quint32 cpuType, quint32 subType)
{
    // The magic 0xFEEDFACF of a 64-bit file, stored lowest byte first. Seven 32-bit fields follow:
    // CPU type, subtype, file type 2 (an executable), then zero for the load command count, their
    // size, the flags and the reserved field. That makes 4 + 28 = 32 bytes, a header with no code
    // behind it.
    QByteArray bytes("\xcf\xfa\xed\xfe", 4);
    for (quint32 value : {cpuType, subType, 2u, 0u, 0u, 0u, 0u}) {
        for (int shift : {0, 8, 16, 24})
            bytes += char((value >> shift) & 0xFF);
    }
    return bytes;
}

QByteArray universalMachO()
{
    const QByteArray x86 = thinMachO(0x01000007, 3);
    const QByteArray arm = thinMachO(0x0100000C, 0);
    // The header is 8 bytes and each of the two entries 20: CPU type, subtype, offset, size and
    // alignment as a power of two (12 means 4096). The offsets 4096 and 8192 must agree with the
    // two resize calls below, which pad with zeros up to where each slice begins. With 32-byte
    // slices the file ends at 8224.
    QByteArray bytes = bigEndian(0xCAFEBABE) + bigEndian(2);
    bytes += bigEndian(0x01000007) + bigEndian(3) + bigEndian(4096) + bigEndian(x86.size()) + bigEndian(12);
    bytes += bigEndian(0x0100000C) + bigEndian(0) + bigEndian(8192) + bigEndian(arm.size()) + bigEndian(12);
    bytes.resize(4096, '\0');
    bytes += x86;
    bytes.resize(8192, '\0');
    return bytes + arm;
}

// App.app with a main executable and a versioned framework, unsigned.
QString makeBundle(const QString &folder)
{
    const QString app = folder + QStringLiteral("/App.app");
    // CFBundleExecutable has to match the file name under Contents/MacOS, and the signing test
    // expects CFBundleIdentifier back as the signature's identifier.
    writeFile(app + QStringLiteral("/Contents/Info.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>App</string>"
        "<key>CFBundleIdentifier</key><string>com.example.App</string></dict></plist>\n");
    writeFile(app + QStringLiteral("/Contents/MacOS/App"), universalMachO());
    writeFile(app + QStringLiteral("/Contents/Resources/readme.txt"), "hello\n");
    const QString framework = app + QStringLiteral("/Contents/Frameworks/Kit.framework");
    writeFile(framework + QStringLiteral("/Versions/B/Kit"), thinMachO(0x0100000C, 0));
    // Both links are relative, so they still resolve inside a copy of the bundle. Kit leads
    // through Versions/Current to Versions/B/Kit, the one real binary of the framework.
    QFile::link(QStringLiteral("B"), framework + QStringLiteral("/Versions/Current"));
    QFile::link(QStringLiteral("Versions/Current/Kit"), framework + QStringLiteral("/Kit"));
    return app;
}

TEST(LipoStandIn, PrintsTheArchitecturesOfThinAndUniversalFiles)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    // The universal file lists its architectures in the order of its entries, x86_64 before arm64.
    // The text file stands for input that is not Mach-O: exit code 1, nothing on standard output
    // and a message that names the path.
    const struct
    {
        QByteArray bytes;
        int exitCode;
        QString out;
    } cases[] = {
        {thinMachO(0x0100000C, 0), 0, QStringLiteral("arm64\n")},
        {thinMachO(0x01000007, 3), 0, QStringLiteral("x86_64\n")},
        {universalMachO(), 0, QStringLiteral("x86_64 arm64\n")},
        {"plain text\n", 1, QString()},
    };
    int index = 0;
    for (const auto &c : cases) {
        const QString path = folder.filePath(QString::number(index++));
        writeFile(path, c.bytes);
        const ToolRun run = runTool(QStringLiteral("lipo"), {QStringLiteral("-archs"), path});
        EXPECT_EQ(run.exitCode, c.exitCode) << path.toStdString();
        EXPECT_EQ(run.out, c.out);
        if (c.exitCode) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("can't figure out the architecture type of: ") + path));
        }
    }
}

TEST(CodesignStandIn, SignsInsideOutAndDescribesTheSignature)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString app = makeBundle(folder.path());
    const QString identity = QStringLiteral("Developer ID Application: Vellport Test Team (VPTEST1234)");
    auto sign = [&](const QString &path) {
        return runTool(QStringLiteral("codesign"),
            {QStringLiteral("--force"), QStringLiteral("--sign"), identity, QStringLiteral("--options"),
                QStringLiteral("runtime"), QStringLiteral("--timestamp"), path});
    };

    // The bundle first: its framework is not signed yet.
    ToolRun run = sign(app);
    // A refused signing must name the nested code that blocks it and leave the bundle unsigned,
    // which the -dvvv call after it confirms by failing as well.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("In subcomponent: ") + app + QStringLiteral("/Contents/Frameworks/Kit.framework")))
        << run.err.toStdString();
    EXPECT_EQ(runTool(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), app}).exitCode, 1);

    // Nested code goes first: the framework's version folder, the framework, the main executable
    // and last the bundle. Signing the bundle earlier fails, as shown above.
    EXPECT_EQ(sign(app + QStringLiteral("/Contents/Frameworks/Kit.framework/Versions/B")).exitCode, 0);
    EXPECT_EQ(sign(app + QStringLiteral("/Contents/Frameworks/Kit.framework")).exitCode, 0);
    EXPECT_EQ(sign(app + QStringLiteral("/Contents/MacOS/App")).exitCode, 0);
    run = sign(app);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    run = runTool(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), app});
    EXPECT_EQ(run.exitCode, 0);
    // The description goes to the error stream even on success, so a caller that reads only
    // standard output gets nothing.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("\nIdentifier=com.example.App\n")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Format=app bundle with Mach-O universal (x86_64 arm64)\n")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("flags=0x10000(runtime)")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Authority=") + identity + QLatin1Char('\n')));
    // The team is the part in parentheses at the end of the identity: "... (VPTEST1234)" gives
    // VPTEST1234.
    EXPECT_TRUE(run.err.contains(QStringLiteral("\nTeamIdentifier=VPTEST1234\n")));

    run = runTool(QStringLiteral("codesign"),
        {QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"),
            QStringLiteral("--verbose=2"), app});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err,
        app + QStringLiteral(": valid on disk\n") + app + QStringLiteral(": satisfies its Designated Requirement\n"));

    // A change after signing breaks the seal; a copy of the bundle keeps its signature.
    const QString copy = folder.filePath(QStringLiteral("copy/App.app"));
    // cp -R puts App.app inside a destination folder that exists; without the folder the bundle
    // itself would be named "copy" and `copy` would point to nothing. The copy has to be taken
    // before the readme changes, as it must still verify afterwards.
    QDir().mkpath(folder.filePath(QStringLiteral("copy")));
    ASSERT_EQ(
        runTool(QStringLiteral("cp"), {QStringLiteral("-R"), app, folder.filePath(QStringLiteral("copy"))}).exitCode,
        0);
    writeFile(app + QStringLiteral("/Contents/Resources/readme.txt"), "changed\n");
    EXPECT_EQ(runTool(QStringLiteral("codesign"), {QStringLiteral("--verify"), app}).exitCode, 1);
    EXPECT_EQ(
        runTool(QStringLiteral("codesign"), {QStringLiteral("--verify"), QStringLiteral("--deep"), copy}).exitCode, 0);
}

TEST(CodesignStandIn, SignsDiskImagesAdHocAndByHash)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("App.dmg"));
    writeFile(image, "disk image bytes");
    // An unsigned file is reported on the error stream with its path in front, and the text must
    // match exactly.
    EXPECT_EQ(runTool(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), image}).err,
        image + QStringLiteral(": code object is not signed at all\n"));

    // The identity "-" asks for an ad hoc signature, which has no certificate behind it and so no
    // team.
    ASSERT_EQ(runTool(QStringLiteral("codesign"),
                  {QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("-"),
                      QStringLiteral("--timestamp"), image})
                  .exitCode,
        0);
    ToolRun run = runTool(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), image});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Format=disk image\n")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Signature=adhoc\n")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("TeamIdentifier=not set\n")));

    // An identity may also be given as a certificate's 40-digit hash. --force lets this signature
    // replace the ad hoc one, and the new team shows that it did.
    ASSERT_EQ(runTool(QStringLiteral("codesign"),
                  {QStringLiteral("--force"), QStringLiteral("--sign"),
                      QStringLiteral("8A2B4C6D8E0F1A3B5C7D9E1F2A4B6C8D0E2F4A6B"), image})
                  .exitCode,
        0);
    EXPECT_TRUE(runTool(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), image})
                    .err.contains(QStringLiteral("TeamIdentifier=VPDEV56789\n")));

    run = runTool(QStringLiteral("codesign"), {QStringLiteral("--sign"), QStringLiteral("Nobody"), image});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("Nobody: no identity found\n"));

    // The image still has a signature from the steps above, so verifying fails because the bytes
    // changed, not because nothing was signed.
    writeFile(image, "changed bytes");
    EXPECT_EQ(runTool(QStringLiteral("codesign"), {QStringLiteral("--verify"), image}).exitCode, 1);
}

TEST(CodesignStandIn, FailureSwitches)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("one.dylib"));
    const QString second = folder.filePath(QStringLiteral("two.dylib"));
    writeFile(first, thinMachO(0x0100000C, 0));
    writeFile(second, thinMachO(0x0100000C, 0) + "2");
    // Three ways for signing to fail, each with exit code 1: an error line, a line without the
    // word "error", and no text at all, where the exit code is the only sign of trouble.
    const struct
    {
        QString mode;
        QString err; // for `first`
    } cases[] = {
        {QStringLiteral("sign-error"),
            first + QStringLiteral(": error: The specified item could not be found in the keychain.\n")},
        {QStringLiteral("sign-note"),
            first + QStringLiteral(": resource fork, Finder information, or similar detritus not allowed\n")},
        {QStringLiteral("sign-silent"), QString()},
    };
    // Limits the signing failures to paths that contain "one": in each mode `first` fails and
    // `second` is signed with no output. This is how a failure in the middle of a series can be
    // played.
    tools.setVariable("VELLPORT_CODESIGN_FAIL_MATCH", "one");
    for (const auto &c : cases) {
        tools.setFailure(QStringLiteral("codesign"), c.mode);
        for (const QString &path : {first, second}) {
            const ToolRun run = runTool(
                QStringLiteral("codesign"), {QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("-"), path});
            EXPECT_EQ(run.exitCode, path == first ? 1 : 0) << c.mode.toStdString();
            EXPECT_EQ(run.err, path == first ? c.err : QString()) << c.mode.toStdString();
        }
    }
    // `second` was signed in the loop, so these failures come from the switch and not from the
    // file. Both modes reach it although the match is still set to "one".
    tools.setFailure(QStringLiteral("codesign"), QStringLiteral("unsigned"));
    EXPECT_EQ(runTool(QStringLiteral("codesign"), {QStringLiteral("-dvvv"), second}).exitCode, 1);
    tools.setFailure(QStringLiteral("codesign"), QStringLiteral("invalid"));
    EXPECT_TRUE(runTool(QStringLiteral("codesign"), {QStringLiteral("-v"), second})
                    .err.contains(QStringLiteral("a sealed resource is missing or invalid")));
}

} // namespace

namespace {

TEST(HdiutilStandIn, ImageKeepsTheFolderTreeThroughAttachDetachAndConvert)
{
    MacToolsEnvironment tools;
    QTemporaryDir work;
    const QString stage = work.filePath(QStringLiteral("stage"));
    const QString binary = stage + QStringLiteral("/Tool.app/Contents/MacOS/Tool");
    writeFile(binary, "binary");
    // These permissions are 0750, checked again after attach, so an executable that lost its
    // execute bit on the way through the image would be noticed.
    QFile::setPermissions(
        binary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    ASSERT_TRUE(QFile::link(QStringLiteral("/Applications"), stage + QStringLiteral("/Applications")));
    const QString image = work.filePath(QStringLiteral("temp.dmg"));
    ASSERT_EQ(runTool(QStringLiteral("hdiutil"),
                  {QStringLiteral("create"), QStringLiteral("-srcfolder"), stage, QStringLiteral("-volname"),
                      QStringLiteral("Tool"), QStringLiteral("-fs"), QStringLiteral("HFS+"), QStringLiteral("-fsargs"),
                      QStringLiteral("-c c=64,a=16,e=16"), QStringLiteral("-format"), QStringLiteral("UDRW"), image,
                      QStringLiteral("-quiet")})
                  .exitCode,
        0);

    const QString mount = work.filePath(QStringLiteral("volume"));
    QDir().mkpath(mount);
    ASSERT_EQ(runTool(QStringLiteral("hdiutil"),
                  {QStringLiteral("attach"), image, QStringLiteral("-mountpoint"), mount, QStringLiteral("-nobrowse"),
                      QStringLiteral("-noautoopen"), QStringLiteral("-readwrite")})
                  .exitCode,
        0);
    // The link must come back as a link to /Applications, not as a copy of what that folder holds.
    EXPECT_EQ(QFileInfo(mount + QStringLiteral("/Applications")).symLinkTarget(), QStringLiteral("/Applications"));
    // std::filesystem gives the bare mode bits, while Qt would add flags for the current user and
    // could not be compared with 0750 directly.
    EXPECT_EQ(
        std::filesystem::status((mount + QStringLiteral("/Tool.app/Contents/MacOS/Tool")).toStdString()).permissions(),
        std::filesystem::perms(0750));
    // Written into the mounted volume, not the stage. It can reach the converted image only if
    // detach saves the volume's changes, which the read through `check` proves later.
    writeFile(mount + QStringLiteral("/.DS_Store"), "layout");
    // A mounted volume carries its name, and its creation time, in a label that belongs to the mount only.
    const QString label = QStringLiteral("/.vellport-volume-label");
    EXPECT_EQ(readFile(mount + label), QByteArray("Tool"));
    // Kept for comparison with the label of the converted image: conversion must carry the
    // creation time over, not start a new one.
    const QDateTime created = QFileInfo(mount + label).lastModified();

    // A mounted read-write image cannot be converted; a failed detach keeps it mounted.
    const QString output = work.filePath(QStringLiteral("Tool.dmg"));
    const QStringList convert {QStringLiteral("convert"), image, QStringLiteral("-format"), QStringLiteral("UDZO"),
        QStringLiteral("-o"), output, QStringLiteral("-quiet")};
    EXPECT_NE(runTool(QStringLiteral("hdiutil"), convert).exitCode, 0);
    tools.setFailure(QStringLiteral("hdiutil"), QStringLiteral("detach"));
    // A refused detach exits with 16 and leaves the volume's files in place. The switch stays on
    // for the next call, where -force gets through all the same.
    EXPECT_EQ(runTool(QStringLiteral("hdiutil"), {QStringLiteral("detach"), mount}).exitCode, 16);
    EXPECT_TRUE(QFile::exists(mount + QStringLiteral("/.DS_Store")));
    EXPECT_EQ(
        runTool(QStringLiteral("hdiutil"), {QStringLiteral("detach"), QStringLiteral("-force"), mount}).exitCode, 0);
    EXPECT_TRUE(QDir(mount).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // An empty mode turns the switch off, so the convert and detach calls below run normally.
    tools.setFailure(QStringLiteral("hdiutil"), {});

    ASSERT_EQ(runTool(QStringLiteral("hdiutil"), convert).exitCode, 0);
    EXPECT_TRUE(readFile(output).startsWith("\x1f\x8b"));
    const QString check = work.filePath(QStringLiteral("check"));
    // `check` was not created beforehand, unlike `mount`, so attach has to make the mount folder
    // itself.
    ASSERT_EQ(runTool(QStringLiteral("hdiutil"),
                  {QStringLiteral("attach"), output, QStringLiteral("-mountpoint"), check, QStringLiteral("-readonly")})
                  .exitCode,
        0);
    EXPECT_EQ(readFile(check + QStringLiteral("/.DS_Store")), QByteArray("layout"));
    EXPECT_EQ(readFile(check + label), QByteArray("Tool"));
    EXPECT_EQ(QFileInfo(check + label).lastModified(), created);
    QProcess listing;
    listing.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), output});
    ASSERT_TRUE(listing.waitForFinished(kHangGuardMs));
    // The label appears in the mounted folder but must not be in the image, or it would pass for
    // one of the packaged files.
    EXPECT_FALSE(listing.readAllStandardOutput().contains(".vellport-volume-label"));
    EXPECT_EQ(readFile(check + QStringLiteral("/Tool.app/Contents/MacOS/Tool")), QByteArray("binary"));
    EXPECT_EQ(runTool(QStringLiteral("hdiutil"), {QStringLiteral("detach"), check}).exitCode, 0);

    // Converting again onto an existing file, or to an unknown format, fails.
    EXPECT_NE(runTool(QStringLiteral("hdiutil"), convert).exitCode, 0);
    // The name of an unknown format is quoted in the message, and no output file may be left
    // behind.
    const ToolRun unknown = runTool(QStringLiteral("hdiutil"),
        {QStringLiteral("convert"), image, QStringLiteral("-format"), QStringLiteral("UDXX"), QStringLiteral("-o"),
            work.filePath(QStringLiteral("other.dmg"))});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, QStringLiteral("hdiutil: convert failed - unknown image format \"UDXX\"\n"));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("other.dmg"))));
}

TEST(HdiutilStandIn, FailureSwitchesLeaveNoImageOrMount)
{
    MacToolsEnvironment tools;
    QTemporaryDir work;
    const QString stage = work.filePath(QStringLiteral("stage"));
    writeFile(stage + QStringLiteral("/a"), "a");
    const QString image = work.filePath(QStringLiteral("temp.dmg"));
    const QStringList create {QStringLiteral("create"), QStringLiteral("-srcfolder"), stage, QStringLiteral("-volname"),
        QStringLiteral("V"), QStringLiteral("-format"), QStringLiteral("UDRW"), image};
    // "create" fails openly with exit code 1, while "create-no-image" reports 0 and still writes
    // nothing. A caller that trusts the exit code alone would miss the second.
    for (const QString &mode : {QStringLiteral("create"), QStringLiteral("create-no-image")}) {
        tools.setFailure(QStringLiteral("hdiutil"), mode);
        EXPECT_EQ(runTool(QStringLiteral("hdiutil"), create).exitCode, mode == QStringLiteral("create") ? 1 : 0);
        EXPECT_FALSE(QFile::exists(image)) << mode.toStdString();
    }
    // The attach switch leaves create alone, so a real image exists and the failure that follows
    // belongs to attach.
    tools.setFailure(QStringLiteral("hdiutil"), QStringLiteral("attach"));
    ASSERT_EQ(runTool(QStringLiteral("hdiutil"), create).exitCode, 0);
    const QString mount = work.filePath(QStringLiteral("volume"));
    const ToolRun attach = runTool(QStringLiteral("hdiutil"),
        {QStringLiteral("attach"), image, QStringLiteral("-mountpoint"), mount, QStringLiteral("-readwrite")});
    EXPECT_EQ(attach.exitCode, 1);
    EXPECT_EQ(attach.err, QStringLiteral("hdiutil: attach failed - no mountable file systems\n"));
    EXPECT_FALSE(QFile::exists(mount + QStringLiteral("/a")));
}

// A 3 x 2 RGB PNG with the "up" filter on its rows, as other encoders write it.
QByteArray smallPng()
{
    // Builds a PNG chunk: body length, kind, body, checksum. The length counts the body only, but
    // the CRC-32 covers the kind as well, so IEND with its empty body has length 0 and still needs
    // a checksum. QDataStream writes big-endian by default, as PNG requires.
    auto chunk = [](const QByteArray &kind, const QByteArray &body) {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << quint32(body.size());
        out += kind + body;
        quint32 crc = 0xffffffff;
        for (char byte : kind + body) {
            crc ^= static_cast<quint8>(byte);
            // Bit by bit, lowest first: 0u - (crc & 1) is all ones when the bit about to drop out
            // is set and zero otherwise, so the polynomial is applied only in the first case.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
        }
        crc ^= 0xffffffff;
        QByteArray tail;
        QDataStream tailStream(&tail, QIODevice::WriteOnly);
        tailStream << crc;
        return out + tail;
    };
    QByteArray header;
    QDataStream headerStream(&header, QIODevice::WriteOnly);
    // Width 3, height 2, 8 bits a channel, colour type 2 (RGB), then the standard compression and
    // filter methods and no interlacing: 13 bytes.
    headerStream << quint32(3) << quint32(2) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    // A row is a filter byte and 3 x 3 colour bytes. The first has filter 0 and three red pixels;
    // the second has filter 2 ("up") and nine zeros, each added to the byte above, so it is red
    // too. A reader that ignored the filter would see black.
    const QByteArray raw = QByteArray::fromHex("00ff0000ff0000ff0000") + QByteArray::fromHex("02000000000000000000");
    QByteArray compressed = qCompress(raw).mid(4); // zlib stream without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", {});
}

TEST(SipsStandIn, ResamplesAndSetsTheResolutionInPlace)
{
    MacToolsEnvironment tools;
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("bg.png"));
    writeFile(image, smallPng());
    // Makes sure Qt accepts the handmade PNG first, so that a later failure points to the tool.
    ASSERT_FALSE(QImage(image).isNull());
    // -z takes the height before the width, so "8 12" must give QSize(12, 8). Input and --out are
    // the same path, which makes the tool replace the image it reads.
    const QStringList arguments {QStringLiteral("-z"), QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("-s"),
        QStringLiteral("dpiWidth"), QStringLiteral("144.0"), QStringLiteral("-s"), QStringLiteral("dpiHeight"),
        QStringLiteral("144.0"), image, QStringLiteral("--out"), image};
    ASSERT_EQ(runTool(QStringLiteral("sips"), arguments).exitCode, 0);
    const QImage resized(image);
    ASSERT_FALSE(resized.isNull());
    EXPECT_EQ(resized.size(), QSize(12, 8));
    // PNG stores whole pixels per metre: 144 dpi is 5669.29, kept as 5669, which comes back as
    // 143.99. The tolerance of 0.05 allows for that rounding.
    EXPECT_NEAR(resized.dotsPerMeterX() * 0.0254, 144.0, 0.05);
    EXPECT_EQ(resized.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(resized.pixelColor(11, 7), QColor(255, 0, 0)); // the "up" filter repeats the first row

    // Same size again: only the resolution chunk changes.
    ASSERT_EQ(runTool(QStringLiteral("sips"), arguments).exitCode, 0);
    EXPECT_EQ(QImage(image).size(), QSize(12, 8));

    // "fail" must leave the image byte for byte as it was, while "lose-output" also exits with 1
    // but removes it. That mode comes last because the image is gone afterwards.
    const QByteArray before = readFile(image);
    tools.setFailure(QStringLiteral("sips"), QStringLiteral("fail"));
    EXPECT_EQ(runTool(QStringLiteral("sips"), arguments).exitCode, 1);
    EXPECT_EQ(readFile(image), before);
    tools.setFailure(QStringLiteral("sips"), QStringLiteral("lose-output"));
    EXPECT_EQ(runTool(QStringLiteral("sips"), arguments).exitCode, 1);
    EXPECT_FALSE(QFile::exists(image));

    // With the switch off, the failure below comes from the input, which is not a PNG, and the
    // file must survive although it is also the output.
    tools.setFailure(QStringLiteral("sips"), {});
    const QString text = work.filePath(QStringLiteral("not.png"));
    writeFile(text, "plain text");
    EXPECT_NE(runTool(QStringLiteral("sips"),
                  {QStringLiteral("-z"), QStringLiteral("2"), QStringLiteral("2"), text, QStringLiteral("--out"), text})
                  .exitCode,
        0);
    EXPECT_EQ(readFile(text), QByteArray("plain text"));
}

} // namespace
