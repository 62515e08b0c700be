/*
 * Carries out file operations on the real disk while logging and counting them, so that a chosen
 * call can be made to fail. A file operation first goes through Fails, or CountedFails where no
 * log line is wanted, and returns its failure answer before touching the disk if it is the chosen
 * call. The counters, the log and the choice share one mutex, which is held for the bookkeeping
 * and not for the disk work.
 */
#include "platform/fake/FakeFiles.h"

#include "platform/posix/PosixFiles.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace Kolvi {

namespace fs = std::filesystem;

namespace {

FileStatus::Kind KindOf(fs::file_type type)
{
    switch (type) {
    case fs::file_type::none:
    case fs::file_type::not_found:
        return FileStatus::KIND_MISSING;
    case fs::file_type::regular:
        return FileStatus::KIND_REGULAR;
    case fs::file_type::directory:
        return FileStatus::KIND_FOLDER;
    default:
        return FileStatus::KIND_OTHER;
    }
}

// A symbolic link is reported as what it points to, because fs::status follows links; a link whose
// target is gone counts as missing.
FileStatus StatusOf(const std::string& path)
{
    std::error_code error;
    FileStatus status;
    status.mKind = KindOf(fs::status(path, error).type());
    if (error || status.mKind == FileStatus::KIND_MISSING)
        return FileStatus();
    if (status.mKind == FileStatus::KIND_REGULAR)
        status.mSize = fs::file_size(path, error);
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return FileStatus();
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is split into seconds and nanoseconds.
    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch())
                                    .count();
    // Whole seconds rounded down, as the system gives them.
    int64_t seconds = nanoseconds / 1000000000;
    // Division rounds toward zero, which is one second too high for a time before 1970 with a
    // fraction: -1500000000 ns gives -1 with remainder -500000000, so seconds becomes -2 and the
    // nanoseconds below come out as 500000000.
    if (nanoseconds % 1000000000 < 0)
        --seconds;
    status.mWriteSeconds = seconds;
    status.mWriteNanoseconds = static_cast<int32_t>(nanoseconds - seconds * 1000000000);
    return status;
}

const char* OperationName(FakeFiles::Operation operation)
{
    // Indexed by Operation, so the names must stay in the order of the enum; FILES_OPERATION_COUNT
    // has no name here.
    static const char* const kNames[] = { "Status", "OpenForReading", "CreateFolder", "ListFolder", "Rename",
        "RemoveFile", "DeleteTree", "ResolvedPath", "OpenInFolderForReading" };
    return kNames[operation];
}

std::string Octal(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%o", value);
    return text;
}

} // namespace

// Sets the counts of all operations back to zero, not just the chosen one's, and replaces an
// earlier choice. The log is kept.
void FakeFiles::FailAt(Operation operation, int occurrence)
{
    std::lock_guard<std::mutex> guard(mMutex);
    mFailOperation = operation;
    mFailOccurrence = occurrence;
    mCalls.fill(0);
}

int FakeFiles::Calls(Operation operation) const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mCalls[operation];
}

std::vector<std::string> FakeFiles::GetCalls() const
{
    std::lock_guard<std::mutex> guard(mMutex);
    return mLog;
}

// The inner block releases the mutex before CountedFails takes it again; std::mutex can't be
// locked twice by one thread.
bool FakeFiles::Fails(Operation operation, const std::string& line)
{
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mLog.push_back(std::string(OperationName(operation)) + " " + line);
    }
    return CountedFails(operation);
}

bool FakeFiles::CountedFails(Operation operation)
{
    std::lock_guard<std::mutex> guard(mMutex);
    // Counting comes before the comparison, so the first call is number 1 and occurrence 0 never
    // matches. With occurrence 2, call 1 goes through, call 2 fails and call 3 goes through again.
    ++mCalls[operation];
    return operation == mFailOperation && mCalls[operation] == mFailOccurrence;
}

FileStatus FakeFiles::Status(const std::string& path)
{
    if (Fails(FILES_STATUS, path))
        return FileStatus();
    return StatusOf(path);
}

