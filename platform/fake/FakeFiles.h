#pragma once

#include "platform/Files.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace Kolvi {

// The files axis over the real disk (tests work in folders of their own),
// every call recorded, and any one call made to fail as a disk error would.
// It opens regular files and folders only.
class FakeFiles : public Files {
public:
    enum Operation {
        FILES_STATUS,
        FILES_OPEN_FOR_READING,
        FILES_CREATE_FOLDER,
        FILES_LIST_FOLDER,
        FILES_RENAME,
        FILES_REMOVE_FILE,
        FILES_DELETE_TREE,
        FILES_RESOLVED_PATH,
        FILES_OPEN_IN_FOLDER_FOR_READING,
        FILES_OPERATION_COUNT
    };

    // Makes the occurrence-th call of operation from now on fail, touching
    // nothing: a missing status, null, false, RENAME_FAILED or an empty path.
    // Occurrence 0 fails none.
    void FailAt(Operation operation, int occurrence = 1);
    // Calls of the operation since the last FailAt.
    int Calls(Operation operation) const;
    // Every call, one line each, such as "CreateFolder save 755" or
    // "Rename profile.dat profile.dat.bak".
    std::vector<std::string> GetCalls() const;

    FileStatus Status(const std::string& path) override;
    FILE* OpenForReading(const std::string& path, FileStatus& status) override;
    FILE* OpenInFolderForReading(
        const std::string& folder, const std::string& name, FileStatus& status) override;
    bool CreateFolder(const std::string& path, unsigned permissions) override;
    bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
    // Counted and made to fail as ListFolder, but not logged: it must ask
    // nothing of the heap.
    bool FindFileEndingIn(const char* folder, const char* suffix, char* name, size_t nameSize) override;
    RenameResult Rename(const std::string& from, const std::string& to) override;
    bool RemoveFile(const std::string& path) override;
    bool DeleteTree(const std::string& path) override;
    std::string ResolvedPath(const std::string& path) override;

private:
    // Records the call; true when it is the one to fail.
    bool Fails(Operation operation, const std::string& line);
    // The same without the log line.
    bool CountedFails(Operation operation);

    mutable std::mutex mMutex; // the loading thread reads files too
    Operation mFailOperation = FILES_OPERATION_COUNT;
    int mFailOccurrence = 0;
    std::array<int, FILES_OPERATION_COUNT> mCalls {};
    std::vector<std::string> mLog;
};

} // namespace Kolvi
