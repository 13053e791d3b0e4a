// The programs a shell starts for a command line, read without running it: quotes removed, arguments, assignments,
// redirections and built-in commands left out, every command of a pipeline or a list, and a program that can't be
// told where the shell would have to expand something to know it.

#include "QtPrinters.h"
#include "tools/ShellCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellCommandLine, ReadsTheProgramOfEachCommand)
{
    // "?" stands for a program that can't be told.
    const struct
    {
        const char *line;
        QStringList programs;
        bool simple;
    } cases[] = {
        {"cat", {"cat"}, true},
        {"git-lfs filter-process", {"git-lfs"}, true},
        {"minify --page %f", {"minify"}, true},
        {"  ./bin/clean\t-x  ", {"./bin/clean"}, true},
        {"sed -e s/a/b/ | tr x y", {"sed", "tr"}, false},
        {"sed -e 's/a b/c | d/' -e \"s/x/y/\"", {"sed"}, true},
        {"'my filter' --in \"a b\"", {"my filter"}, true},
        {"\"/opt/tools/clean\" %f", {"/opt/tools/clean"}, true},
        {"my\\ filter", {"my filter"}, true},
        {"a && b || c; d & e", {"a", "b", "c", "d", "e"}, false},
        {"first\nsecond", {"first", "second"}, false},
        {"clean \\\n  --strict", {"clean"}, true},
        {"LC_ALL=C sort -u", {"sort"}, false},
        {"2>/dev/null gzip -cn", {"gzip"}, false},
        {"gzip -cn 2>&1 >out.log < in", {"gzip"}, false},
        {"cd tools && ./clean", {"./clean"}, false},
        {"exec clean --strict", {"clean"}, false},
        {"command -p clean", {"clean"}, false},
        {"command -v clean", {}, false},
        {"if test -x x; then run; else other; fi", {"run", "other"}, false},
        {"(cd sub; make) | ! grep x", {"make", "grep"}, false},
        {"{ a; b; }", {"a", "b"}, false},
        {"echo hi # | missing", {}, false},
        {"true", {}, false},
        {"\"$HOME/bin/clean\"", {"?"}, true},
        {"${TOOL:-clean} x | tr a b", {"?", "tr"}, false},
        {"~/bin/clean", {"?"}, true},
        {"cl*an", {"?"}, true},
        {"eval \"$CLEAN\"", {"?"}, false},
        {"sed \"s/$/;/\" | $PAGER", {"sed", "?"}, false},
        {"'unclosed", {"?"}, false},
        {"clean \"unclosed", {"?"}, false},
        {"clean $(which x)", {"?"}, false},
        {"clean `which x`", {"?"}, false},
        {"cat <<EOF\nmissing\nEOF", {"?"}, false},
        {"for f in a b; do missing; done", {"?"}, false},
        {"case x in y) missing;; esac", {"?"}, false},
        {"f() { missing; }; f", {"?"}, false},
        {"clean >", {"?"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const ShellCommandLine read = ShellCommandLine::read(QString::fromUtf8(c.line));
        QStringList programs;
        for (const std::optional<QString> &program : read.programs)
            programs.append(program.value_or(QStringLiteral("?")));
        EXPECT_EQ(programs, c.programs);
        EXPECT_EQ(read.isSimple, c.simple);
    }
}

} // namespace
