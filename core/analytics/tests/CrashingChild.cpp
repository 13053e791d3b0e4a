// Stands for the program in the crash report tests: installs the crash handlers into a folder, then crashes the
// way it is told, so that the report is what the handlers really write.
// Usage: analytics_crashing_child segv|terminate FOLDER [REASON]

#include "analytics/CrashReporter.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: analytics_crashing_child segv|terminate FOLDER [REASON]\n");
        return 2;
    }
    if (!CrashReporter::install(QString::fromLocal8Bit(argv[2]), QStringLiteral("9.8.7 (654)"))) {
        std::fprintf(stderr, "the crash handlers were not installed\n");
        return 3;
    }
    const std::string mode = argv[1];
    if (mode == "segv") {
        volatile std::uintptr_t address = 0;
        *reinterpret_cast<volatile int *>(address) = 42;
    } else if (mode == "terminate") {
        throw std::runtime_error(argc > 3 ? argv[3] : "");
    }
    return 0;
}
