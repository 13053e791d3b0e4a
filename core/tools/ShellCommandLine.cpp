/*
 * Works out which programs a shell command line would start, by reading its text alone.
 * shellTokens first cuts the line into words and operators, noting on each word whether it was
 * quoted or needs the shell to expand it. ShellCommandLine::read then goes through the tokens
 * once, tracking whether the next word is in command position, and records a program name or an
 * empty entry for one it can't tell. When the line can't be read, both stages give up on all of
 * it, so no partial list of programs comes out. quoted goes the other way and builds a word from
 * plain text.
 */
#include "ShellCommandLine.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Words and operators share this type. The flags matter for words only, because the same
// characters mean different things to the shell once quoted.
struct ShellToken
{
    enum class Kind { word, separator, redirection };
    Kind kind = Kind::word;
    // A word after quote removal, or the operator.
    QString text;
    // The word as written.
    QString raw;
    // Set when even a part of the word is quoted or escaped; such a word is not taken for a
    // reserved word.
    bool quoted = false;
    // A parameter expansion ("$x", "${x}") anywhere in the word.
    bool expands = false;
    // An unquoted "*", "?" or "[".
    bool pattern = false;
    // An unquoted "~" first.
    bool tilde = false;
};

// The longest first.
const QStringList kShellOperators {QStringLiteral("&&"), QStringLiteral("||"), QStringLiteral(";;"),
    QStringLiteral("<<-"), QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("<&"), QStringLiteral(">&"),
    QStringLiteral("<>"), QStringLiteral(">|"), QStringLiteral("|"), QStringLiteral("&"), QStringLiteral(";"),
    QStringLiteral("("), QStringLiteral(")"), QStringLiteral("<"), QStringLiteral(">")};

ShellToken shellOperator(ShellToken::Kind kind, const QString &text)
{
    ShellToken token;
    token.kind = kind;
    token.text = text;
    return token;
}

