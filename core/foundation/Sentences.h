#pragma once

// A tool's words (git's last line, gh's error) often end without a full stop. A sentence of ours that follows them
// begins a sentence of its own, so that it is not read as the end of theirs.

#include <QString>
#include <QStringList>

// A tool's words as a sentence quotes them: trimmed of white space at both ends, and each line without the white space
// that pads its end (git pads its remote's lines). Inner lines keep their indentation.
QString trimmedToolWords(const QString &words);

// A tool's words (trimmedToolWords) cut for a sentence to at most `maximumLines` lines of about `maximumCharacters`
// characters in all: the first lines and the last one, where tools say their verdict, with a line "…" between them;
// a line too long on its own ends in "…".
QString boundedToolWords(const QString &words, qsizetype maximumLines = 12, qsizetype maximumCharacters = 1200);

// `words` (trimmedToolWords) ended as a sentence: a full stop is added unless the words end in ".",
// "!", "?" or "…" already (also before closing quotes or brackets, as in "(fetch first)." or "said “no.”"); a
// trailing ":", ";" or "," becomes the full stop. Empty or blank words give an empty text.
QString endedAsSentence(const QString &words);

// `words` ended as a sentence, one space, and `next` without its leading white space. With nothing to add, the words
// stay as they are; blank words give `next` alone.
QString joinedAsSentences(const QString &words, const QString &next);

// `items` as a sentence lists them: "a", "a and b", "a, b and c"; empty for none.
QString listedInWords(QStringList items);
