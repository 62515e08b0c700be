// The crash-window mode's inputs: the folder a crashed program hands over,
// read back, written again and compared, and shown as the crash windows on
// the fake platform (whose windows close at once). The input holds the
// folder's files in the order of their names, each ended by a zero byte;
// files the input does not reach keep the contents of a valid hand-over.

#include "framework/diagnostics/CrashWindowInputs.h"
#include "framework/diagnostics/CrashWindows.h"
#include "platform/fake/FakePlatform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Kolvi;

namespace {

std::string MakeFolder(const char* tag)
{
    std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/kolvi_fuzz_"
        + std::to_string(getpid()) + "_" + tag + "_XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    return folder;
}

// The folders live as long as the fuzzer; a normal exit removes them.
struct Folders {
    std::string mInputs = MakeFolder("in");
    std::string mCopy = MakeFolder("copy");
    std::vector<std::string> mNames;
    Folders()
    {
        if (!WriteCrashWindowInputs(mInputs, CrashWindowInputs()))
            std::abort();
        if (DIR* dir = opendir(mInputs.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.')
                    mNames.push_back(entry->d_name);
            }
            closedir(dir);
        }
        std::sort(mNames.begin(), mNames.end());
    }
    ~Folders()
    {
        RemoveCrashWindowInputs(mInputs);
        RemoveCrashWindowInputs(mCopy);
    }
};

bool Same(const CrashWindowInputs& a, const CrashWindowInputs& b)
{
    return a.mTitle == b.mTitle && a.mReport == b.mReport && a.mClipboardText == b.mClipboardText
        && a.mAllowReportSubmit == b.mAllowReportSubmit && a.mReportHost == b.mReportHost
        && a.mCrashMessage == b.mCrashMessage && a.mSubmitPrompt == b.mSubmitPrompt
        && a.mConnectFailedText == b.mConnectFailedText && a.mHasApp == b.mHasApp
        && a.mProductName == b.mProductName && a.mProductVersion == b.mProductVersion
        && a.mFields == b.mFields && a.mDemoFile == b.mDemoFile && a.mUploadDemo == b.mUploadDemo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folders folders;
    static ScopedFakePlatform platform;
    WriteCrashWindowInputs(folders.mInputs, CrashWindowInputs());
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (const std::string& name : folders.mNames) {
        if (start > input.size())
            break;
        const size_t end = std::min(input.find('\0', start), input.size());
        std::ofstream(folders.mInputs + "/" + name, std::ios::binary) << input.substr(start, end - start);
        start = end + 1;
    }
    CrashWindowInputs inputs;
    if (!ReadCrashWindowInputs(folders.mInputs, inputs))
        return 0;
    CrashWindowInputs again;
    if (!WriteCrashWindowInputs(folders.mCopy, inputs) || !ReadCrashWindowInputs(folders.mCopy, again)
        || !Same(inputs, again))
        std::abort();
    RunCrashWindows(inputs);
    return 0;
}