bool isShellDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// The line's words and operators; none for a line whose words depend on running something (a command substitution)
// or that doesn't end where it should (an unclosed quote or "${").
std::optional<QList<ShellToken>> shellTokens(const QString &line)
{
    QList<ShellToken> tokens;
    ShellToken word;
    // Kept apart from the text being empty, because '' is a real word with no characters.
    bool inWord = false;
    // Does nothing but reset when no word is open, so a run of blanks yields no empty words. The
    // reset also clears the flags, which would otherwise leak into the next word.
    const auto endWord = [&] {
        if (inWord)
            tokens.append(word);
        word = ShellToken {};
        inWord = false;
    };
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < size ? line.at(i + 1) : QChar();
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
            ++i;
        } else if (c == QLatin1Char('\n')) {
            endWord();
            // A line break ends a command just as ";" does, so later code sees one kind of
            // separator.
            tokens.append(shellOperator(ShellToken::Kind::separator, QStringLiteral(";")));
            ++i;
        } else if (c == QLatin1Char('#') && !inWord) {
            // Only a "#" that starts a word opens a comment; "a#b" stays one word. The line break
            // is left in place so that it still becomes a separator.
            while (i < size && line.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\\')) {
            // An escaped line break vanishes without ending the word, so a word may continue on
            // the next line.
            if (next == QLatin1Char('\n')) {
                i += 2;
                continue;
            }
            inWord = true;
            word.quoted = true;
            word.raw += line.mid(i, 2);
            // A backslash at the very end of the line has nothing to escape and shows in the raw
            // form only.
            if (i + 1 < size)
                word.text += next;
            i += 2;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype close = line.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                return std::nullopt;
            inWord = true;
            word.quoted = true;
            // Taken literally: '$x' or '*' sets neither the expansion flag nor the pattern flag.
            word.text += line.mid(i + 1, close - i - 1);
            word.raw += line.mid(i, close - i + 1);
            i = close + 1;
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            word.quoted = true;
            word.raw += c;
            ++i;
            while (i < size && line.at(i) != QLatin1Char('"')) {
                const QChar d = line.at(i);
                const QChar after = i + 1 < size ? line.at(i + 1) : QChar();
                // Inside double quotes a backslash escapes only these characters. Before another
                // one it is kept, so "a\b" has the text a\b, while "a\$b" gives a$b without
                // marking an expansion.
                if (d == QLatin1Char('\\') && QStringLiteral("$`\"\\\n").contains(after)) {
                    if (after != QLatin1Char('\n'))
                        word.text += after;
                    word.raw += line.mid(i, 2);
                    i += 2;
                    continue;
                }
                // A command substitution is still live inside double quotes, and its output can't
                // be known here. "$((" starts the same way and is refused too.
                if (d == QLatin1Char('`') || (d == QLatin1Char('$') && after == QLatin1Char('(')))
                    return std::nullopt;
                if (d == QLatin1Char('$'))
                    word.expands = true;
                word.text += d;
                word.raw += d;
                ++i;
            }
            // The loop ran off the end of the line without meeting the closing quote.
            if (i >= size)
                return std::nullopt;
            word.raw += QLatin1Char('"');
            ++i;
        } else if (c == QLatin1Char('`') || (c == QLatin1Char('$') && next == QLatin1Char('('))) {
            return std::nullopt;
        } else if (c == QLatin1Char('$') && next == QLatin1Char('{')) {
            const qsizetype close = line.indexOf(QLatin1Char('}'), i + 2);
            if (close < 0)
                return std::nullopt;
            inWord = true;
            word.expands = true;
            // The expansion is copied unresolved; the flag tells read not to trust the text as a
            // name.
            word.text += line.mid(i, close - i + 1);
            word.raw += line.mid(i, close - i + 1);
            i = close + 1;
        } else if (QStringLiteral("|&;()<>").contains(c)) {
            const bool redirection = c == QLatin1Char('<') || c == QLatin1Char('>');
            // Digits alone before a redirection name the descriptor it redirects, no word.
            if (redirection && inWord && !word.quoted && isShellDigits(word.raw)) {
                word = ShellToken {};
                inWord = false;
            }
            endWord();
            // The first match wins, so the list must keep "<<-" ahead of "<<" and "<". Each of the
            // characters tested above is also in the list by itself, so the search finds an entry
            // and the result can be dereferenced; a character added to one needs adding to the
            // other.
            const auto op = std::find_if(kShellOperators.cbegin(), kShellOperators.cend(),
                [&line, i](const QString &candidate) { return QStringView(line).mid(i).startsWith(candidate); });
            tokens.append(
                shellOperator(redirection ? ShellToken::Kind::redirection : ShellToken::Kind::separator, *op));
            i += op->size();
        } else {
            if (c == QLatin1Char('$'))
                word.expands = true;
            if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
                word.pattern = true;
            // "~/bin/tool" is marked, "a~b" is not, since the shell expands a tilde at the start
            // of a word.
            if (c == QLatin1Char('~') && !inWord)
                word.tilde = true;
            inWord = true;
            word.text += c;
            word.raw += c;
            ++i;
        }
    }
    // Closes a word that runs up to the end of the line.
    endWord();
    return tokens;
}

// Words that begin or end a compound command, the command that follows them looked at as any other.
const QSet<QString> kShellOpeningWords {QStringLiteral("!"), QStringLiteral("{"), QStringLiteral("}"),
    QStringLiteral("if"), QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("elif"), QStringLiteral("fi"),
    QStringLiteral("do"), QStringLiteral("done"), QStringLiteral("while"), QStringLiteral("until")};
// Compound commands whose words are no commands (a loop's list, a case's patterns), and functions.
const QSet<QString> kShellUnreadWords {QStringLiteral("for"), QStringLiteral("case"), QStringLiteral("esac"),
    QStringLiteral("in"), QStringLiteral("select"), QStringLiteral("function")};
// The shell's own commands, which start no program.
const QSet<QString> kShellBuiltins {QStringLiteral(":"), QStringLiteral("alias"), QStringLiteral("bg"),
    QStringLiteral("break"), QStringLiteral("cd"), QStringLiteral("continue"), QStringLiteral("echo"),
    QStringLiteral("exit"), QStringLiteral("export"), QStringLiteral("false"), QStringLiteral("fg"),
    QStringLiteral("getopts"), QStringLiteral("hash"), QStringLiteral("jobs"), QStringLiteral("kill"),
    QStringLiteral("local"), QStringLiteral("printf"), QStringLiteral("pwd"), QStringLiteral("read"),
    QStringLiteral("readonly"), QStringLiteral("return"), QStringLiteral("set"), QStringLiteral("shift"),
    QStringLiteral("test"), QStringLiteral("["), QStringLiteral("times"), QStringLiteral("trap"),
    QStringLiteral("true"), QStringLiteral("type"), QStringLiteral("ulimit"), QStringLiteral("umask"),
    QStringLiteral("unalias"), QStringLiteral("unset"), QStringLiteral("wait")};
