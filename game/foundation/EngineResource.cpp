/*
 * Loads the game's data files one after another into a single buffer shared by every
 * CEngineResource. Construction reads the main file's header, then the text table that the header
 * names; layout tables are read later, on request. Each load replaces the buffer's contents, so
 * decoded layout entries count as current only while their flag is set, and the lock covers both
 * buffer and flag.
 */
#include "game/foundation/EngineResource.h"

#include "framework/util/CriticalSection.h"
#include "game/foundation/ByteStream.h"

#include <cstring>

namespace Kolvi {

FileBuffer* gResourceFile = nullptr;

namespace {

// Where an empty layout table points: never read, but not null.
const LayoutEntry kNoLayoutEntries[1] = {};

// Serialises every load through gResourceFile, from any thread.
CriticalSection gResourceLock;
// The entries of the layout table held in gResourceFile, once decoded.
std::vector<LayoutEntry> gResourceLayout;
// True only while gResourceLayout matches the bytes in gResourceFile, so every load that replaces
// those bytes clears it first.
bool gResourceLayoutDecoded = false;
// Objects alive; the last one frees gResourceFile.
int gResourceUsers = 0;

} // namespace

CEngineResource::CEngineResource(const char* dataPath)
{
    {
        // The lock ends with this block; the loads below take it themselves.
        ScopedLock lock(gResourceLock);
        if (gResourceUsers++ == 0)
            gResourceFile = new FileBuffer();
    }
    // A path of 64 or more characters leaves mDataPath empty, and LoadHeader then fails to open
    // it. The zeroed array supplies the terminator.
    if (dataPath != nullptr && std::strlen(dataPath) < sizeof(mDataPath)) {
        std::memcpy(mDataPath, dataPath, std::strlen(dataPath));
        // A backslash counts only when the path has no forward slash. The separator is kept:
        // "data/x" gives "data/", 5 bytes. Without a separator mDataDir stays empty and names are
        // relative to the working directory.
        const char* slash = std::strrchr(mDataPath, '/');
        if (slash == nullptr)
            slash = std::strrchr(mDataPath, '\\');
        if (slash != nullptr)
            std::memcpy(mDataDir, mDataPath, static_cast<size_t>(slash - mDataPath + 1));
    }
    if (LoadHeader())
        LoadTextTable(mHeader.mTextTableName);
}

CEngineResource::~CEngineResource()
{
    ScopedLock lock(gResourceLock);
    if (--gResourceUsers == 0) {
        FreeFile(*gResourceFile);
        delete gResourceFile;
        gResourceFile = nullptr;
        // The decoded entries go with the buffer, so a later first object starts with nothing
        // cached.
        gResourceLayout.clear();
        gResourceLayoutDecoded = false;
    }
}

bool CEngineResource::NameResourceFile(const char* name, const char* extension, std::string& path)
{
    path = std::string(mDataDir) + (name != nullptr ? name : "") + extension;
    // With the directory "data/" (5) and a 4-character extension, a name may have up to 54
    // characters. A refusal leaves gResourceFile untouched.
    if (name == nullptr || path.size() > static_cast<size_t>(kMaxDataFileName)) {
        gFileError.store(FILE_ERROR_OPEN);
        return false;
    }
    return true;
}

bool CEngineResource::LoadHeader()
{
    ScopedLock lock(gResourceLock);
    gResourceLayoutDecoded = false;
    SetFileName(*gResourceFile, mDataPath);
    if (!LoadFile(*gResourceFile, true))
        return false;
    // mSize counts the 4 magic bytes too, so the header starts at offset 4.
    const bool complete = static_cast<size_t>(gResourceFile->mSize) >= 4 + kDataFileHeaderSize;
    if (complete) {
        mHeader = DecodeDataFileHeader(gResourceFile->mData + 4);
        mHasHeader = true;
    }
    FreeFile(*gResourceFile);
    return complete;
}

bool CEngineResource::LoadTextTable(const char* baseName)
{
    ScopedLock lock(gResourceLock);
    std::string path;
    if (!NameResourceFile(baseName, ".ddt", path))
        return false;
    gResourceLayoutDecoded = false;
    SetFileName(*gResourceFile, path.c_str());
    if (!LoadFile(*gResourceFile, true))
        return false;
    ByteReader in(gResourceFile->mData, static_cast<size_t>(gResourceFile->mSize));
    // Starts at a value that the check below refuses.
    int32_t count = -1;
    in.Skip(4);
    in.I32(count);
    if (count < 0 || !in.Holds(static_cast<uint64_t>(count), kTextEntrySize)) {
        FreeFile(*gResourceFile);
        return false;
    }
    // The old texts are dropped only after the count has passed, so a refused table leaves them in
    // place.
    mTexts.clear();
    mTexts.reserve(static_cast<size_t>(count));
    // Entries follow the 4-byte magic and the 4-byte count, hence the offset 8.
    for (int32_t i = 0; i < count; ++i)
        mTexts.push_back(DecodeTextEntry(gResourceFile->mData + 8 + kTextEntrySize * static_cast<size_t>(i)));
    return true;
}

const char* CEngineResource::GetText(const char* key) const
{
    if (key == nullptr)
        return nullptr;
    for (const TextEntry& entry : mTexts) {
        if (std::strcmp(entry.mKey, key) == 0)
            return entry.mText;
    }
    return nullptr;
}

const LayoutEntry* CEngineResource::LoadLayoutTable(const char* tableName, int32_t& count)
{
    ScopedLock lock(gResourceLock);
    std::string path;
    if (!NameResourceFile(tableName, ".ddi", path))
        return nullptr;
    // Another name means the buffer holds some other file; freeing it forces the read below. The
    // same name with no data, as after a failed load, is read again too.
    if (std::strcmp(gResourceFile->mName, path.c_str()) != 0) {
        FreeFile(*gResourceFile);
        gResourceLayoutDecoded = false;
    }
    if (gResourceFile->mData == nullptr) {
        gResourceLayoutDecoded = false;
        SetFileName(*gResourceFile, path.c_str());
        if (!LoadFile(*gResourceFile, true))
            return nullptr;
    }
    if (!gResourceLayoutDecoded) {
        // The magic check guarantees at least 4 bytes, so the subtraction cannot wrap. The
        // division drops an incomplete entry at the end.
        const size_t stored = (static_cast<size_t>(gResourceFile->mSize) - 4) / kLayoutEntrySize;
        const size_t entries = stored < kMaxLayoutEntries ? stored : kMaxLayoutEntries;
        gResourceLayout.clear();
        gResourceLayout.reserve(entries);
        for (size_t i = 0; i < entries; ++i)
            gResourceLayout.push_back(DecodeLayoutEntry(gResourceFile->mData + 4 + kLayoutEntrySize * i));
        gResourceLayoutDecoded = true;
    }
    count = static_cast<int32_t>(gResourceLayout.size());
    // An empty table must not look like a failure, which is what null means to callers.
    return gResourceLayout.empty() ? kNoLayoutEntries : gResourceLayout.data();
}

bool CEngineResource::LoadLayoutTable(const char* tableName, std::vector<LayoutEntry>& entries)
{
    // The call below takes the same lock again, so this relies on the lock being re-entrant.
    // Holding it across the copy keeps another thread's load from replacing the entries.
    ScopedLock lock(gResourceLock);
    int32_t count = 0;
    const LayoutEntry* first = LoadLayoutTable(tableName, count);
    if (first == nullptr)
        return false;
    entries.assign(first, first + count);
    return true;
}

} // namespace Kolvi
