// Makes what a release makes in the temporary folder before it builds, as the program does (the worktree of a
// committed branch, registered in the app's repository, and a build folder beside it), says where they are ("held "
// and the folder of the run's items) and keeps them until it is killed: a copy of the program in the middle of a
// release, or, killed, one that never removed them.
//
// Usage: release_items_holder TEMPORARY PROJECT BRANCH COMMIT

#include "foundation/OwnerOnlyTemporary.h"
#include "pipeline/SystemReleaseEngines.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace ReleaseItemsHolder {

QCoro::Task<void> prepareAndHold(SystemReleaseEngines &engines, QString project, QString branch, QString commit)
{
    try {
        auto preparing = engines.prepareCheckout(project, branch, commit, {});
        co_await preparing;
        const QString build
            = OwnerOnlyTemporary::makeFolder(XcodeArchiver::buildFolderPrefix, engines.temporaryItems.path());
        QFile archive(QDir(build).filePath(QStringLiteral("Orbit.xcarchive")));
        if (!archive.open(QIODevice::WriteOnly) || archive.write(QByteArray(1 << 20, 'a')) != 1 << 20)
            throw std::runtime_error("the archive could not be written");
        archive.close();
        std::printf("held %s\n", QFile::encodeName(engines.temporaryItems.path()).constData());
    } catch (const std::exception &error) {
        std::printf("failed %s\n", error.what());
    }
    std::fflush(stdout);
}

} // namespace ReleaseItemsHolder

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: release_items_holder TEMPORARY PROJECT BRANCH COMMIT\n");
        return 2;
    }
    SystemReleaseEngines engines({}, QFile::decodeName(argv[1]));
    auto holding = ReleaseItemsHolder::prepareAndHold(
        engines, QFile::decodeName(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    return application.exec();
}
