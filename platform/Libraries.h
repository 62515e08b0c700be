#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kolvi {

// One exported function of a library, in a generic shape: callers cast it
// back to its own shape, which the library and its caller agree on.
using LibraryFunction = void (*)();

template <class Function> LibraryFunction ToLibraryFunction(Function function)
{
    return reinterpret_cast<LibraryFunction>(function);
}

// What a library offers under its file name: its exports by name, and what
// runs when its last user frees it.
struct LibraryDefinition {
    std::map<std::string, LibraryFunction> mExports;
    std::function<void()> mOnUnload;
};

struct LoadedLibrary;

// The libraries a program can load at run time by file name. Nothing is
// read from disk: every library is a table of functions defined in the
// program (the audio stand-ins) or by a test. Loading is counted; the last
// Free runs the library's unload.
class Libraries {
public:
    Libraries();
    ~Libraries(); // unloads whatever is still loaded
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    // Defines (or replaces) the library of a file name; names compare
    // without regard to case. A library already loaded keeps its old table
    // until it is freed.
    void Define(const std::string& fileName, LibraryDefinition definition);
    void Remove(const std::string& fileName);

    // The library, loaded or with one more user; null when none is defined.
    LoadedLibrary* Load(const std::string& fileName);
    // The export, or null.
    LibraryFunction Find(LoadedLibrary* library, const std::string& exportName);
    void Free(LoadedLibrary* library);

    bool IsLoaded(const std::string& fileName);
    // Every export name asked of Find since the last clear, in order.
    std::vector<std::string> GetLookups();
    void ClearLookups();

private:
    std::mutex mMutex;
    std::map<std::string, LibraryDefinition> mDefinitions;
    std::map<std::string, std::unique_ptr<LoadedLibrary>> mLoaded;
    std::vector<std::string> mLookups;
};

} // namespace Kolvi
