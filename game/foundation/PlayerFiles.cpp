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

bool PlayerFile::Read(const char* path, char (&name)[kFilePathBytes], FileBuffer& buffer, int32_t maxSize)
{
    std::memset(name, 0, sizeof(name));
    if (path != nullptr && std::strlen(path) <= static_cast<size_t>(kMaxFilePath))
        std::memcpy(name, path, std::strlen(path));
    mPath = name;
    mKeepOriginal = false;
    SetFileName(buffer, name);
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
    const FileStatus status = mPath.empty() ? FileStatus() : GetFiles().Status(NativePath(mPath));
    mKeepOriginal = status.mKind == FileStatus::KIND_REGULAR && status.mSize > 0;
}

bool PlayerFile::Save(const char* path, const std::vector<std::string>& pieces)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (mKeepOriginal) {
        if (!KeepAside(path))
            return false;
        mKeepOriginal = false;
    }
    AtomicFileWriter writer(path);
    for (const std::string& piece : pieces)
        writer.Write(piece.data(), piece.size());
    return writer.Commit();
}

} // namespace Kolvi
