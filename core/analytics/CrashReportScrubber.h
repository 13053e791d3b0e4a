#pragma once

// What of a crash report may leave the machine. A report's texts name places: the folders of the program and its
// libraries in every frame, and whatever paths an error message quotes. Folder and user names may hold any
// character and may look like anything (a word, a file name, a frame, an address, a number), so the scrubber does
// not look for what is dangerous: it keeps what is known to be safe and withholds every other word.
//
// Known to be safe: decimal numbers, "0x" values and short hexadecimal values; single letters; the words of the
// sentences that can become a crash reason (the program's own errors, the C++ runtime's, the C library's error
// texts in the running language, the system's and the network's errors, the crash handlers' own) and the forms a
// sentence bends them into ("retries", "writing"; a plural's "s" is left out, since it turns the nouns that
// mostly name folders into words); signal and error codes; the names of the file types and tools the program
// works with; the code's class and member names a message quotes ("QFile::open"), outside paths; and in a frame,
// its symbol, offset and address and the file name of a library. A word not on that list could be a folder's, a
// client's or a person's name, and becomes "<path>" (one for a run of them); a name of the user who runs the
// program becomes "<user>" in a path, and where it is no known word. Symbols, numerals of other scripts and
// format characters (a zero-width space) make a word unknown, and so do a run of 16 or more hexadecimal digits
// that is no "0x" value (a token or a hash) and a word of 8 or more characters that mixes letters and digits.
// Known words are withheld too where they name a machine, an account or a secret: a dotted quad, a UUID, three
// or more groups of digits joined by spaces (of any kind: a no-break or thin space, a tab) or hyphens, groups joined
// by anything else (dots, other punctuation, a mix) when they hold more digits than a version does, and the value
// after a password, pin, token, key or secret and "=" or ":". Control characters are dropped.
//
// The program's own frames name it as it was started, which may be a link or a copy whose name the user chose:
// they go under the program's own name.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

class CrashReportScrubber
{
public:
    // `userNames`: the names of the user who runs the program; `programNames`: the file names this program may
    // run under, which tell its own frames; the first is its own name, under which they go ("Vellport" when there
    // is none).
    explicit CrashReportScrubber(
        QStringList userNames = currentUserNames(), QStringList programNames = currentProgramNames());

    // An error message, with what an address percent-encodes read as such. Its words are kept one by one when they
    // are known to be safe. A path in it (around "/", "\", a ":" before a name as in a classic Mac path, "@" as in
    // an address's user, "~" before a user's name) keeps only its last name, when that is a file name (with an
    // extension), and then only its known words: its folders, and a last name without an extension, are a folder's
    // or a user's even when they are words the program says. What follows a list separator ("," or ";") after the
    // last path goes, since another path may stand there. The paths a std::filesystem error lists in brackets at
    // its end are paths whatever they hold, also without a separator.
    QString message(const QString &text) const;

    // A stack frame as the crash handler writes it ("folder/module(symbol+0x1a)[0x55d0]", also with a space
    // before "[", without the symbol or the parentheses, or the address alone): the module loses its folders; the
    // program's goes under the program's own name, a library's keeps its file name, any other is withheld. The
    // symbol, offset and address stay as written. Any other text is read as a message.
    QString frame(const QString &text) const;

    // This scrubber, also telling the program's frames by `programName`: the name a crashed program ran under.
    CrashReportScrubber withProgramName(const QString &programName) const;

    // The login names of the user who runs the program (its home folder's name, $USER, $LOGNAME).
    static QStringList currentUserNames();
    // "Vellport" and the file name of the running executable.
    static QStringList currentProgramNames();

private:
    // The text with every word that is not known to be safe withheld, and everything in the `forced` ranges
    // ([start, end) of the text) in any case; `fileNames`: the ranges of the file names of the paths it quotes;
    // `codeNames`: the ranges of the class and member names it quotes.
    QString withheld(const QString &text, QList<std::pair<qsizetype, qsizetype>> forced,
        const QList<std::pair<qsizetype, qsizetype>> &fileNames,
        const QList<std::pair<qsizetype, qsizetype>> &codeNames) const;

    QStringList m_programNames;
    QString m_ownName;
    QRegularExpression m_words; // a user's name, or a run of word characters
};
