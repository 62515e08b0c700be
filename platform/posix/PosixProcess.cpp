/*
 * Answers questions about the running program from its entries under /proc/self and ends the
 * process in order. The link to the executable gives the program's path, stands in when the
 * argument list cannot be opened, and identifies the one file that has a version to report. On
 * exit, a hook handed over at construction runs before the static objects are destroyed.
 */
#include "platform/posix/PosixProcess.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Kolvi {

namespace {
constexpr size_t kMaxCommandLineBytes = 256 * 1024;
} // namespace

PosixProcess::PosixProcess(std::function<void()> beforeExit)
    : mBeforeExit(std::move(beforeExit))
{
}

std::string PosixProcess::ProgramPath()
{
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero and returns the length, so the string is cut to it.
    path.resize(static_cast<size_t>(n));
    return path;
}

std::string PosixProcess::CommandLine()
{
    // The arguments as the system passed them, each ended by a zero byte.
    FILE* file = fopen("/proc/self/cmdline", "rb");
    if (file == nullptr)
        return ProgramPath();
    std::string bytes;
    char chunk[4096];
    size_t n = 0;
    while (bytes.size() < kMaxCommandLineBytes && (n = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, n);
    fclose(file);
    std::vector<std::string> items;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        items.push_back(bytes.substr(start, end - start));
        // Stepping over one zero byte at a time keeps empty arguments: the bytes "a\0\0b\0" give
        // "a", "" and "b".
        start = end + 1;
    }
    return JoinCommandLine(items);
}

bool PosixProcess::ChangeWorkingFolder(const std::string& folder)
{
    return !folder.empty() && chdir(NativePath(folder).c_str()) == 0;
}

void PosixProcess::Exit(int code)
{
    LeaveProcessToCrash();
    if (mBeforeExit) {
        // Moved out and cleared before the call, so an Exit reached from inside the hook does not
        // run it a second time.
        const std::function<void()> beforeExit = std::move(mBeforeExit);
        mBeforeExit = nullptr;
        beforeExit();
    }
    std::exit(code);
}

std::string PosixProcess::ReadFileVersion(const std::string& path)
{
    struct stat file { };
    struct stat self { };
    if (path.empty() || stat(NativePath(path).c_str(), &file) != 0 || stat("/proc/self/exe", &self) != 0)
        return {};
    // Compares device and inode rather than text, so another spelling of the path, or a link to
    // the executable, still counts as the program's own file.
    if (file.st_dev != self.st_dev || file.st_ino != self.st_ino)
        return {};
    return KOLVI_PRODUCT_VERSION;
}

void PosixProcess::DebugOutput(const std::string& text)
{
    if (getenv("VORNS_DEBUG") == nullptr)
        return;
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
}

} // namespace Kolvi
