#include "game/foundation/PlayerFilesTakeOver.h"

#include "framework/util/PathUtil.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"

#include <cstdio>
#include <vector>

namespace Kolvi {

namespace {

// The profiles' file last of all: the data folder holds no player until it
// is there.
constexpr const char* kPlayerFiles[] = { "highscore.dat.bak", "highscore.dat", "profile.dat.bak", "profile.dat" };
constexpr char kSaveFolder[] = "save";
constexpr char kSaveExtension[] = ".sav";
// Made before the first copy, removed after the last.
constexpr char kTakeOverMark[] = ".takeover";

bool IsSavedGame(const FolderEntry& entry)
{
    const std::string& name = entry.mName;
    const size_t length = sizeof(kSaveExtension) - 1;
    return entry.mKind == FileStatus::KIND_REGULAR && name.size() > length && name[0] != '.'
        && name.compare(name.size() - length, length, kSaveExtension) == 0;
}

// The player's files of a folder, as names inside it: the saved games
// first, the profiles that name them last.
std::vector<std::string> PlayerFilesIn(const std::string& folder)
{
    Files& files = GetFiles();
    std::vector<std::string> found;
    std::vector<FolderEntry> entries;
    files.ListFolder(PathInFolder(folder, kSaveFolder), entries);
    for (const FolderEntry& entry : entries) {
        if (IsSavedGame(entry))
            found.push_back(std::string(kSaveFolder) + "/" + entry.mName);
    }
    for (const char* name : kPlayerFiles) {
        if (files.Status(PathInFolder(folder, name)).mKind == FileStatus::KIND_REGULAR)
            found.push_back(name);
    }
    return found;
}

bool IsNewer(const FileStatus& a, const FileStatus& b)
{
    return a.mWriteSeconds != b.mWriteSeconds ? a.mWriteSeconds > b.mWriteSeconds
                                              : a.mWriteNanoseconds > b.mWriteNanoseconds;
}

// Copies one file whole or not at all; a file of to that is as new or newer
// stays.
bool CopyPlayerFile(const std::string& from, const std::string& to)
{
    FileStatus source;
    FILE* in = OpenFileToRead(from, READ_REGULAR_ONLY, &source);
    if (in == nullptr)
        return false;
    const FileStatus target = GetFiles().Status(to);
    if (target.mKind != FileStatus::KIND_MISSING && !IsNewer(source, target)) {
        std::fclose(in);
        return false;
    }
    AtomicFileWriter writer(to);
    char block[16 * 1024];
    for (size_t got; (got = std::fread(block, 1, sizeof(block), in)) > 0;)
        writer.Write(block, got);
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    return read && writer.Commit();
}

} // namespace

int TakeOverPlayerFiles(const std::string& from, const std::string& to)
{
    Files& files = GetFiles();
    const std::string mark = PathInFolder(to, kTakeOverMark);
    const bool begun = files.Status(mark).mKind == FileStatus::KIND_REGULAR;
    if (!begun && !PlayerFilesIn(to).empty())
        return 0;
    const std::vector<std::string> names = PlayerFilesIn(from);
    if (names.empty())
        return 0;
    if (!begun && !ReplaceFile(mark, std::string()))
        return 0;
    // The saved games' folder, when there are games to take (they come
    // first).
    if (names.front().find('/') != std::string::npos)
        files.CreateFolder(PathInFolder(to, kSaveFolder), 0755);
    int copied = 0;
    bool complete = true;
    for (const std::string& name : names) {
        const std::string source = PathInFolder(from, name);
        const std::string target = PathInFolder(to, name);
        if (CopyPlayerFile(source, target))
            ++copied;
        else if (files.Status(target).mKind != FileStatus::KIND_REGULAR)
            complete = false;
    }
    // A file that could not be copied is tried again at the next start.
    if (complete)
        files.RemoveFile(mark);
    return copied;
}

} // namespace Kolvi
