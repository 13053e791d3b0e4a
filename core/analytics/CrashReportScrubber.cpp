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
    "random device invalid position logic runtime domain argument overflow underflow out key not found directories",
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
    // The words of the system's and the network's errors that the C library's texts lack: Qt's network errors,
    // name resolution's, and what curl and git say when a fetch or a push fails.
    "connect connecting connection connections refused reset host hosts hostname network unreachable socket port "
    "server proxy handshake protocol peer closed prematurely temporary temporarily resolve resolving resolution "
    "lookup dns known timed second seconds millisecond milliseconds minute minutes received receive sent send "
    "sending transfer transferring aborted authentication authenticate unauthorized forbidden login username token "
    "pin expired denied trusted untrusted verification hung unexpectedly early eof rpc curl fetch fetching fetched "
    "pull redirect redirects insecure reply replied status header headers encoding corrupted interrupted maximum "
    "exceeded rate limited later unavailable busy gateway internal attempt attempts completed ms refs ref profiles",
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

// The words of an error's text that a "/" joins into one ("Input/output error", "Remote I/O error"): standing
// alone they are no path.
const QSet<QString> &slashJoinedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> joined {QStringLiteral("input/output"), QStringLiteral("i/o")};
        static const QRegularExpression compound(
            QStringLiteral("[\\p{L}]+/[\\p{L}]+"), QRegularExpression::UseUnicodePropertiesOption);
        for (int code = 1; code < 200; ++code) {
            auto matches = compound.globalMatch(QString::fromLocal8Bit(std::generic_category().message(code)));
            while (matches.hasNext())
                joined.insert(matches.next().captured().toCaseFolded());
        }
        return joined;
    }();
    return words;
}

// What a word is made of: letters, marks and numerals of any script, format characters (a zero-width space),
// private-use and unassigned characters, and symbols other than ASCII's (an emoji). ASCII's symbols and all
// punctuation stand between words, as a message's own syntax.
const QString &scrubberWordCharacters()
{
    static const QString characters
        = QStringLiteral("(?:[\\p{L}\\p{M}\\p{N}\\p{Cf}\\p{Co}\\p{Cn}]|(?![\\x{0}-\\x{7f}])\\p{S})");
    return characters;
}

// A known word, or one of its forms that a sentence bends it into: "retrying", "writing", "stopped", "retries",
// "retried". A plural's "s" is no such form: it would turn the nouns that mostly name folders ("projects",
// "clients") into words.
bool isKnownWordForm(const QString &folded)
{
    const QSet<QString> &known = knownWords();
    if (known.contains(folded))
        return true;
    for (const QLatin1String ending : {QLatin1String("ies"), QLatin1String("ied")}) {
        // A consonant before the "y": "retry", not "play".
        if (folded.size() > 4 && folded.endsWith(ending)
            && !QStringView(u"aeiou").contains(folded.at(folded.size() - 4))
            && known.contains(folded.chopped(3) + QLatin1Char('y')))
            return true;
    }
    for (const QLatin1String ending : {QLatin1String("ing"), QLatin1String("ed")}) {
        if (!folded.endsWith(ending) || folded.size() - ending.size() < 2)
            continue;
        const QString stem = folded.chopped(ending.size());
        if (known.contains(stem) || known.contains(stem + QLatin1Char('e')))
            return true;
        // "stopped", "committing".
        if (stem.size() >= 3 && stem.back() == stem.at(stem.size() - 2) && known.contains(stem.chopped(1)))
            return true;
    }
    return false;
}

bool isHexadecimalValue(const QString &word)
{
    static const QRegularExpression value(QStringLiteral("^0[xX][0-9a-fA-F]+$"));
    return value.match(word).hasMatch();
}

// A long hexadecimal run without "0x" (a token or a hash), or a word of 8 or more characters that mixes letters
// and digits ("a1B2c3D4", a token or an id).
bool looksLikeAToken(const QString &word)
{
    static const QRegularExpression longHex(QStringLiteral("[0-9a-fA-F]{16,}"));
    if (isHexadecimalValue(word))
        return false;
    if (longHex.match(word).hasMatch())
        return true;
    return word.size() >= 8 && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })
        && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

