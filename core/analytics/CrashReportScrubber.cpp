#include "CrashReportScrubber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <system_error>

namespace {

// The words a crash reason may be made of. A reason is the text of an exception that nobody caught: one of the
// sentences that the program, its C++ runtime or its C library throw. These lists hold their words (the C
// library's come from the library itself, below). It is no dictionary: nouns that mostly name folders
// ("projects", "clients", "documents", "work", "secret") are left out unless the program's own sentences use
// them, and a word missing here costs a "<path>", never a leak.
constexpr const char *kKnownWords[] = {
    // What the crash handlers and the event write themselves.
    "std terminate called without an active exception of unknown type was not caught fatal signal",
    // The C++ runtime's exception texts.
    "bad alloc array new length cast typeid function call optional access variant weak ptr any exception "
    "filesystem error cannot open create remove copy rename resize status symlink directory iterator path "
    "current temp vector range check which is this size basic string replace aux substr at compare append insert "
    "erase map unordered stoi stol stoul stoll stoull stof stod stold regex future broken promise already "
    "retrieved satisfied no associated state thread join detach mutex lock system ios base failure clear iostream "
    "random device invalid position logic runtime domain argument overflow underflow out key not found",
    // Signal and error codes.
    "sigsegv sigbus sigill sigfpe sigabrt sigtrap sigkill sigterm sigpipe sigint eperm enoent esrch eintr eio enxio "
    "e2big enoexec ebadf echild eagain enomem eacces efault ebusy eexist exdev enodev enotdir eisdir einval enfile "
    "emfile enotty etxtbsy efbig enospc espipe erofs emlink epipe edom erange edeadlk enametoolong enolck enosys "
    "enotempty eloop ewouldblock etimedout econnrefused econnreset ehostunreach enetunreach eaddrinuse ecanceled "
    "eownerdead enotsup eoverflow http https url ssl tls utf ascii id uuid api sha",
    // The words of the program's own errors.
    "accept added address after again already and another answer app appcast archive are artwork as attempting "
    "automatic available background be before being binary branch brew build building built bundle but byte bytes "
    "cache came can changed checking choose chosen cli clone cloned cloning command commit committed compress "
    "computed configuration configure configured contain contents control copied copies could couldn created "
    "credentials data default deploy dictionary digits disable disk distribute distribution dmg does download "
    "downloads ed25519 embedded enable end ended executed exist exists expected failed feed file files find finite "
    "fix folder folders for from gatekeeper generate get gh git github gitmodules has hold holds image in info "
    "infoplist input inside install installed installer into issue it its json larger leads letters line link "
    "live load locally long longer make manually marked match mb missing move must name needs notarization notice "
    "notification null number off only or origin outside pass passes pattern permissions plist prepare prepared "
    "private profile project provided publish published publishing push pushed read real rebuild references "
    "refused regenerate release releases releasing remote render repair repo repository request requested "
    "required response restore retry returned review root run running saved scheme select selected service set "
    "setting settings ship shipping sign signature signed signing so source sparkle staple stapled stapler "
    "stapling start stay stopped stored submodules success successfully sufeedurl supublicedkey supported "
    "symbolic sync target targets terminal than that the then through ticket timed to tools track try "
    "unresolved up update updates upload usable use used valid value variables vellport verify version via volume "
    "was website were while will window with working workspace writable write written xcode xcodebuild xcodegen "
    "xml yml operation cancelled canceled",
    // The words such sentences are built with.
    "a am by been do did done or nor if on onto over under within per yes have had may might shall should would "
    "won these those there here what when where who how why all each every some none both either neither more "
    "most less few many much other same such also still yet just now once never ever since until unless because "
    "error errors warning failure fail unable allowed timeout reached limit empty unexpected unsupported "
    "requires need too large small short opened close closed delete deleted removed moved renamed loaded save "
    "stop ran return code exit type names paths lines character characters user owner owned answered",
    // The file types, files and tools the program works with.
    "md markdown html htm png jpg jpeg tiff icns svg pdf zip gz tar txt log ini p12 pem cer pub dylib framework "
    "xcarchive xcodeproj xcworkspace pbxproj entitlements swift yaml sh py gitignore tmp notes readme index "
    "report crash ds apple macos xcrun codesign notarytool hdiutil sips security lipo qt certificate "
    "certificates identity keychain notary password account team developer",
};

// Also the C library's error texts in the language the program runs in: they are what an error of the system
// says ("No such file or directory", "Permission denied") in any reason that quotes one.
const QSet<QString> &knownWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> known;
        static const QRegularExpression word(
            QStringLiteral("[\\p{L}\\p{M}]+"), QRegularExpression::UseUnicodePropertiesOption);
        auto add = [&known](const QString &text) {
            auto matches = word.globalMatch(text);
            while (matches.hasNext())
                known.insert(matches.next().captured().toCaseFolded());
        };
        for (const char *list : kKnownWords)
            add(QString::fromLatin1(list));
        for (int code = 1; code < 200; ++code)
            add(QString::fromLocal8Bit(std::generic_category().message(code)));
        return known;
    }();
    return words;
}

