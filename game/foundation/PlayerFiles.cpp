/*
 * Reads and saves one player file while tracking whether the copy on disk still holds something
 * worth keeping. Read comes first, then Refuse or Accept once the contents were judged; each may
 * raise mKeepOriginal, and the next Save acts on it.
 */
#include "game/foundation/PlayerFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/UserFilePaths.h"

namespace Kolvi {

namespace {

bool KeepAside(const std::string& path)
{
    // A file gone meanwhile leaves nothing to keep.
    return GetFiles().Rename(NativePath(path), NativePath(path + ".bak")) != RENAME_FAILED;
}

} // namespace

bool PlayerFile::Read(FileBuffer& buffer, int32_t maxSize)
{
    // Set even when loading fails, so a player with no file yet can still make a first save.
    mRead = true;
    mKeepOriginal = false;
    SetFileName(buffer, UserFilePath(USER_FOLDER_DATA, mName).c_str());
    if (LoadFile(buffer, false, maxSize))
        return true;
    NoteKept();
    return false;
}

void PlayerFile::Refuse(FileBuffer& buffer)
{
    FreeFile(buffer);
    NoteKept();
}

void PlayerFile::Accept(FileBuffer& buffer, size_t used)
{
    const bool more = buffer.mSize > 0 && static_cast<size_t>(buffer.mSize) > used;
    FreeFile(buffer);
    if (more)
        NoteKept();
}

// Only a present file (a regular file holding bytes) needs keeping.
void PlayerFile::NoteKept()
{
    const std::string path = UserFilePath(USER_FOLDER_DATA, mName);
    const FileStatus status = path.empty() ? FileStatus() : GetFiles().Status(NativePath(path));
    mKeepOriginal = status.mKind == FileStatus::KIND_REGULAR && status.mSize > 0;
}

bool PlayerFile::Save(const std::vector<std::string>& pieces)
{
    const std::string path = mRead ? UserFileToWrite(USER_FOLDER_DATA, mName) : std::string();
    if (path.empty())
        return false;
    if (mKeepOriginal) {
        if (!KeepAside(path))
            return false;
        // Cleared only after the rename worked: a failed one is tried again by the next save, and
        // later saves do not replace the kept copy with their own output.
        mKeepOriginal = false;
    }
    AtomicFileWriter writer(path);
    for (const std::string& piece : pieces)
        writer.Write(piece.data(), piece.size());
    return writer.Commit();
}

} // namespace Kolvi
