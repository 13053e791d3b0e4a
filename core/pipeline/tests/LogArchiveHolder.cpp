// Writes a line to a release log archive in the given temporary folder, says where its folder is ("held " and its
// path) and keeps it until it is killed: a copy of the program still running, or, killed, one that never removed
// its log.
//
// Usage: log_archive_holder TEMPORARY

#include "pipeline/PipelineLogArchive.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: log_archive_holder TEMPORARY\n");
        return 2;
    }
    PipelineLogArchive archive(QString::fromLocal8Bit(argv[1]));
    archive.append(QStringLiteral("Releasing Orbit"));
    archive.waitForPendingWrites();
    std::printf("held %s\n", archive.folder().toLocal8Bit().constData());
    std::fflush(stdout);
    return application.exec();
}