// A number, an address or a hash; or letters and digits whose every run of letters is a single letter or a
// known word ("x86", "v2", "Qt6").
bool isKnownWord(const QString &word)
{
    static const QRegularExpression number(QStringLiteral("^(0[xX][0-9a-fA-F]+|[0-9a-fA-F]*[0-9][0-9a-fA-F]*)$"));
    if (number.match(word).hasMatch() || knownWords().contains(word.toCaseFolded()))
        return true;
    static const QRegularExpression letters(
        QStringLiteral("[\\p{L}\\p{M}]+"), QRegularExpression::UseUnicodePropertiesOption);
    auto runs = letters.globalMatch(word);
    while (runs.hasNext()) {
        const QString run = runs.next().captured();
        const bool singleLetter = run.size() == 1 && run.front().isLetter() && run.front().unicode() < 0x80;
        if (!singleLetter && !knownWords().contains(run.toCaseFolded()))
            return false;
    }
    return true;
}

// A path's separators: "/", "\", and a ":" before a name, as in "Macintosh HD:Users:ada" (": " ends a clause,
// "::" is a C++ scope).
const QRegularExpression &pathSeparator()
{
    static const QRegularExpression separator(QStringLiteral("[/\\\\]|(?<!:):(?![\\s:]|$)"));
    return separator;
}

// The text an address encodes, however often it was encoded ("%2F", "%252F"): its separators are a path's, and
// "%D0%9F" or "%41" would pass for hexadecimal numbers.
QString percentDecoded(QString text)
{
    static const QRegularExpression escape(QStringLiteral("%[0-9a-fA-F]{2}"));
    for (int round = 0; round < 16 && text.contains(escape); ++round)
        text = QUrl::fromPercentEncoding(text.toUtf8());
    return text;
}

// The end of the text's last path separator; -1 when it has none.
qsizetype nameStart(const QString &text)
{
    qsizetype start = -1;
    auto matches = pathSeparator().globalMatch(text);
    while (matches.hasNext())
        start = matches.next().capturedEnd();
    return start;
}

// Characters after a path's last separator that end its name: a name that ends at once means the path ended in
// its separator.
bool closesName(QChar c)
{
    return c.isSpace() || QStringView(u"\"'`()<>[]{}=,;:").contains(c);
}

const QString kPath = QStringLiteral("<path>");
const QString kUser = QStringLiteral("<user>");

QString userNamesPattern(QStringList names)
{
    names.removeAll(QString());
    if (names.isEmpty())
        return QString();
    // The longest first, so that "ada.l" wins over "ada".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList escaped;
    for (const QString &name : names)
        escaped.append(QRegularExpression::escape(name));
    return QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}])(?<user>(?i:") + escaped.join(QLatin1Char('|'))
        + QStringLiteral("))(?![\\p{L}\\p{M}\\p{N}])");
}

} // namespace

