#include "game/foundation/PlayerFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Process.h"

#include <cstring>

namespace Kolvi {

namespace {

bool KeepAside(const std::string& path)
{
    // A file gone meanwhile leaves nothing to keep.
    return GetFiles().Rename(NativePath(path), NativePath(path + ".bak")) != RENAME_FAILED;
}

} // namespace

bool PlayerFile::Read(const char* path, char (&name)[65], FileBuffer& buffer, int32_t maxSize)
{
    std::memset(name, 0, sizeof(name));
    if (path != nullptr && std::strlen(path) <= static_cast<size_t>(kMaxFilePath))
        std::memcpy(name, path, std::strlen(path));
    mPath = name;
    mKeepRefused = false;
    SetFileName(buffer, name);
    if (LoadFile(buffer, false, maxSize))
        return true;
    NoteRefused();
    return false;
}

void PlayerFile::Refuse(FileBuffer& buffer)
{
    FreeFile(buffer);
    NoteRefused();
}

// Only a present file (a regular file holding bytes) needs keeping.
void PlayerFile::NoteRefused()
{
    const FileStatus status = mPath.empty() ? FileStatus() : GetFiles().Status(NativePath(mPath));
    mKeepRefused = status.mKind == FileStatus::KIND_REGULAR && status.mSize > 0;
}

bool PlayerFile::Save(const char* path, const std::vector<std::string>& pieces)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (mKeepRefused) {
        if (!KeepAside(path))
            return false;
        mKeepRefused = false;
    }
    AtomicFileWriter writer(path);
    for (const std::string& piece : pieces)
        writer.Write(piece.data(), piece.size());
    return writer.Commit();
}

} // namespace Kolvi
