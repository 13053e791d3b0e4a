#pragma once

// What a POSIX shell starts for a command line, told without running any of it. git hands a command line that holds
// any character special to the shell (a blank among them) to "sh -c", as it does with a filter's clean or process
// command; a line without one names the program alone.

#include <QList>
#include <QString>
#include <optional>

struct ShellCommandLine
{
    // The program of each simple command, in order, as the shell looks it up (quotes removed): none for one that can't
    // be told without running the shell (an expansion, a pattern or a "~" in its name). Built-in commands start no
    // program and are left out; "exec" and "command" start the one they name.
    QList<std::optional<QString>> programs;
    // One simple command and nothing else: no operator, redirection, reserved word or assignment.
    bool isSimple = false;

    // A line the shell can't be read for without running it (an unclosed quote, a command substitution, a
    // here-document, a "for" or a "case", a function) gives one program that can't be told.
    static ShellCommandLine read(const QString &commandLine);

    // `text` as one word of a command line, quoted so the shell takes every character of it as it is.
    static QString quoted(const QString &text);
};