FILE* FakeFiles::OpenForReading(const std::string& path, FileStatus& status)
{
    status = FileStatus();
    if (Fails(FILES_OPEN_FOR_READING, path))
        return nullptr;
    const FileStatus found = StatusOf(path);
    // The kind is checked before fopen, since opening a pipe for reading could wait for a writer.
    if (found.mKind != FileStatus::KIND_REGULAR && found.mKind != FileStatus::KIND_FOLDER)
        return nullptr;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
        status = found;
    return file;
}

FILE* FakeFiles::OpenInFolderForReading(
    const std::string& folder, const std::string& name, FileStatus& status)
{
    status = FileStatus();
    if (Fails(FILES_OPEN_IN_FOLDER_FOR_READING, folder + " " + name))
        return nullptr;
    FileStatus found;
    FILE* file = OpenInFolderOnDisk(folder, name, found);
    // Here the kind is known only once the file is open, so an unwanted one must be closed before
    // null is returned; the caller would have no handle to close.
    if (file != nullptr && found.mKind != FileStatus::KIND_REGULAR
        && found.mKind != FileStatus::KIND_FOLDER) {
        std::fclose(file);
        return nullptr;
    }
    if (file != nullptr)
        status = found;
    return file;
}

bool FakeFiles::CreateFolder(const std::string& path, unsigned permissions)
{
    if (Fails(FILES_CREATE_FOLDER, path + " " + Octal(permissions)))
        return false;
    // The mask keeps the permission bits and the three special bits above them, and the process
    // umask still applies. Only the last part of the path is made, and a path that exists already
    // gives false.
    return mkdir(path.c_str(), static_cast<mode_t>(permissions & 07777)) == 0;
}

bool FakeFiles::ListFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    if (Fails(FILES_LIST_FOLDER, path))
        return false;
    std::error_code error;
    fs::directory_iterator it(path, error);
    // Entries are appended to what the caller passed in, and those read before an error stay there
    // although the answer is false.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // A separate error code keeps one unreadable entry from ending the walk; it is listed with
        // the kind that KindOf gives its status.
        std::error_code kindError;
        entries.push_back({ it->path().filename().string(), KindOf(it->status(kindError).type()) });
    }
    return !error;
}

bool FakeFiles::FindFileEndingIn(const char* folder, const char* suffix, char* name, size_t nameSize)
{
    // Shares its count with ListFolder, so a failure set for FILES_LIST_FOLDER can fall on either
    // method.
    if (CountedFails(FILES_LIST_FOLDER))
        return false;
    return FindFileEndingInFolder(folder, suffix, name, nameSize);
}

RenameResult FakeFiles::Rename(const std::string& from, const std::string& to)
{
    if (Fails(FILES_RENAME, from + " " + to))
        return RENAME_FAILED;
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return RENAME_DONE;
    return error == std::errc::no_such_file_or_directory ? RENAME_NO_SOURCE : RENAME_FAILED;
}

bool FakeFiles::RemoveFile(const std::string& path)
{
    if (Fails(FILES_REMOVE_FILE, path))
        return false;
    std::error_code error;
    // fs::remove would also delete an empty folder, so folders are refused first. symlink_status
    // looks at the link itself, so a link to a folder can still be removed.
    if (fs::is_directory(fs::symlink_status(path, error)))
        return false;
    return fs::remove(path, error);
}

bool FakeFiles::DeleteTree(const std::string& path)
{
    if (Fails(FILES_DELETE_TREE, path))
        return false;
    // Trailing slashes go first because "link/" would name the folder behind the link and pass the
    // check below. "save//" becomes "save", while a lone "/" is left as it is.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A link is never followed: the walk removes links themselves.
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return false;
    fs::remove_all(folder, error);
    return !error;
}

std::string FakeFiles::ResolvedPath(const std::string& path)
{
    if (Fails(FILES_RESOLVED_PATH, path))
        return std::string();
    return Files::ResolvedPath(path);
}

} // namespace Kolvi