// A decimal number or a "0x" value; or ASCII digits and letters whose every run of letters is a single letter or a
// known word ("x86", "v2", "Qt6", "7f3a"). Any other character (a symbol, another script's numeral, a format
// character) makes the word unknown, as does a token's shape.
bool isKnownWord(const QString &word)
{
    if (isHexadecimalValue(word))
        return true;
    if (looksLikeAToken(word))
        return false;
    if (isKnownWordForm(word.toCaseFolded()))
        return true;
    qsizetype runStart = -1;
    for (qsizetype i = 0; i <= word.size(); ++i) {
        const QChar c = i < word.size() ? word.at(i) : QChar();
        const bool inRun = i < word.size() && (c.isLetter() || c.isMark());
        if (inRun) {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        if (runStart >= 0) {
            const QString run = word.mid(runStart, i - runStart);
            const bool singleLetter = run.size() == 1 && run.front().unicode() < 0x80;
            if (!singleLetter && !isKnownWordForm(run.toCaseFolded()))
                return false;
            runStart = -1;
        }
        if (i < word.size() && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// A path's separators: "/", "\", a ":" before a name, as in "Macintosh HD:Users:ada" (": " ends a clause, "::"
// is a C++ scope), the "@" after an address's user and password, and a "~" that starts a word before a name, as
// in "~ada".
const QRegularExpression &pathSeparator()
{
    static const QRegularExpression separator(
        QStringLiteral("[/\\\\]|(?<!:):(?![\\s:]|$)|@(?=\\S)|(?<![^\\s\"'`(<\\[{=,;:])~(?=[^\\s/\\\\])"));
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

// Characters that end a name in a path and stand before the next one: a name that ends at once means the path
// ended in its separator.
bool closesName(QChar c)
{
    return c.isSpace() || QStringView(u"\"'`()<>[]{}=,;:").contains(c);
}

bool isPathListSeparator(QChar c)
{
    return c == u',' || c == u';';
}

// The name has an extension ("data.json"), as a file's name has.
bool nameHasExtension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1;
}

// The first character in [from, to) that ends a name, or `to`.
qsizetype pathNameEnd(const QString &text, qsizetype from, qsizetype to)
{
    while (from < to && !closesName(text.at(from)))
        ++from;
    return from;
}

// Where a name that ends at `to` starts: after the last character before it that ends a name, or at `from`.
qsizetype pathNameStart(const QString &text, qsizetype from, qsizetype to)
{
    while (to > from && !closesName(text.at(to - 1)))
        --to;
    return to;
}

// The path separators in [from, to), but for the "/" of a name that is an error's slash-joined word.
QList<QRegularExpressionMatch> pathSeparatorsIn(const QString &text, qsizetype from, qsizetype to)
{
    QList<QRegularExpressionMatch> separators;
    auto matches = pathSeparator().globalMatch(text, from);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedEnd() > to)
            break;
        if (match.captured() == QLatin1String("/")) {
            const qsizetype start = pathNameStart(text, from, match.capturedStart());
            const qsizetype end = pathNameEnd(text, match.capturedEnd(), to);
            if (slashJoinedWords().contains(text.mid(start, end - start).toCaseFolded()))
                continue;
        }
        separators.append(match);
    }
    return separators;
}

// Values that name a machine, an account, a person or a card, and secrets, wherever they stand in a message: the
// value after a password, pin, token, key or secret and "=" or ":" (also "api_key=", "\"token\": "), a dotted
// quad, a UUID, and a run of digit groups (a phone or a card number, whatever joins the groups). Each is withheld
// whole. Every space character counts as a space there: a tab, and the no-break, narrow no-break and thin spaces
// with which many languages group a number's digits.
// A ":" right before a name, and what an unquoted value holds from a path's separator on, are a path's, and
// withheld as such.
void markWithheldValues(const QString &text, QList<std::pair<qsizetype, qsizetype>> &forced)
{
    static const QRegularExpression secret(
        QStringLiteral("(?:password|pin|token|key|secret)s?[\"']?[\\t\\p{Zs}]*(?:=|:(?=[\\t\\p{Zs}\"']))[\\t\\p{Zs}]*"
                       "(?<value>\"[^\"\\n]*\"?|'[^'\\n]*'?|[^\\s/\\\\:]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shapes(
        QStringLiteral("(?<![\\p{L}\\p{N}.])[0-9]{1,3}(?:\\.[0-9]{1,3}){3}(?![\\p{L}\\p{N}]|\\.[0-9])"
                       "|(?<![\\p{L}\\p{N}])[0-9a-fA-F]{8}(?:-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}(?![\\p{L}\\p{N}])"
                       "|(?<![\\p{L}\\p{N}.])\\+?(?:\\([0-9]+\\)|[0-9]+)"
                       "(?:(?:[\\t\\p{Zs}]+|[\\t\\p{Zs}]*-[\\t\\p{Zs}]*)(?:\\([0-9]+\\)|[0-9]+)){2,}"
                       "(?![\\p{L}\\p{N}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    auto secrets = secret.globalMatch(text);
    while (secrets.hasNext()) {
        const QRegularExpressionMatch match = secrets.next();
        qsizetype end = match.capturedEnd(u"value");
        // A sentence's punctuation after an unquoted value is not part of it.
        const QChar first = text.at(match.capturedStart(u"value"));
        if (first != u'"' && first != u'\'') {
            while (end - 1 > match.capturedStart(u"value") && QStringView(u".,;:!?)]}>").contains(text.at(end - 1)))
                --end;
        }
        forced.append({match.capturedStart(u"value"), end});
    }
    auto values = shapes.globalMatch(text);
    while (values.hasNext()) {
        const QRegularExpressionMatch match = values.next();
        forced.append({match.capturedStart(), match.capturedEnd()});
    }
    // Digit groups joined by anything else (dots, a mix of separators, other punctuation) may be a version
    // ("1.2.3", "2024.05.17") or a decimal fraction ("0.125"), whose digits are few or whose groups are two joined
    // by a dot; a card's or a phone's number ("4111.1111 1111-1111", "555.123 4567") holds more digits, whatever
    // joins its groups.
    static const QRegularExpression grouped(
        QStringLiteral("(?<![\\p{L}\\p{N}\\p{M}])[0-9]+(?:(?:[\\t\\p{Zs}]+"
                       "|[\\t\\p{Zs}]*[^\\p{L}\\p{N}\\p{M}\\s][\\t\\p{Zs}]*(?:[^\\p{L}\\p{N}\\p{M}\\s][\\t\\p{Zs}]*)?)"
                       "[0-9]+)+(?![\\p{L}\\p{N}\\p{M}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression digitRun(QStringLiteral("[0-9]+"));
    auto groups = grouped.globalMatch(text);
    while (groups.hasNext()) {
        const QRegularExpressionMatch match = groups.next();
        const QString joined = match.captured();
        qsizetype digits = 0;
        qsizetype runs = 0;
        for (auto run = digitRun.globalMatch(joined); run.hasNext(); ++runs)
            digits += run.next().capturedLength();
        const bool fraction = runs == 2 && joined.count(QLatin1Char('.')) == 1 && digits == joined.size() - 1;
        if (digits > 8 && !fraction)
            forced.append({match.capturedStart(), match.capturedEnd()});
    }
}

// The names of the code's classes and members ("QFile::open", "std::vector::at"), which the program's own and its
// libraries' messages quote: ASCII names joined by "::", neither part of a path nor of a file name.
QList<std::pair<qsizetype, qsizetype>> codeNameRanges(const QString &text)
{
    static const QRegularExpression name(
        QStringLiteral("(?<![\\p{L}\\p{N}\\p{M}_.:/\\\\~@%-])[A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)+"
                       "(?![\\p{L}\\p{N}\\p{M}_/\\\\@-]|:(?!\\s|$)|\\.[\\p{L}\\p{N}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QList<std::pair<qsizetype, qsizetype>> ranges;
    auto names = name.globalMatch(text);
    while (names.hasNext()) {
        const QRegularExpressionMatch match = names.next();
        ranges.append({match.capturedStart(), match.capturedEnd()});
    }
    return ranges;
}

// Control characters (an escape sequence's ESC, BEL, a carriage return) go; a line break and a tab stay.
QString withoutControlCharacters(QString text)
{
    static const QRegularExpression control(QStringLiteral("[\\x{0}-\\x{8}\\x{b}-\\x{1f}\\x{7f}-\\x{9f}]"));
    return text.remove(control);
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
    return QStringLiteral("(?<!") + scrubberWordCharacters() + QStringLiteral(")(?<user>(?i:")
        + escaped.join(QLatin1Char('|')) + QStringLiteral("))(?!") + scrubberWordCharacters() + QLatin1Char(')');
}

} // namespace

CrashReportScrubber::CrashReportScrubber(QStringList userNames, QStringList programNames)
    : m_programNames(std::move(programNames))
    , m_ownName(m_programNames.isEmpty() ? QStringLiteral("Vellport") : m_programNames.first())
{
    const QString users = userNamesPattern(std::move(userNames));
    const QString word = scrubberWordCharacters() + QLatin1Char('+');
    m_words = QRegularExpression(
        users.isEmpty() ? word : users + QLatin1Char('|') + word, QRegularExpression::UseUnicodePropertiesOption);
}

CrashReportScrubber CrashReportScrubber::withProgramName(const QString &programName) const
{
    CrashReportScrubber scrubber = *this;
    if (!programName.isEmpty())
        scrubber.m_programNames.append(programName);
    return scrubber;
}

namespace {

// A path that is known to be one from end to end (a std::filesystem error's): its folders are withheld, and its
// last name unless it is a file name.
void markBracketedPath(const QString &text, qsizetype from, qsizetype to,
    QList<std::pair<qsizetype, qsizetype>> &forced, QList<std::pair<qsizetype, qsizetype>> &fileNames)
{
    const QList<QRegularExpressionMatch> separators = pathSeparatorsIn(text, from, to);
    const qsizetype name = separators.isEmpty() ? from : separators.last().capturedEnd();
    if (!separators.isEmpty())
        forced.append({from, separators.last().capturedStart()});
    if (!nameHasExtension(QStringView(text).mid(name, to - name)))
        forced.append({name, to});
    else
        fileNames.append({name, to});
}

// The paths in [from, to) of a message, found by their separators: the words a path starts with (back to what
// ends a name), its folders and a last name without an extension are withheld; its file names are noted. Two
// separators belong to one path unless a file name, then only the message's words (no list separator) stand
// between them. Gives where the text sent ends: at a list separator after the last path, where another path may
// stand without a separator.
qsizetype markMessagePaths(const QString &text, qsizetype from, qsizetype to,
    QList<std::pair<qsizetype, qsizetype>> &forced, QList<std::pair<qsizetype, qsizetype>> &fileNames)
{
    const QList<QRegularExpressionMatch> separators = pathSeparatorsIn(text, from, to);
    if (separators.isEmpty())
        return to;
    qsizetype pathStart = pathNameStart(text, from, separators.first().capturedStart());
    for (qsizetype i = 1; i < separators.size(); ++i) {
        const qsizetype segmentStart = separators.at(i - 1).capturedEnd();
        const qsizetype segmentEnd = separators.at(i).capturedStart();
        const qsizetype end = pathNameEnd(text, segmentStart, segmentEnd);
        const qsizetype nextStart = pathNameStart(text, segmentStart, segmentEnd);
        const QStringView between = QStringView(text).mid(end, nextStart - end);
        if (end < nextStart && nameHasExtension(QStringView(text).mid(segmentStart, end - segmentStart))
            && !std::any_of(between.begin(), between.end(), isPathListSeparator)) {
            forced.append({pathStart, separators.at(i - 1).capturedStart()});
            fileNames.append({segmentStart, end});
            pathStart = nextStart;
        }
    }
    const QRegularExpressionMatch &last = separators.last();
    forced.append({pathStart, last.capturedStart()});
    // A name without an extension is a folder's, or a user's, even when it is a word the program says.
    const qsizetype end = pathNameEnd(text, last.capturedEnd(), to);
    if (!nameHasExtension(QStringView(text).mid(last.capturedEnd(), end - last.capturedEnd())))
        forced.append({last.capturedEnd(), end});
    else
        fileNames.append({last.capturedEnd(), end});
    for (qsizetype i = end; i < to; ++i) {
        if (isPathListSeparator(text.at(i)))
            return i;
    }
    return to;
}

bool overlaps(const QList<std::pair<qsizetype, qsizetype>> &ranges, qsizetype start, qsizetype end)
{
    return std::any_of(ranges.begin(), ranges.end(),
        [&](const std::pair<qsizetype, qsizetype> &range) { return start < range.second && range.first < end; });
}

bool isLibraryModule(const QString &module)
{
    static const QRegularExpression library(QStringLiteral("\\.(so(\\.[0-9]+)*|dylib)$"));
    return library.match(module).hasMatch();
}

} // namespace

QString CrashReportScrubber::message(const QString &text) const
{
    const QString decoded = withoutControlCharacters(percentDecoded(text));
    QList<std::pair<qsizetype, qsizetype>> forced;
    QList<std::pair<qsizetype, qsizetype>> fileNames;
    markWithheldValues(decoded, forced);
    qsizetype paths = decoded.size();
    // std::filesystem's errors end with the paths they are about, in brackets: "filesystem error: cannot copy
    // file: File exists [/a/b.dmg] [c.dmg]". A path may hold "] [" itself, so where one ends is a guess, but each
    // part is a path.
    static const QRegularExpression filesystemPaths(
        QStringLiteral("^filesystem error: [^\\[]* (\\[.*\\])$"), QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = filesystemPaths.match(decoded); match.hasMatch()) {
        paths = match.capturedStart(1);
        const qsizetype end = match.capturedEnd(1) - 1;
        for (qsizetype from = paths + 1;;) {
            const qsizetype close = decoded.indexOf(QLatin1String("] ["), from);
            if (close < 0 || close >= end) {
                markBracketedPath(decoded, from, end, forced, fileNames);
                break;
            }
            markBracketedPath(decoded, from, close, forced, fileNames);
            from = close + 3;
        }
    }
    const qsizetype sent = markMessagePaths(decoded, 0, paths, forced, fileNames);
    return withheld(decoded.left(sent < paths ? sent : decoded.size()), forced, fileNames, codeNameRanges(decoded));
}

QString CrashReportScrubber::frame(const QString &text) const
{
    // backtrace_symbols_fd writes "module(symbol+0x1a)[0x55d0]", "module(+0x1a)[0x55d0]", "module[0x55d0]" or
    // "[0x55d0]"; backtrace_symbols puts a space before "[". The module is a path, and may hold anything; the
    // symbol is the code's own.
    static const QRegularExpression shape(
        QStringLiteral("^(.*?)(\\([^()]*[+-]0x[0-9a-fA-F]+\\))?( ?\\[0x[0-9a-fA-F]+\\])$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression folders(
        QStringLiteral("^.*[/\\\\]"), QRegularExpression::DotMatchesEverythingOption);
    const QString cleaned = withoutControlCharacters(text);
    const QRegularExpressionMatch match = shape.match(cleaned);
    if (!match.hasMatch())
        return message(cleaned);
    const QString module = match.captured(1);
    const QString name = QString(module).remove(folders);
    // The program may have been started through a link, or as a copy, of any name: its frames are told by that
    // name but go under its own. A library's file name is its maker's, and stays as it is.
    const QString kept = module.isEmpty()                    ? QString()
        : m_programNames.contains(name, Qt::CaseInsensitive) ? m_ownName
        : isLibraryModule(name)                              ? name
                                                             : kPath;
    return kept + match.captured(2) + match.captured(3);
}

QString CrashReportScrubber::withheld(const QString &text, QList<std::pair<qsizetype, qsizetype>> forced,
    const QList<std::pair<qsizetype, qsizetype>> &fileNames,
    const QList<std::pair<qsizetype, qsizetype>> &codeNames) const
{
    enum class Kind { kept, user, withheld };
    struct Piece
    {
        qsizetype start;
        qsizetype end;
        Kind kind;
    };
    QList<Piece> pieces;
    for (auto &[start, end] : forced) {
        end = qMin(end, text.size());
        if (start < end)
            pieces.append({start, end, Kind::withheld});
    }
    auto words = m_words.globalMatch(text);
    while (words.hasNext()) {
        const QRegularExpressionMatch word = words.next();
        const qsizetype start = word.capturedStart();
        const qsizetype end = word.capturedEnd();
        const bool known = isKnownWord(word.captured());
        // A user's name in a path's file name is the user's, even when it is a word ("so", "port"); outside a
        // path, such a word is the message's own.
        const bool user = word.capturedStart(u"user") >= 0 && (!known || overlaps(fileNames, start, end));
        // A code name's words are the code's, but for a user's name and a token.
        const bool code = overlaps(codeNames, start, end) && !looksLikeAToken(word.captured());
        const Kind kind = overlaps(forced, start, end) ? Kind::withheld
            : user                                     ? Kind::user
            : known || code                            ? Kind::kept
                                                       : Kind::withheld;
        pieces.append({start, end, kind});
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });

    QString kept;
    bool afterPath = false;
    qsizetype position = 0;
    for (const Piece &piece : pieces) {
        if (piece.end <= position)
            continue;
        const QString between = text.mid(position, qMax<qsizetype>(piece.start - position, 0));
        position = qMax(position, piece.end);
        if (piece.kind != Kind::withheld) {
            kept += between + (piece.kind == Kind::user ? kUser : text.mid(piece.start, piece.end - piece.start));
            afterPath = false;
        } else if (!afterPath) {
            // A run of withheld words, whatever stands between them, is one "<path>": a name may hold spaces,
            // dots and brackets, and how many words it has is nobody's business either.
            kept += between + kPath;
            afterPath = true;
        }
    }
    return kept + text.mid(position);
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
