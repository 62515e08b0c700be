/*
 * Moves whole files between disk and a FileBuffer, whose name must be set before a load or save. A
 * load opens, measures, reads and optionally checks the magic; if a step fails, the buffer ends up
 * without data but keeps its name. Saving either replaces the file through an atomic writer or
 * overwrites the start of an existing one. Open and magic failures leave a code in gFileError,
 * while other failures show only in the return value.
 */
#include "game/foundation/FileLayer.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Process.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Kolvi {

std::atomic<int32_t> gFileError { 0 };

namespace {

// Counts opens made through OpenFile; a save with the magic uses its own writer and is not
// counted.
std::atomic<int32_t> gFileOpenCount { 0 };

// Refuses the empty name that SetFileName leaves behind for a path that is too long.
bool IsPathUsable(const char* path)
{
    return path != nullptr && path[0] != '\0' && std::strlen(path) <= static_cast<size_t>(kMaxFilePath);
}

} // namespace

bool SetFileName(FileBuffer& buffer, const char* path)
{
    // Clearing comes first and also supplies the terminator, so path must not point into this
    // buffer's own name.
    std::memset(buffer.mName, 0, sizeof(buffer.mName));
    if (path == nullptr || std::strlen(path) > static_cast<size_t>(kMaxFilePath))
        return false;
    std::memcpy(buffer.mName, path, std::strlen(path));
    return true;
}

FILE* OpenFile(const char* path, int mode)
{
    const char* modeText = mode == FILE_MODE_READ ? "rb"
        : mode == FILE_MODE_WRITE                 ? "wb"
        : mode == FILE_MODE_UPDATE                ? "r+b"
                                                  : nullptr;
    if (modeText == nullptr)
        return nullptr;
    // A folder opens for reading but holds no bytes; writing cannot open one.
    FILE* file = !IsPathUsable(path) ? nullptr
        : mode == FILE_MODE_READ     ? OpenFileToRead(NativePath(path), READ_ALL_BUT_FOLDERS)
                                     : OpenFile(std::string(path), modeText);
    // Unusable paths and refused opens both end here with the same code.
    if (file == nullptr) {
        gFileError.store(FILE_ERROR_OPEN);
        return nullptr;
    }
    gFileOpenCount.fetch_add(1);
    return file;
}

void CloseFile(FILE* file)
{
    if (file != nullptr)
        fclose(file);
}

int32_t FileSize(FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ftello(file);
    fseeko(file, 0, SEEK_SET);
    // Also turns a failed ftello into -1. The rewind above lets ReadAll start at the first byte.
    return size >= 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : -1;
}

void FileSeek(FILE* file, int32_t offset)
{
    fseeko(file, 0, SEEK_SET);
    fseeko(file, offset, SEEK_SET);
}

int32_t ReadAll(FILE* file, uint8_t* destination, int32_t capacity)
{
    int32_t total = 0;
    while (total < capacity) {
        // A capacity of 50 is read as 20, 20 and 10 bytes.
        const size_t step = static_cast<size_t>(capacity - total < 20 ? capacity - total : 20);
        const size_t got = fread(destination + total, 1, step, file);
        total += static_cast<int32_t>(got);
        // A short read means the end of the file or a read error; the caller sees only the smaller
        // total.
        if (got < step)
            break;
    }
    return total;
}

bool WriteBytes(FILE* file, const void* data, int itemSize, int count)
{
    if (file == nullptr || itemSize < 0 || count < 0)
        return false;
    // Nothing to write counts as success, before data is touched: an empty buffer passes a null
    // pointer here.
    if (itemSize == 0 || count == 0)
        return true;
    return fwrite(data, static_cast<size_t>(itemSize), static_cast<size_t>(count), file)
        == static_cast<size_t>(count);
}

bool LoadFile(FileBuffer& buffer, bool checkMagic, int32_t maxSize)
{
    FreeFile(buffer);
    FILE* file = OpenFile(buffer.mName, FILE_MODE_READ);
    if (file == nullptr)
        return false;
    const int32_t size = FileSize(file);
    // A size of -1, 0 or more than maxSize skips the read; mSize then stays 0 and the load fails
    // below.
    if (size > 0 && size <= maxSize) {
        buffer.mData = static_cast<uint8_t*>(MemAlloc(size));
        if (buffer.mData != nullptr)
            buffer.mSize = ReadAll(file, buffer.mData, size);
    }
    CloseFile(file);
    // Frees the block as well when it was allocated but no byte could be read.
    if (buffer.mSize <= 0) {
        FreeFile(buffer);
        return false;
    }
    // The magic stays at the front of mData, so callers decode from offset 4.
    if (checkMagic && !CheckMagic(buffer)) {
        FreeFile(buffer);
        return false;
    }
    return true;
}

bool SaveFile(const FileBuffer& buffer, bool writeMagic)
{
    // A buffer without data is saved as zero bytes, whatever its mSize says.
    const size_t size = buffer.mSize > 0 && buffer.mData != nullptr ? static_cast<size_t>(buffer.mSize) : 0;
    if (writeMagic) {
        if (!IsPathUsable(buffer.mName)) {
            gFileError.store(FILE_ERROR_OPEN);
            return false;
        }
        AtomicFileWriter writer(buffer.mName);
        if (!writer.IsGood()) {
            gFileError.store(FILE_ERROR_OPEN);
            return false;
        }
        // The magic is written ahead of mData, which here must hold only what follows it, unlike a
        // buffer filled by LoadFile.
        writer.Write(kFileMagic, sizeof(kFileMagic));
        writer.Write(buffer.mData, size);
        return writer.Commit();
    }
    FILE* file = OpenFile(buffer.mName, FILE_MODE_UPDATE);
    if (file == nullptr)
        return false;
    FileSeek(file, 0);
    bool ok = WriteBytes(file, buffer.mData, 1, static_cast<int>(size));
    // fclose flushes what is still buffered, so its failure fails the save. It stands left of the
    // && so that the file is closed even after a failed write.
    ok = fclose(file) == 0 && ok;
    return ok;
}

// Keeps the name, so the same file can be loaded again. Resetting the pointer makes a second call
// harmless.
void FreeFile(FileBuffer& buffer)
{
    MemFree(buffer.mData);
    buffer.mData = nullptr;
    buffer.mSize = 0;
}

bool CheckMagic(const FileBuffer& buffer)
{
    // The size test comes before memcmp, which would otherwise read past a shorter buffer.
    if (buffer.mData == nullptr || buffer.mSize < 4 || std::memcmp(buffer.mData, kFileMagic, 4) != 0) {
        gFileError.store(FILE_ERROR_MAGIC);
        return false;
    }
    return true;
}

void* MemAlloc(int32_t size)
{
    // A size of zero or less gives null; the memory is not cleared.
    return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
}

void MemFree(void* pointer)
{
    std::free(pointer);
}

int32_t FileOpenCount()
{
    return gFileOpenCount.load();
}

} // namespace Kolvi
