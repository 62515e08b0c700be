#include "support/ProcessList.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace KolviTest {

std::string ProcFile(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

std::set<int> LiveProcessesOfGroup(int group)
{
    std::set<int> live;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return live;
    while (const dirent* entry = readdir(processes)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string stat = ProcFile("/proc/" + std::string(entry->d_name) + "/stat");
        // "pid (name) state ppid pgrp ...": the name may hold blanks.
        const size_t close = stat.rfind(')');
        char state = 0;
        int parent = 0;
        int processGroup = 0;
        if (close != std::string::npos
            && std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) == 3
            && processGroup == group && state != 'Z')
            live.insert(pid);
    }
    closedir(processes);
    return live;
}

std::set<int> ChildrenOf(int pid)
{
    std::set<int> children;
    std::istringstream list(
        ProcFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    int child = 0;
    while (list >> child)
        children.insert(child);
    return children;
}

std::set<int> ForkedCopiesOf(int pid)
{
    const auto program = [](int process) {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", error);
    };
    const std::filesystem::path own = program(pid);
    std::set<int> copies;
    for (const int child : ChildrenOf(pid)) {
        if (!own.empty() && program(child) == own)
            copies.insert(child);
    }
    return copies;
}

bool CatchesSignal(int pid, int signal)
{
    // "SigCgt:\t<hex mask>", bit n-1 for signal n.
    const std::string status = ProcFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\nSigCgt:");
    if (at == std::string::npos || signal < 1 || signal > 64)
        return false;
    const unsigned long long caught = std::strtoull(status.c_str() + at + 8, nullptr, 16);
    return ((caught >> (signal - 1)) & 1) != 0;
}

} // namespace KolviTest
