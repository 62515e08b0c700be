#include "game/foundation/PlayerFilesTakeOver.h"

#include "framework/util/PathUtil.h"
#include "framework/util/StringUtil.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/UserFilePaths.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Kolvi {

namespace {

// The files that make the player known first, the saved games after them
// and the refused files' copies last: a data folder with room for a few
// hundred bytes greets the player by name.
constexpr const char* kPlayerFiles[] = { "profile.dat", "highscore.dat" };
constexpr const char* kRefusedCopies[] = { "profile.dat.bak", "highscore.dat.bak" };
constexpr char kSaveFolder[] = "save";
constexpr char kSaveExtension[] = ".sav";
// Made before the first copy, naming every file the pass sets out to take,
// a line each; rewritten (whole, by a rename) as each file is taken, so it
// names those that still wait wherever the pass stops; removed when none
// wait. An empty one (an earlier build made it so) says everything waits.
constexpr char kTakeOverMark[] = ".takeover";
// A mark longer than this is no list this program wrote: everything waits.
constexpr uint64_t kMaxMarkBytes = 1 << 20;

bool IsSavedGame(const FolderEntry& entry)
{
    const std::string& name = entry.mName;
    const size_t length = sizeof(kSaveExtension) - 1;
    return entry.mKind == FileStatus::KIND_REGULAR && name.size() > length && name[0] != '.'
        && name.compare(name.size() - length, length, kSaveExtension) == 0;
}

// The player's files of a folder, as names inside it, in the order they
// are taken.
std::vector<std::string> PlayerFilesIn(const std::string& folder)
{
    Files& files = GetFiles();
    std::vector<std::string> found;
    const auto addPresent = [&](const char* name) {
        if (files.Status(PathInFolder(folder, name)).mKind == FileStatus::KIND_REGULAR)
            found.push_back(name);
    };
    std::for_each(std::begin(kPlayerFiles), std::end(kPlayerFiles), addPresent);
    std::vector<FolderEntry> entries;
    files.ListFolder(PathInFolder(folder, kSaveFolder), entries);
    std::vector<std::string> games;
    for (const FolderEntry& entry : entries) {
        if (IsSavedGame(entry))
            games.push_back(std::string(kSaveFolder) + "/" + entry.mName);
    }
    // In name order, whatever the listing's.
    std::sort(games.begin(), games.end());
    found.insert(found.end(), games.begin(), games.end());
    std::for_each(std::begin(kRefusedCopies), std::end(kRefusedCopies), addPresent);
    return found;
}

// The names the mark says still wait: those of names it lists (it is a
// file of the data folder: any other line counts for nothing), or all of
// them when it is empty or longer than any list this program writes.
std::vector<std::string> StillWaiting(const std::string& mark, const std::vector<std::string>& names)
{
    FileStatus status;
    FILE* in = OpenFileToRead(mark, READ_REGULAR_ONLY, &status);
    if (in == nullptr)
        return names;
    std::string text;
    if (status.mSize <= kMaxMarkBytes) {
        char block[4096];
        for (size_t got; text.size() <= kMaxMarkBytes && (got = std::fread(block, 1, sizeof(block), in)) > 0;)
            text.append(block, got);
    }
    std::fclose(in);
    if (text.empty() || text.size() > kMaxMarkBytes)
        return names;
    std::vector<std::string> listed;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        listed.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> waiting;
    for (const std::string& name : names) {
        if (std::binary_search(listed.begin(), listed.end(), name))
            waiting.push_back(name);
    }
    return waiting;
}

bool IsNewer(const FileStatus& a, const FileStatus& b)
{
    return a.mWriteSeconds != b.mWriteSeconds ? a.mWriteSeconds > b.mWriteSeconds
                                              : a.mWriteNanoseconds > b.mWriteNanoseconds;
}

enum CopyResult {
    COPY_DONE,
    COPY_KEPT, // the data folder's file is as new or newer
    COPY_NOT_TAKEN, // nothing to take: missing, a link, no regular file, unreadable
    COPY_WAITING, // the data folder's side failed (a full disk)
};

// Copies the file name of folder from to target, whole or not at all.
CopyResult CopyPlayerFile(const std::string& from, const std::string& name, const std::string& target)
{
    FileStatus source;
    FILE* in = OpenFileInFolderToRead(from, name, READ_REGULAR_ONLY, &source);
    if (in == nullptr)
        return COPY_NOT_TAKEN;
    const FileStatus present = GetFiles().Status(target);
    if (present.mKind != FileStatus::KIND_MISSING && !IsNewer(source, present)) {
        std::fclose(in);
        return COPY_KEPT;
    }
    AtomicFileWriter writer(target);
    char block[16 * 1024];
    for (size_t got; writer.IsGood() && (got = std::fread(block, 1, sizeof(block), in)) > 0;)
        writer.Write(block, got);
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    if (!read)
        return COPY_NOT_TAKEN;
    return writer.Commit() ? COPY_DONE : COPY_WAITING;
}

std::string Lines(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

} // namespace

TakeOverResult TakeOverPlayerFiles(const std::string& from, const std::string& to)
{
    Files& files = GetFiles();
    const std::string mark = PathInFolder(to, kTakeOverMark);
    const bool begun = files.Status(mark).mKind == FileStatus::KIND_REGULAR;
    if (!begun && !PlayerFilesIn(to).empty())
        return TakeOverResult();
    std::vector<std::string> names = PlayerFilesIn(from);
    if (begun)
        names = StillWaiting(mark, names);
    TakeOverResult result;
    result.mTried = static_cast<int>(names.size());
    if (names.empty()) {
        if (begun)
            files.RemoveFile(mark);
        return result;
    }
    if (!begun && !ReplaceFile(mark, Lines(names))) {
        // Not even room for the mark: nothing is taken yet.
        result.mWaiting = result.mTried;
        return result;
    }
    if (std::any_of(names.begin(), names.end(),
            [](const std::string& name) { return name.find('/') != std::string::npos; }))
        files.CreateFolder(PathInFolder(to, kSaveFolder), kNewUserFolderMode);
    std::vector<std::string> waiting;
    for (size_t i = 0; i < names.size(); ++i) {
        const CopyResult copy = CopyPlayerFile(from, names[i], PathInFolder(to, names[i]));
        if (copy == COPY_DONE)
            ++result.mCopied;
        if (copy == COPY_WAITING) {
            waiting.push_back(names[i]);
            continue;
        }
        // Where this cannot be written, the mark as it was names more: a
        // file of those is then kept as the newer one.
        std::vector<std::string> left = waiting;
        left.insert(left.end(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1, names.end());
        if (!left.empty())
            ReplaceFile(mark, Lines(left));
    }
    result.mWaiting = static_cast<int>(waiting.size());
    if (waiting.empty())
        files.RemoveFile(mark);
    return result;
}

std::string WaitingFilesNotice(const std::string& from, const std::string& to, const TakeOverResult& result)
{
    if (result.mWaiting == 0)
        return std::string();
    std::string folder = GetFiles().ResolvedPath(from.empty() ? "." : from);
    if (folder.empty())
        folder = from;
    return FormatString(
        "The player's files an earlier version left in %s could not all be copied into %s (%d of %d wait "
        "there); the next start tries again",
        folder.c_str(), to.c_str(), result.mWaiting, result.mTried);
}

} // namespace Kolvi
