#include "AwaitTask.h"
#include "ToolTestSupport.h"
#include "plist/PlistWriter.h"
#include "tools/XcodePlistValidator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Takes the place of the Xcode call and gives the same result for any request, so the project path
// and scheme passed by check() affect only the wording of errors.
class CannedSettingsReader : public XcodeBuildSettingsReading
{
public:
    explicit CannedSettingsReader(ProcessResult result)
        : m_result(std::move(result))
    {
    }
    QCoro::Task<ProcessResult> readReleaseBuildSettings(ReleaseBuildSettingsRequest) const override { co_return m_result; }

private:
    ProcessResult m_result;
};

// Builds the listing in the shape the validator parses: an array with one object per target. The
// targets come as a list of pairs and not as a map, because their order decides which failure is
// reported first.
QString listing(const QList<QPair<QString, QJsonObject>> &targets)
{
    QJsonArray array;
    for (const auto &target : targets)
        array.append(QJsonObject {{QStringLiteral("action"), QStringLiteral("build")}, {QStringLiteral("target"), target.first},
            {QStringLiteral("buildSettings"), target.second}});
    return QString::fromUtf8(QJsonDocument(array).toJson());
}

// Runs the check over canned tool output; returns the error's sentence, or "" when it passed.
QString check(const ProcessResult &result)
{
    try {
        awaitTask(XcodePlistValidator(std::make_shared<CannedSettingsReader>(result))
                      .validateReleaseInfoPlists(QStringLiteral("/p/App.xcodeproj"), false, QStringLiteral("App"), {}, {}));
    } catch (const VellportError &error) {
        // Holds for all failures that pass through this helper, so the test tables need to list
        // only the sentences. An exception of another type is not caught and fails the test that
        // called it.
        EXPECT_EQ(error.code(), 400);
        return error.message();
    }
    return {};
}

// Exit status 0 and empty error output rule out a tool failure, which leaves the target settings
// as the only cause of an error.
QString checkTargets(const QList<QPair<QString, QJsonObject>> &targets)
{
    return check(ProcessResult {0, listing(targets), {}});
}

