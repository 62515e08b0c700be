/*
 * Keeps function tables defined in the program and hands out counted references to them by file
 * name. Load copies a definition into a loaded entry, or adds a user to the entry already there;
 * Find reads exports from that copy; the Free that brings the count to zero removes the entry and
 * runs its unload hook. One mutex guards the definitions, the loaded entries and the lookup log,
 * and the hooks run with it released.
 */
#include "platform/Libraries.h"

#include <cctype>

namespace Kolvi {

struct LoadedLibrary {
    std::string mKey;
    LibraryDefinition mDefinition;
    int mUsers = 0;
};

namespace {

std::string LibraryKey(const std::string& fileName)
{
    std::string key = fileName;
    // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

Libraries::Libraries() = default;

Libraries::~Libraries()
{
    // Entries move to a local map so that the hooks run unlocked; one calling back into this
    // object would otherwise deadlock on the non-recursive mutex.
    std::map<std::string, std::unique_ptr<LoadedLibrary>> loaded;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        loaded.swap(mLoaded);
    }
    for (auto& entry : loaded) {
        if (entry.second->mDefinition.mOnUnload)
            entry.second->mDefinition.mOnUnload();
    }
}

void Libraries::Define(const std::string& fileName, LibraryDefinition definition)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDefinitions[LibraryKey(fileName)] = std::move(definition);
}

void Libraries::Remove(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mDefinitions.erase(LibraryKey(fileName));
}

LoadedLibrary* Libraries::Load(const std::string& fileName)
{
    const std::string key = LibraryKey(fileName);
    std::lock_guard<std::mutex> lock(mMutex);
    auto loaded = mLoaded.find(key);
    if (loaded != mLoaded.end()) {
        ++loaded->second->mUsers;
        return loaded->second.get();
    }
    auto definition = mDefinitions.find(key);
    if (definition == mDefinitions.end())
        return nullptr;
    auto library = std::make_unique<LoadedLibrary>();
    library->mKey = key;
    // A copy, so a later Remove of the name leaves this entry's exports and hook working.
    library->mDefinition = definition->second;
    library->mUsers = 1;
    LoadedLibrary* result = library.get();
    mLoaded[key] = std::move(library);
    return result;
}

LibraryFunction Libraries::Find(LoadedLibrary* library, const std::string& exportName)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Logged before the null check, so failed lookups are recorded too.
    mLookups.push_back(exportName);
    if (library == nullptr)
        return nullptr;
    const auto& exports = library->mDefinition.mExports;
    const auto found = exports.find(exportName); // export names keep their case
    return found != exports.end() ? found->second : nullptr;
}

void Libraries::Free(LoadedLibrary* library)
{
    if (library == nullptr)
        return;
    std::unique_ptr<LoadedLibrary> gone;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto loaded = mLoaded.find(library->mKey);
        if (loaded == mLoaded.end() || loaded->second.get() != library)
            return;
        // After loads of "A.dll" and "a.dll" the shared entry has 2 users: the first Free leaves 1
        // and returns here, the second reaches 0 and goes on.
        if (--library->mUsers > 0)
            return;
        // Ownership leaves the map before the erase, which would otherwise destroy the hook still
        // to be run.
        gone = std::move(loaded->second);
        mLoaded.erase(loaded);
    }
    // Outside the lock: the unload may free handles that take time.
    if (gone->mDefinition.mOnUnload)
        gone->mDefinition.mOnUnload();
}

bool Libraries::IsLoaded(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLoaded.count(LibraryKey(fileName)) != 0;
}

std::vector<std::string> Libraries::GetLookups()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLookups;
}

void Libraries::ClearLookups()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLookups.clear();
}

} // namespace Kolvi
