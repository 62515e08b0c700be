#include "platform/posix/PosixProgramSpawner.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Kolvi {

int PosixProgramSpawner::SpawnAndWait(const char* const* argv, const char* outputPath)
{
    if (argv == nullptr || argv[0] == nullptr)
        return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    bool ready = true;
    if (outputPath != nullptr)
        ready = posix_spawn_file_actions_addopen(
                    &actions, STDOUT_FILENO, outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644)
            == 0;
    pid_t pid = 0;
    // The system's interface takes char* const*; nothing is written through it.
    const int started = ready
        ? posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ)
        : -1;
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace Kolvi
