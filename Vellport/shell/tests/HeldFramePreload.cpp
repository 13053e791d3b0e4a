// Test equipment, preloaded into the program under test (LD_PRELOAD) on an X11 display: it holds the first frame
// the program draws for as long as a test needs. The first glXSwapBuffers() says "held frame" on the error output
// and waits for a byte on the file descriptor HELD_FRAME_FD (the standard input when unset) before it swaps; every
// later call passes straight on. The program's own code is untouched: the frame waits where a slow machine would
// make it wait.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

struct _XDisplay;

namespace {

std::atomic_bool heldOnce {false};

} // namespace

extern "C" void glXSwapBuffers(_XDisplay *display, unsigned long drawable)
{
    using Swap = void (*)(_XDisplay *, unsigned long);
    static const Swap next = reinterpret_cast<Swap>(::dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (!heldOnce.exchange(true)) {
        const char *input = std::getenv("HELD_FRAME_FD");
        const int descriptor = input ? std::atoi(input) : STDIN_FILENO;
        ::dprintf(STDERR_FILENO, "held frame\n");
        char byte = 0;
        while (::read(descriptor, &byte, 1) < 0 && errno == EINTR) { }
    }
    next(display, drawable);
}
