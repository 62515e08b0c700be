#include "game/foundation/PlayerFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Kolvi {

namespace {

bool KeepAside(const std::string& path)
{
    if (std::rename(NativePath(path).c_str(), NativePath(path + ".bak").c_str()) == 0)
        return true;
    return errno == ENOENT; // gone meanwhile: nothing left to keep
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
    struct stat info { };
    mKeepRefused = !mPath.empty() && stat(NativePath(mPath).c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_size > 0;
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
