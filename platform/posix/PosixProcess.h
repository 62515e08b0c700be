#pragma once

#include "platform/Process.h"

namespace Kolvi {

class PosixProcess : public Process {
public:
    std::string ProgramPath() override;
    std::string CommandLine() override;
    bool ChangeWorkingFolder(const std::string& folder) override;
    [[noreturn]] void Exit(int code) override;
    void DebugOutput(const std::string& text) override;
    void PlaySoundFile(const std::string&) override { }
    // The build's version for the program's own file; other files have none.
    std::string ReadFileVersion(const std::string& path) override;
    bool HasSoundLibrary() override { return true; }
};

} // namespace Kolvi
