#include "ChildProcess.h"

#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/posix/FileSettingsStore.h"
#include "platform/posix/PosixSingleInstance.h"

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace KolviTest {

namespace {

const char kModeVariable[] = "KOLVI_PLATFORM_TEST_HELPER";

std::vector<std::string> Split(const char* text)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == '\x1f') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    parts.push_back(part);
    return parts;
}

// A second copy of the program: it must find the name taken, tell the
// running copy, and end with 0.
int SecondInstance(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return 10;
    Kolvi::PosixSingleInstance instances;
    Kolvi::InstanceClaim claim = instances.Claim(args[0], nullptr);
    if (claim.mOutcome != Kolvi::CLAIM_TAKEN)
        return 11;
    return instances.NotifyRunning(args[0]) ? 0 : 12;
}

// Reads a DWORD setting in a fresh process; exits with its value, or
// 200 and up when it is missing or not a 4-byte DWORD.
int ReadDword(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return 201;
    Kolvi::FileSettingsStore store;
    Kolvi::SettingValue value;
    if (!store.ReadValue(args[0], args[1], value))
        return 202;
    if (value.mType != Kolvi::REG_DWORD)
        return 203;
    if (value.mData.size() != 4)
        return 204;
    const uint32_t number = value.mData[0] | (value.mData[1] << 8) | (value.mData[2] << 16)
        | (static_cast<uint32_t>(value.mData[3]) << 24);
    return number < 200 ? static_cast<int>(number) : 205;
}

struct HelperMode {
    HelperMode()
    {
        const char* mode = getenv(kModeVariable);
        if (mode == nullptr)
            return;
        const char* packed = getenv("KOLVI_PLATFORM_TEST_ARGS");
        const std::vector<std::string> args = Split(packed != nullptr ? packed : "");
        int code = 99;
        if (std::string(mode) == "second-instance")
            code = SecondInstance(args);
        else if (std::string(mode) == "read-dword")
            code = ReadDword(args);
        _exit(code);
    }
};

// Runs before main, so a helper never starts the tests.
const HelperMode gHelperMode;

} // namespace

int RunChildHelper(const std::string& mode, const std::vector<std::string>& arguments)
{
    std::string packed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            packed += '\x1f';
        packed += arguments[i];
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kModeVariable) + "=" + mode);
    env.push_back("KOLVI_PLATFORM_TEST_ARGS=" + packed);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string program = "/proc/self/exe";
    char* argv[] = { program.data(), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace KolviTest