CrashReportScrubber::CrashReportScrubber(QStringList userNames, QStringList programNames)
    : m_programNames(std::move(programNames))
{
    const QString users = userNamesPattern(std::move(userNames));
    const QString word = QStringLiteral("[\\p{L}\\p{M}\\p{N}]+");
    m_words = QRegularExpression(
        users.isEmpty() ? word : users + QLatin1Char('|') + word, QRegularExpression::UseUnicodePropertiesOption);
    if (!users.isEmpty())
        m_users = QRegularExpression(users, QRegularExpression::UseUnicodePropertiesOption);
}

QString CrashReportScrubber::message(const QString &text) const
{
    const QString decoded = percentDecoded(text);
    const qsizetype start = nameStart(decoded);
    if (start < 0)
        return withheld(decoded);
    // What follows the last separator, up to a list separator after which another path may stand.
    static const QRegularExpression listSeparator(QStringLiteral("[,;]"));
    QString rest = decoded.mid(start);
    rest.truncate(rest.indexOf(listSeparator) < 0 ? rest.size() : rest.indexOf(listSeparator));
    qsizetype nameLength = 0;
    while (nameLength < rest.size() && !closesName(rest.at(nameLength)))
        ++nameLength;
    if (nameLength == 0)
        return withheld(rest, 0, true);
    // A name without an extension is a folder's, or a user's, even when it is a word the program says.
    const qsizetype dot = rest.left(nameLength).lastIndexOf(QLatin1Char('.'));
    const bool isFileName = dot > 0 && dot < nameLength - 1;
    return withheld(rest, isFileName ? 0 : nameLength);
}

QString CrashReportScrubber::frame(const QString &text) const
{
    // backtrace_symbols_fd writes "module(symbol+0x1a)[0x55d0]", "module(+0x1a)[0x55d0]", "module[0x55d0]" or
    // "[0x55d0]"; backtrace_symbols puts a space before "[". The module is a path, and may hold anything.
    static const QRegularExpression shape(
        QStringLiteral("^(.*?)(\\([^()]*[+-]0x[0-9a-fA-F]+\\))?( ?\\[0x[0-9a-fA-F]+\\])$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return message(text);
    const QString module = match.captured(1);
    const qsizetype start = nameStart(module);
    const QString name = start < 0 ? module : module.mid(start);
    const QString kept = module.isEmpty() || isProgramModule(name) ? name : kPath;
    return withUserNames(kept + match.captured(2)) + match.captured(3);
}

QString CrashReportScrubber::withheld(const QString &text, qsizetype withheldLength, bool startsWithPath) const
{
    QString kept = startsWithPath ? kPath : QString();
    bool afterPath = startsWithPath;
    qsizetype end = 0;
    auto words = m_words.globalMatch(text);
    while (words.hasNext()) {
        const QRegularExpressionMatch word = words.next();
        const QString between = text.mid(end, word.capturedStart() - end);
        end = word.capturedEnd();
        const bool isUser = word.capturedStart() >= withheldLength && word.capturedStart(u"user") >= 0;
        const bool isSafe = word.capturedStart() >= withheldLength && !isUser && isKnownWord(word.captured());
        if (isSafe || isUser) {
            kept += between + (isUser ? kUser : word.captured());
            afterPath = false;
        } else if (!afterPath) {
            // A run of withheld words, whatever stands between them, is one "<path>": a name may hold spaces,
            // dots and brackets, and how many words it has is nobody's business either.
            kept += between + kPath;
            afterPath = true;
        }
    }
    return kept + text.mid(end);
}

bool CrashReportScrubber::isProgramModule(const QString &module) const
{
    static const QRegularExpression library(QStringLiteral("\\.(so(\\.[0-9]+)*|dylib)$"));
    return library.match(module).hasMatch() || m_programNames.contains(module, Qt::CaseInsensitive);
}

QString CrashReportScrubber::withUserNames(const QString &text) const
{
    return m_users.pattern().isEmpty() ? text : QString(text).replace(m_users, kUser);
}

QStringList CrashReportScrubber::currentUserNames()
{
    QStringList names {QDir::home().dirName(), qEnvironmentVariable("USER"), qEnvironmentVariable("LOGNAME")};
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QStringList CrashReportScrubber::currentProgramNames()
{
    QStringList names {QStringLiteral("Vellport")};
    if (QCoreApplication::instance())
        names.append(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}
