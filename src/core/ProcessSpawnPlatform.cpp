#include "core/ProcessSpawnPlatform.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <sys/event.h>
#else
#include <sys/syscall.h>
#endif

namespace sandlark::ProcessSpawnPlatform {

#if defined(__APPLE__)

// macOS has no pipe2. The two ends are not close-on-exec for the moment between the calls, but every
// program this process starts uses POSIX_SPAWN_CLOEXEC_DEFAULT, so none inherits them meanwhile.
bool openPipe(int (&fds)[2])
{
    if (::pipe(fds) != 0)
        return false;
    for (const int fd : fds) {
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
    }
    return true;
}

// The pipe buffer grows by itself on macOS; there is no call to choose its size.
void requestPipeCapacity(int, int) {}

// Closes every descriptor in the child except the targets of file actions: the dup2 actions already
// added keep standard output and standard error, the inherit action keeps standard input.
short keepOnlyStandardDescriptors(posix_spawn_file_actions_t* actions)
{
    posix_spawn_file_actions_addinherit_np(actions, STDIN_FILENO);
    return POSIX_SPAWN_CLOEXEC_DEFAULT;
}

// A kqueue is readable while it holds an event: here the process's exit.
int openExitWatch(pid_t pid)
{
    const int queue = ::kqueue();
    if (queue < 0)
        return -1;
    struct kevent change;
    EV_SET(&change, pid, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
    if (::kevent(queue, &change, 1, nullptr, 0, nullptr) != 0) {
        ::close(queue);
        return -1;
    }
    return queue;
}

#else

bool openPipe(int (&fds)[2])
{
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

void requestPipeCapacity(int fd, int capacity)
{
    (void)::fcntl(fd, F_SETPIPE_SZ, capacity);
}

// Descriptors opened elsewhere in this process without close-on-exec stay ours.
short keepOnlyStandardDescriptors(posix_spawn_file_actions_t* actions)
{
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
    return 0;
}

int openExitWatch(pid_t pid)
{
#if defined(SYS_pidfd_open)
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

#endif

} // namespace sandlark::ProcessSpawnPlatform
