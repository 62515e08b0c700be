#pragma once

#include "platform/Process.h"

#include <functional>

namespace Kolvi {

class PosixProcess : public Process {
public:
    // beforeExit runs once, in Exit, before the static objects go: the back
    // end stops what still plays or draws on threads of its own there, so
    // that nothing it runs meets an object already destroyed.
    explicit PosixProcess(std::function<void()> beforeExit = {});

    std::string ProgramPath() override;
    std::string CommandLine() override;
    bool ChangeWorkingFolder(const std::string& folder) override;
    [[noreturn]] void Exit(int code) override;
    void DebugOutput(const std::string& text) override;
    void PlaySoundFile(const std::string&) override { }
    // The build's version for the program's own file; other files have none.
    std::string ReadFileVersion(const std::string& path) override;
    bool HasSoundLibrary() override { return true; }

private:
    std::function<void()> mBeforeExit;
};

} // namespace Kolvi
