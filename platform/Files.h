#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Kolvi {

// What a path names, links followed.
struct FileStatus {
    enum Kind {
        KIND_MISSING, // nothing there, or nothing that can be looked at
        KIND_REGULAR, // a regular file
        KIND_FOLDER,
        KIND_OTHER, // a pipe, a device, a socket
    };

    Kind mKind = KIND_MISSING;
    uint64_t mSize = 0; // the bytes of a regular file
    // The last write: seconds since 1970-01-01 UTC and the nanoseconds
    // (0 to 999,999,999) after them.
    int64_t mWriteSeconds = 0;
    int32_t mWriteNanoseconds = 0;
};

// One entry of a folder.
struct FolderEntry {
    std::string mName;
    FileStatus::Kind mKind = FileStatus::KIND_MISSING; // links followed
};

enum RenameResult {
    RENAME_DONE,
    RENAME_NO_SOURCE, // nothing at the old name (or no folder for the new one)
    RENAME_FAILED,
};

// The file system beyond the bytes of a file (those are read and written
// with stdio). Paths are the system's: "/" separates (the game's "\" is
// turned with NativePath first), relative ones start at the working folder.
class Files {
public:
    virtual ~Files() = default;

    // What path names.
    virtual FileStatus Status(const std::string& path) = 0;
    // Opens an existing file to read its bytes ("rb"); status receives what
    // was opened, whatever its kind (the caller refuses the kinds it cannot
    // read). Opening never waits: a pipe without a writer opens at once.
    // Null, and a missing status, when it cannot be opened.
    virtual FILE* OpenForReading(const std::string& path, FileStatus& status) = 0;
    // OpenForReading of the file name inside folder ("" for the working
    // folder) that follows no link below folder: each step of name
    // ("save/a.sav") is opened without following one, so a link anywhere in
    // name, or a step that is empty, "." or "..", opens nothing. What is
    // opened is what status says, with no look between (folder itself may be
    // reached through links).
    virtual FILE* OpenInFolderForReading(
        const std::string& folder, const std::string& name, FileStatus& status)
        = 0;
    // Makes one folder, its parent existing, with permissions less the umask;
    // false when none was made (one that already exists included).
    virtual bool CreateFolder(const std::string& path, unsigned permissions) = 0;
    // The folder's entries, without "." and "..", in no particular order;
    // false when it cannot be read, or when reading stopped on an error
    // (entries then holds those read before).
    virtual bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) = 0;
    // The name of the first regular file (links followed) in the folder's
    // listing whose name ends in suffix, into name (nameSize bytes with the
    // ending zero; a longer name is passed over); false when there is none,
    // or the folder cannot be listed. Asks nothing of the heap: a crash
    // handler, which may meet the heap's lock held, looks with it.
    virtual bool FindFileEndingIn(const char* folder, const char* suffix, char* name, size_t nameSize) = 0;
    // Gives from the name to, replacing a file of that name.
    virtual RenameResult Rename(const std::string& from, const std::string& to) = 0;
    // Removes a file (never a folder); false when it was not removed.
    virtual bool RemoveFile(const std::string& path) = 0;
    // Deletes the folder and everything in it; true when everything went.
    // Links inside are removed themselves, never followed, even when an
    // entry is swapped for a link while the walk runs; a path that is a link
    // (with or without a final "/") or no folder gives false with nothing
    // touched. It asks nothing about what the folder is: DeleteTree of
    // framework/util/PathUtil.h keeps the home folder and the root safe.
    virtual bool DeleteTree(const std::string& path) = 0;
    // The absolute form of path, its links resolved as far as it exists,
    // "." and ".." worked out, without a final "/" (but for the root itself);
    // empty when it cannot be worked out. The standard library's working-out
    // serves every back end so far.
    virtual std::string ResolvedPath(const std::string& path);
};

// The installed platform's files axis. Every program that reads or writes
// files installs a platform first (the system one, a headless one or a fake);
// asking without one is a fault of the program (see GetPlatform).
Files& GetFiles();

// The kinds of file OpenFileToRead keeps open.
enum ReadableKinds {
    READ_ALL_BUT_FOLDERS, // a folder opens, but holds no bytes
    READ_REGULAR_ONLY, // no pipe or device either: reading one may never end
};

// GetFiles().OpenForReading, with what was opened closed again when it is
// not of the kinds; status (when given) receives what was opened.
FILE* OpenFileToRead(const std::string& path, ReadableKinds kinds, FileStatus* status = nullptr);
// The same with GetFiles().OpenInFolderForReading.
FILE* OpenFileInFolderToRead(
    const std::string& folder, const std::string& name, ReadableKinds kinds, FileStatus* status = nullptr);

} // namespace Kolvi