TEST(XcodePlistValidator, EachTargetNeedsAGeneratedOrReadableInfoPlist)
{
    QTemporaryDir folder;
    const QString root = folder.path();
    // An empty dictionary is enough to pass: the check asks whether the plist can be read and has
    // the right root, not which keys it holds.
    writeFile(root + QStringLiteral("/App/Info.plist"),
        PlistWriter::toXml(PlistValue(PlistDictionary {})).bytes);
    PlistDictionary binary;
    binary.insert(QStringLiteral("CFBundleName"), PlistValue(QStringLiteral("App")));
    // The binary format must be accepted as well as XML.
    writeFile(root + QStringLiteral("/App/Binary.plist"), PlistWriter::toBinary(PlistValue(binary)).bytes);
    // A well-formed plist whose root is an array. It can be read, so it reaches the separate rule
    // that the root must be a dictionary.
    writeFile(root + QStringLiteral("/App/Array.plist"), PlistWriter::toXml(PlistValue(PlistArray {PlistValue(1)})).bytes);
    writeFile(root + QStringLiteral("/App/Broken.plist"), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    // A folder with a plist name exists on disk but is not a file, and the expected message treats
    // it as missing rather than unreadable.
    QDir(root).mkpath(QStringLiteral("App/Folder.plist"));

    auto settings = [](std::initializer_list<QPair<QString, QString>> pairs) {
        QJsonObject object;
        for (const auto &pair : pairs)
            object.insert(pair.first, pair.second);
        return object;
    };
    // A relative plist path is resolved against this folder, or against PROJECT_DIR when the key
    // is absent. A key that is present but empty does not fall back, which is why that row expects
    // the missing source directory error although PROJECT_DIR is valid.
    const QString src = QStringLiteral("SRCROOT");
    // Spaces and tabs around the value are trimmed, also where it is quoted in an error. An
    // absolute path needs no source folder, and a value that still holds $( or ${ is refused
    // before any file is looked up.
    const QString file = QStringLiteral("INFOPLIST_FILE");
    // Generation is accepted as yes in lower case and as 1, and then no file is needed. With
    // generation off and no path, the app target is refused, while a framework or a target without
    // settings passes, since the missing plist matters only for a bundle that needs one.
    const struct
    {
        QJsonObject settings;
        QString message; // "" passes
    } cases[] = {
        {settings({{QStringLiteral("GENERATE_INFOPLIST_FILE"), QStringLiteral("yes")}, {QStringLiteral("WRAPPER_EXTENSION"), QStringLiteral("app")}}), {}},
        {settings({{QStringLiteral("GENERATE_INFOPLIST_FILE"), QStringLiteral("1")}}), {}},
        {settings({{QStringLiteral("GENERATE_INFOPLIST_FILE"), QStringLiteral("NO")}, {QStringLiteral("WRAPPER_EXTENSION"), QStringLiteral("app")}}),
            QStringLiteral("Release target 'T' has no Info.plist. Set INFOPLIST_FILE or enable GENERATE_INFOPLIST_FILE in Xcode, then retry.")},
        {settings({{QStringLiteral("WRAPPER_EXTENSION"), QStringLiteral("framework")}}), {}},
        {settings({}), {}},
        {settings({{src, root}, {file, QStringLiteral("App/Info.plist")}}), {}},
        {settings({{src, root}, {file, QStringLiteral("  App/Binary.plist \t")}}), {}},
        {settings({{QStringLiteral("PROJECT_DIR"), root}, {file, QStringLiteral("App/Info.plist")}}), {}},
        {settings({{file, root + QStringLiteral("/App/Info.plist")}}), {}},
        {settings({{src, QString()}, {QStringLiteral("PROJECT_DIR"), root}, {file, QStringLiteral("App/Info.plist")}}),
            QStringLiteral("Release target 'T' has no source directory for INFOPLIST_FILE 'App/Info.plist'. Check its Xcode build settings, then retry.")},
        {settings({{file, QStringLiteral("App/Info.plist")}}),
            QStringLiteral("Release target 'T' has no source directory for INFOPLIST_FILE 'App/Info.plist'. Check its Xcode build settings, then retry.")},
        {settings({{src, root}, {file, QStringLiteral(" $(SRCROOT)/Info.plist ")}}),
            QStringLiteral("Release target 'T' has an unresolved INFOPLIST_FILE: '$(SRCROOT)/Info.plist'. Fix its build-setting variables, then retry.")},
        {settings({{src, root}, {file, QStringLiteral("${TARGET_NAME}/Info.plist")}}),
            QStringLiteral("Release target 'T' has an unresolved INFOPLIST_FILE: '${TARGET_NAME}/Info.plist'. Fix its build-setting variables, then retry.")},
        {settings({{src, root}, {file, QStringLiteral("App/Missing.plist")}}),
            QStringLiteral("Release target 'T' references a missing Info.plist: '") + root
                + QStringLiteral("/App/Missing.plist'. Fix INFOPLIST_FILE or restore the file, then retry.")},
        {settings({{src, root}, {file, QStringLiteral("App/Folder.plist")}}),
            QStringLiteral("Release target 'T' references a missing Info.plist: '") + root
                + QStringLiteral("/App/Folder.plist'. Fix INFOPLIST_FILE or restore the file, then retry.")},
        {settings({{src, root}, {file, QStringLiteral("App/Array.plist")}}),
            QStringLiteral("Release target 'T' cannot read Info.plist at '") + root
                + QStringLiteral("/App/Array.plist'. Fix the plist contents or permissions, then retry.\nThe plist must contain a dictionary.")},
    };
    // The compact settings are printed on failure because all rows share the target name T and
    // could not be told apart otherwise.
    for (const auto &c : cases)
        EXPECT_EQ(checkTargets({{QStringLiteral("T"), c.settings}}), c.message)
            << QJsonDocument(c.settings).toJson(QJsonDocument::Compact).toStdString();

    // Kept out of the table because the parser's own reason ends the message and its wording is
    // not fixed here. The test pins the text before it and then requires that something follows.
    const QString broken = checkTargets({{QStringLiteral("T"), settings({{src, root}, {file, QStringLiteral("App/Broken.plist")}})}});
    const QString prefix = QStringLiteral("Release target 'T' cannot read Info.plist at '") + root
        + QStringLiteral("/App/Broken.plist'. Fix the plist contents or permissions, then retry.\n");
    EXPECT_TRUE(broken.startsWith(prefix)) << broken.toStdString();
    EXPECT_GT(broken.size(), prefix.size()) << "the reader's reason follows";
}

// Kit has no settings and passes, so the check moves on to First and stops there. Second has the
// same defect but must not appear in the message.
TEST(XcodePlistValidator, OnlyTheFirstFailingTargetIsReported)
{
    const QJsonObject noPlist {{QStringLiteral("WRAPPER_EXTENSION"), QStringLiteral("app")}};
    EXPECT_EQ(checkTargets({{QStringLiteral("Kit"), QJsonObject {}}, {QStringLiteral("First"), noPlist}, {QStringLiteral("Second"), noPlist}}),
        QStringLiteral("Release target 'First' has no Info.plist. Set INFOPLIST_FILE or enable GENERATE_INFOPLIST_FILE in Xcode, then retry."));
}

// Covers the cases where no target can be judged: the tool failed, its answer has the wrong form,
// or the list is empty.
TEST(XcodePlistValidator, ToolFailuresAndOddListings)
{
    const QString instructions = QStringLiteral(
        "Xcode is not selected as the active developer directory.\n\nRun this command in Terminal to point to Xcode:\n"
        "sudo xcode-select -s /Applications/Xcode.app/Contents/Developer\n(or select Xcode in Xcode \u2794 Settings \u2794 "
        "Locations \u2794 Command Line Tools).");
    // The hint about the command line tools is recognised in either output stream. For other
    // failures the message quotes the error output first and the normal output after it, joined by
    // a newline and untrimmed, which explains the blank line in the third row. A setting that is
    // not a string or a target without a name makes the whole listing invalid, while an empty
    // array is valid JSON and has its own sentence.
    const struct
    {
        ProcessResult result;
        QString message;
    } cases[] = {
        {{1, {}, QStringLiteral("xcode-select: error: tool 'xcodebuild' requires Xcode\n")}, instructions},
        {{1, QStringLiteral("/Library/Developer/CommandLineTools"), {}}, instructions},
        {{65, QStringLiteral("out\n"), QStringLiteral("  xcodebuild: error: no scheme\n")},
            QStringLiteral("Could not read Release build settings for 'App'. Fix the Xcode configuration, then retry.\n"
                           "  xcodebuild: error: no scheme\n\nout\n")},
        {{0, QStringLiteral("not json"), {}},
            QStringLiteral("Could not read Release build settings for 'App': Xcode returned an invalid response.")},
        {{0, QStringLiteral(R"([{"target": "T", "buildSettings": {"X": 1}}])"), {}},
            QStringLiteral("Could not read Release build settings for 'App': Xcode returned an invalid response.")},
        {{0, QStringLiteral(R"([{"buildSettings": {}}])"), {}},
            QStringLiteral("Could not read Release build settings for 'App': Xcode returned an invalid response.")},
        {{0, QStringLiteral("[]"), {}},
            QStringLiteral("Xcode returned no Release targets for 'App'. Check the selected scheme, then retry.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(check(c.result), c.message) << c.result.output.toStdString();
}

TEST(XcodePlistValidator, AsksXcodeWithTheReleasesOverrides)
{
    MacToolsEnvironment tools;
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("App.xcodeproj"));
    QDir().mkpath(project);
    // An empty version adds no override, the same as a missing one. A version with spaces is
    // passed on unchanged, and build 0 counts as a real value, so it still produces both of its
    // settings.
    const struct
    {
        std::optional<QString> version;
        std::optional<qint64> build;
        QStringList overrides;
    } cases[] = {
        {QString(), std::nullopt, {}},
        {QStringLiteral(" 2.0 "), 0,
            {QStringLiteral("MARKETING_VERSION= 2.0 "), QStringLiteral("INFOPLIST_KEY_CFBundleShortVersionString= 2.0 "),
                QStringLiteral("CURRENT_PROJECT_VERSION=0"), QStringLiteral("INFOPLIST_KEY_CFBundleVersion=0")}},
    };
    for (const auto &c : cases) {
        // The environment is shared by the rounds, so old calls are dropped to make the count of
        // one below refer to this round.
        tools.clearCalls();
        awaitTask(XcodePlistValidator().validateReleaseInfoPlists(project, false, QStringLiteral("App"), c.version, c.build));
        const auto calls = tools.calls(QStringLiteral("xcodebuild"));
        ASSERT_EQ(calls.size(), 1);
        // Overrides come at the end, so the settings are listed with the same version values that
        // the archive itself will use. Otherwise a plist path that depends on them could be
        // checked under the wrong name.
        EXPECT_EQ(calls[0].arguments,
            (QStringList {QStringLiteral("-project"), project, QStringLiteral("-scheme"), QStringLiteral("App"),
                 QStringLiteral("-configuration"), QStringLiteral("Release"), QStringLiteral("-destination"),
                 QStringLiteral("generic/platform=macOS"), QStringLiteral("-showBuildSettings"), QStringLiteral("-json")}
                + c.overrides));
    }
    // An unknown scheme makes Xcode fail; its own words reach the user.
    const VellportError error = expectVellportError([&] {
        awaitTask(XcodePlistValidator().validateReleaseInfoPlists(project, false, QStringLiteral("Nope"), {}, {}));
    });
    // Only the beginning is compared, because the tool may print more after its first sentence.
    // The scheme name appears twice: once in the validator's own text and once in the quoted
    // complaint.
    EXPECT_TRUE(error.message().startsWith(
        QStringLiteral("Could not read Release build settings for 'Nope'. Fix the Xcode configuration, then retry.\n"
                       "xcodebuild: error: The project named \"App\" does not contain a scheme named \"Nope\".")));

    CancellationSource cancelled;
    cancelled.cancel();
    // The rounds above have left recorded calls behind. Clearing them lets the final check prove
    // that a token cancelled beforehand keeps xcodebuild from being started at all.
    tools.clearCalls();
    EXPECT_THROW(awaitTask(XcodePlistValidator().validateReleaseInfoPlists(project, false, QStringLiteral("App"), {}, {},
                     cancelled.token())),
        CancellationError);
    EXPECT_TRUE(tools.calls().isEmpty());
}

} // namespace
