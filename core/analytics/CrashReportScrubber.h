#pragma once

// What of a crash report may leave the machine. A report's texts name places: the folders of the program and its
// libraries in every frame, and whatever paths an error message quotes. Folder and user names may hold any
// character and may look like anything (a word, a file name, a frame, an address), so the scrubber does not look
// for what is dangerous: it keeps what is known to be safe and withholds every other word.
//
// Known to be safe: numbers and hexadecimal values; single letters; the words of the sentences that can become a
// crash reason (the program's own errors, the C++ runtime's, the C library's error texts in the running
// language, the crash handlers' own); signal and error codes; the names of the file types and tools the program
// works with; and in a frame, its symbol, offset and address and the file name of a library or of the program.
// A word not on that list could be a folder's, a client's or a person's name, and becomes "<path>" (one for a
// run of them); a name of the user who runs the program becomes "<user>".

#include <QRegularExpression>
#include <QString>
#include <QStringList>

class CrashReportScrubber
{
public:
    // `userNames`: the names of the user who runs the program; `programNames`: the file names this program may
    // run under, kept as a frame's module besides the libraries' names.
    explicit CrashReportScrubber(
        QStringList userNames = currentUserNames(), QStringList programNames = currentProgramNames());

    // An error message, with what an address percent-encodes read as such: what stands before its last path
    // separator ("/", "\", a ":" before a name as in a classic Mac path) goes, whatever it holds, as does what
    // follows a list separator ("," or ";") after it, where another path may stand. The last name is withheld
    // unless it is a file name (with an extension); then every word left is kept only when it is known to be safe.
    QString message(const QString &text) const;

    // A stack frame as the crash handler writes it ("folder/module(symbol+0x1a)[0x55d0]", also with a space
    // before "[", without the symbol or the parentheses, or the address alone): the module keeps its file name
    // when it is a library's or the program's, the rest stays. Any other text is read as a message.
    QString frame(const QString &text) const;

    // The login names of the user who runs the program (its home folder's name, $USER, $LOGNAME).
    static QStringList currentUserNames();
    // "Vellport" and the file name of the running executable.
    static QStringList currentProgramNames();

private:
    // The text with every word that is not known to be safe withheld, and the words of its first
    // `withheldLength` characters in any case; `startsWithPath` when a withheld name stands before it.
    QString withheld(const QString &text, qsizetype withheldLength = 0, bool startsWithPath = false) const;
    bool isProgramModule(const QString &module) const;
    QString withUserNames(const QString &text) const;

    QStringList m_programNames;
    QRegularExpression m_words; // a user's name, or a run of letters and digits
    QRegularExpression m_users; // empty when no user name is known
};
