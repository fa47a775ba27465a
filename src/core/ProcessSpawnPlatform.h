#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace sandlark::ProcessSpawnPlatform {

// Where starting a program differs between Linux and macOS; everything else of the runner is POSIX.

// Opens a pipe whose two ends close on exec. False, with errno set, when the system refuses.
bool openPipe(int (&fds)[2]);

// Asks for a larger pipe buffer where the system lets a program choose one. Best effort: the default
// size works, only slower.
void requestPipeCapacity(int fd, int capacity);

// Completes file actions that already redirect standard output and standard error so that no other
// descriptor of this process reaches the child; standard input stays inherited. Returns the spawn
// flags this needs, to be added to the caller's own.
short keepOnlyStandardDescriptors(posix_spawn_file_actions_t* actions);

// A descriptor that poll() finds readable once the process has exited (it must be our child, not yet
// reaped), to be closed by the caller; -1 where the system offers none.
int openExitWatch(pid_t pid);

} // namespace sandlark::ProcessSpawnPlatform
