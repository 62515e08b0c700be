#include "game/foundation/PlayerFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Kolvi {

namespace {

bool ReadWhole(const std::string& path, std::string& bytes)
{
    FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
        return false;
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    const bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

bool KeepAside(const std::string& path)
{
    struct stat info { };
    if (stat(NativePath(path).c_str(), &info) != 0 && errno == ENOENT)
        return true; // gone meanwhile: nothing left to keep
    const std::string backup = path + ".bak";
    std::string bytes;
    if (ReadWhole(path, bytes))
        return ReplaceFile(backup, bytes);
    return std::rename(NativePath(path).c_str(), NativePath(backup).c_str()) == 0;
}

} // namespace

bool PlayerFile::Read(const char* path, char (&name)[65], FileBuffer& buffer)
{
    std::memset(name, 0, sizeof(name));
    if (path != nullptr && std::strlen(path) <= static_cast<size_t>(kMaxFilePath))
        std::memcpy(name, path, std::strlen(path));
    mPath = name;
    mKeepRefused = false;
    SetFileName(buffer, name);
    if (LoadFile(buffer, false))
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
