// Test equipment, preloaded into the program under test (LD_PRELOAD): it holds a write in flight for as long as a
// test needs. The first fsync() of a file whose path contains HELD_SYNC_PATH says "held sync of <path>" on the
// error output and waits for a byte on the standard input before it syncs; every other call passes straight on.
// The program's own code is untouched: the write waits where a slow disk would make it wait.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic_bool heldOnce {false};

// Whether the file open as `descriptor` is the one to hold.
bool isHeldFile(int descriptor, char (&path)[PATH_MAX])
{
    const char *wanted = std::getenv("HELD_SYNC_PATH");
    if (!wanted || !*wanted || heldOnce.load())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return std::strstr(path, wanted) && !heldOnce.exchange(true);
}

} // namespace

extern "C" int fsync(int descriptor)
{
    using Sync = int (*)(int);
    static const Sync next = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    char path[PATH_MAX];
    if (isHeldFile(descriptor, path)) {
        ::dprintf(STDERR_FILENO, "held sync of %s\n", path);
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) { }
    }
    return next(descriptor);
}
