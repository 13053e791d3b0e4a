// Folder-settings files that the Finder wrote on real Macs: the reference for the format and for the order
// of names, which only the Finder's own files can settle.

#include "TesseraTestSupport.h"
#include "TestPaths.h"

#include <QDir>

namespace {

using Record = Tessera::Record;

QStringList finderFiles()
{
    return QDir(TestPaths::sharedData(QStringLiteral("finder-ds-store")))
        .entryList({QStringLiteral("*.DS_Store")}, QDir::Files, QDir::Name);
}

} // namespace

TEST(FinderFilesTest, EveryFinderFileReadsInOrderAndRewritesToTheSameRecords)
{
    const QStringList files = finderFiles();
    ASSERT_FALSE(files.isEmpty()) << "no Finder files in " << TestPaths::sharedData(QStringLiteral("finder-ds-store")).toStdString();
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        DiagnosticRecorder diagnostics;
        const Tessera store = Tessera::fromPath(QDir(TestPaths::sharedData(QStringLiteral("finder-ds-store"))).filePath(name));
        EXPECT_TRUE(diagnostics.messages.isEmpty()) << diagnostics.messages.join(QStringLiteral("; ")).toStdString();
        // The Finder's order is ours, strictly: no two of its records compare the same.
        for (qsizetype i = 1; i < store.records.size(); ++i)
            EXPECT_EQ(Tessera::compareRecords(store.records[i - 1], store.records[i]), std::weak_ordering::less)
                << store.records[i - 1].id().toStdString() << " / " << store.records[i].id().toStdString();

        const QByteArray rewritten = store.data();
        const Tessera again = Tessera::fromData(rewritten);
        EXPECT_EQ(again.records, store.records);
        EXPECT_EQ(again.data(), rewritten) << "a rewrite is stable";
        EXPECT_TRUE(diagnostics.messages.isEmpty()) << diagnostics.messages.join(QStringLiteral("; ")).toStdString();
    }
}

TEST(FinderFilesTest, NamesOrderAsTheFinderOrdersThem)
{
    // Pairs seen in the Finder's files, first name first: punctuation and digits by code unit once case and
    // accents are folded, so "_" sorts before letters and "~" after them.
    const std::pair<const char16_t *, const char16_t *> pairs[] = {
        {u"untitled text 4.html", u"untitled.html"},
        {u"Color+Custom.swift", u"Color.swift"},
        {u"3-columns.html", u"3_column.css"},
        {u".git", u"__pycache__"},
        {u"__init__.py", u"app.py"},
        {u"Zebra.txt", u"~notes.txt"},
        {u"README.md", u"readme2.md"},
        {u"R\u00e9sum\u00e9.pdf", u"resume.txt"},
    };
    for (const auto &[first, second] : pairs) {
        const Record a(QString::fromUtf16(first), RecordType::iconLocation, Tessera::Value::null());
        const Record b(QString::fromUtf16(second), RecordType::iconLocation, Tessera::Value::null());
        EXPECT_EQ(Tessera::compareRecords(a, b), std::weak_ordering::less) << a.id().toStdString();
        EXPECT_EQ(Tessera::compareRecords(b, a), std::weak_ordering::greater) << a.id().toStdString();
    }
}
