#include "platform/posix/PosixProcess.h"

#include <cstdlib>
#include <unistd.h>

namespace Kolvi {

std::string PosixProcess::ProgramPath()
{
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

bool PosixProcess::ChangeWorkingFolder(const std::string& folder)
{
    return !folder.empty() && chdir(NativePath(folder).c_str()) == 0;
}

void PosixProcess::Exit(int code)
{
    std::exit(code);
}

void PosixProcess::DebugOutput(const std::string& text)
{
    if (getenv("VORNS_DEBUG") == nullptr)
        return;
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
}

} // namespace Kolvi
