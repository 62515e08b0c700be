/*
 * Answers questions about processes from the text files, links and folders under /proc. ProcFile
 * supplies the text for the stat, children, status and comm lookups, and its empty string for an
 * unreadable file falls through the parsers as no match. Nothing is cached: processes may start or
 * end between two reads, so a result describes a moment that may already be past.
 */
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
    // Files under /proc commonly report a size of 0, so the text is read in pieces until read
    // returns 0 or fails.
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
        // Names that do not start with a number, such as "self" or ".", give 0 and are skipped.
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string stat = ProcFile("/proc/" + std::string(entry->d_name) + "/stat");
        // "pid (name) state ppid pgrp ...": the name may hold blanks.
        const size_t close = stat.rfind(')');
        // For "12 (a b) S 1 40" the scan starts after the last ')' and yields state S, parent 1
        // and group 40.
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
        // An unreadable link gives an empty path; without the check on own, two unreadable links
        // would compare equal.
        if (!own.empty() && program(child) == own)
            copies.insert(child);
    }
    return copies;
}

namespace {

// The signal's bit in one of the masks of the process's status: "SigCgt"
// (caught), "SigIgn" (ignored).
bool SignalInMask(int pid, const char* mask, int signal)
{
    // "SigCgt:\t<hex mask>", bit n-1 for signal n.
    const std::string status = ProcFile("/proc/" + std::to_string(pid) + "/status");
    // The leading newline ties the name to the start of a line.
    const std::string name = std::string("\n") + mask + ":";
    const size_t at = status.find(name);
    if (at == std::string::npos || signal < 1 || signal > 64)
        return false;
    // Parsing stops at the line's end. Signal 15 is bit 14, so a mask of 4000 gives 1; the range
    // check above keeps the shift within 0 to 63.
    const unsigned long long bits = std::strtoull(status.c_str() + at + name.size(), nullptr, 16);
    return ((bits >> (signal - 1)) & 1) != 0;
}

} // namespace

bool CatchesSignal(int pid, int signal)
{
    return SignalInMask(pid, "SigCgt", signal);
}

bool IgnoresSignal(int pid, int signal)
{
    return SignalInMask(pid, "SigIgn", signal);
}

bool RunsThread(int pid, const std::string& name)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* threads = opendir(tasks.c_str());
    if (threads == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(threads)) {
        // The text of comm ends in a newline, so the cut name gets one too before the two are
        // compared whole.
        if (entry->d_name[0] != '.' && ProcFile(tasks + "/" + entry->d_name + "/comm") == name.substr(0, 15) + "\n")
            found = true;
    }
    closedir(threads);
    return found;
}

char ThreadState(int pid, int thread)
{
    const std::string stat = ProcFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat");
    // "tid (name) state ...": the name may hold blanks.
    const size_t close = stat.rfind(')');
    // Skips the ')' and the blank: in "7 (a) S 1" close is 4 and the state stands at 6.
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

int OpenDescriptors(int pid)
{
    DIR* descriptors = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (descriptors == nullptr)
        return -1;
    int count = 0;
    // The folder also lists "." and "..", which are not descriptors.
    while (const dirent* entry = readdir(descriptors))
        count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(descriptors);
    return count;
}

} // namespace KolviTest
