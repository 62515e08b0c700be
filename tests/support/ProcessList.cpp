#include "support/ProcessList.h"

#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sstream>
#include <string>

namespace KolviTest {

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
        const std::string stat = ReadFileBytes("/proc/" + std::string(entry->d_name) + "/stat");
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
        ReadFileBytes("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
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

} // namespace KolviTest
