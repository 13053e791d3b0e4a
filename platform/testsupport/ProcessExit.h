#pragma once

// Waiting for a child process of another program to end, on the kernel's exit notice (never on a clock).

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// True once the process `pid` has ended, waiting at most `ms`.
inline bool processEndsWithin(pid_t pid, int ms)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd poller {fd, POLLIN, 0};
    const int ready = ::poll(&poller, 1, ms);
    ::close(fd);
    return ready == 1;
}