// Built-in commands that run a command line read from their words or a file.
const QSet<QString> kShellEvaluating {QStringLiteral("eval"), QStringLiteral(".")};

} // namespace

// Moves through the tokens as a small state machine: a separator returns it to command position,
// and the first real word moves it on to the arguments, where words are ignored. For "if grep x f;
// then make; fi" the programs are grep and make.
ShellCommandLine ShellCommandLine::read(const QString &commandLine)
{
    // One entry without a name, and not simple, so a caller sees that something runs but not what.
    const ShellCommandLine unread {{std::nullopt}, false};
    const std::optional<QList<ShellToken>> tokens = shellTokens(commandLine);
    if (!tokens)
        return unread;
    static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    // Where the simple command is: before its program, after "exec" or "command" (their program still to come), or
    // among its arguments.
    enum class Looking { command, named, arguments };
    Looking looking = Looking::command;
    // Tells "name(", a function definition, from the "(" of a subshell, which comes before the
    // command has words.
    bool commandHasWords = false;
    bool simple = true;
    ShellCommandLine result;
    for (qsizetype index = 0; index < tokens->size(); ++index) {
        const ShellToken &token = tokens->at(index);
        if (token.kind == ShellToken::Kind::separator) {
            // "name()" defines a function.
            if (token.text == QLatin1String("(") && commandHasWords)
                return unread;
            // Even a trailing ";" makes the line more than one simple command.
            simple = false;
            looking = Looking::command;
            commandHasWords = false;
            continue;
        }
        if (token.kind == ShellToken::Kind::redirection) {
            // A here-document's lines follow the command; the file a redirection names is no command.
            if (token.text.startsWith(QLatin1String("<<")) || index + 1 >= tokens->size()
                || tokens->at(index + 1).kind != ShellToken::Kind::word)
                return unread;
            simple = false;
            // Steps over the file name and leaves the state alone, so in ">log make" the next
            // word, "make", is still read as the program.
            ++index;
            continue;
        }
        // The shell recognises reserved words only unquoted and in command position: 'if' in
        // quotes names a program, and in "echo if" it is an argument.
        if (looking == Looking::command && !token.quoted) {
            if (kShellOpeningWords.contains(token.text)) {
                simple = false;
                continue;
            }
            if (kShellUnreadWords.contains(token.text))
                return unread;
            // Stays in command position, so "CC=gcc make" records make, though the line no longer
            // counts as simple.
            if (assignment.match(token.raw).hasMatch()) {
                simple = false;
                continue;
            }
        }
        commandHasWords = true;
        if (looking == Looking::arguments)
            continue;
        // Options of "exec" or "command" are passed over, so "command -p ls" records ls.
        if (looking == Looking::named && token.text.startsWith(QLatin1Char('-'))) {
            // "command -v" and "-V" only tell what a name is.
            if (token.text == QLatin1String("-v") || token.text == QLatin1String("-V"))
                looking = Looking::arguments;
            continue;
        }
        // What these run is decided by their arguments or by a file's contents, so the entry stays
        // without a name.
        if (kShellEvaluating.contains(token.text)) {
            simple = false;
            result.programs.append(std::nullopt);
        } else if (token.expands || token.pattern || token.tilde) {
            result.programs.append(std::nullopt);
        } else if (token.text == QLatin1String("exec") || token.text == QLatin1String("command")) {
            simple = false;
            looking = Looking::named;
            continue;
        } else if (!kShellBuiltins.contains(token.text)) {
            result.programs.append(token.text);
        }
        looking = Looking::arguments;
    }
    // A built-in alone, such as "cd x", or an empty line has no program and so isn't simple. "$CC
    // a.c" is simple with an entry that has no name, so callers must check the entry as well.
    result.isSimple = simple && result.programs.size() == 1;
    return result;
}

// Nothing is special inside single quotes except the quote itself, so each one closes the string,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives '', which is
// still a word.
QString ShellCommandLine::quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}
