#pragma once

#include "platform/Files.h"

#include <functional>

namespace Kolvi {

// The files axis on POSIX calls.
class PosixFiles : public Files {
public:
    FileStatus Status(const std::string& path) override;
    FILE* OpenForReading(const std::string& path, FileStatus& status) override;
    FILE* OpenInFolderForReading(
        const std::string& folder, const std::string& name, FileStatus& status) override;
    bool CreateFolder(const std::string& path, unsigned permissions) override;
    bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
    bool FindFileEndingIn(const char* folder, const char* suffix, char* name, size_t nameSize) override;
    RenameResult Rename(const std::string& from, const std::string& to) override;
    bool RemoveFile(const std::string& path) override;
    bool DeleteTree(const std::string& path) override;

    // For tests: called by DeleteTree when it has found an entry of a folder
    // to be a folder, before it opens it, with the folder's path and the
    // entry's name (to race the walk). Empty (the default) for none.
    using DeleteTreeStepHook = std::function<void(const std::string& folder, const std::string& name)>;
    void SetDeleteTreeStepHook(DeleteTreeStepHook hook) { mDeleteTreeStepHook = std::move(hook); }

private:
    bool EmptyFolderAt(int folderFd, const std::string& path);

    DeleteTreeStepHook mDeleteTreeStepHook;
};

// The one PosixFiles of the process, alive for the whole of it.
Files& SystemFiles();

// PosixFiles::OpenInFolderForReading, for other back ends over the same disk.
FILE* OpenInFolderOnDisk(const std::string& folder, const std::string& name, FileStatus& status);

// PosixFiles::FindFileEndingIn, for other back ends over the same disk.
bool FindFileEndingInFolder(const char* folder, const char* suffix, char* name, size_t nameSize);

} // namespace Kolvi
