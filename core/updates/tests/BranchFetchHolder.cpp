// Fetches a website repository's publishing branch as the release check does, says where the private repository
// is ("held " and its path) and keeps it until it is killed: a check in progress in another process, or, killed,
// one whose program ended without removing it.
//
// Usage: branch_fetch_holder REPOSITORY BRANCH

#include "updates/PublishingBranchFetch.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cstdio>
#include <exception>

namespace BranchFetchHolder {

QCoro::Task<void> fetchAndHold(QString repository, QString branch, std::shared_ptr<PublishingBranchFetch> &held)
{
    try {
        auto fetching = PublishingBranchFetch::fetch(ProcessRunner(), repository, branch, 60);
        held = co_await fetching;
        auto locating = held->git({QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")});
        const ProcessResult located = co_await locating;
        std::printf("held %s", located.output.toLocal8Bit().constData());
    } catch (const std::exception &error) {
        std::printf("failed %s\n", error.what());
    }
    std::fflush(stdout);
}

} // namespace BranchFetchHolder

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: branch_fetch_holder REPOSITORY BRANCH\n");
        return 2;
    }
    std::shared_ptr<PublishingBranchFetch> held;
    auto holding = BranchFetchHolder::fetchAndHold(
        QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), held);
    return application.exec();
}
