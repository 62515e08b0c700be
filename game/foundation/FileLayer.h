#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace Kolvi {

// The game's file layer: whole files in memory and a few checked file
// functions that keep their latest error code.

enum FileError : int32_t {
    FILE_ERROR_OPEN = 0xF00001, // a file could not be opened
    FILE_ERROR_MAGIC = 0xF00004, // a file does not begin with "VORN"
};

// Open modes of OpenFile.
enum FileMode : int {
    FILE_MODE_READ = 1, // "rb"
    FILE_MODE_WRITE = 2, // "wb"
    FILE_MODE_UPDATE = 3, // "r+b"
};

// The latest error of the file functions; nothing resets it. Written from the
// loading thread and the main thread alike.
extern std::atomic<int32_t> gFileError;

// Paths longer than this fail to open (FILE_ERROR_OPEN): a full path, as
// the player's files in the user's data folder have.
constexpr int kMaxFilePath = PATH_MAX - 1;
// A path holder's bytes: the longest path and its ending zero.
constexpr size_t kFilePathBytes = PATH_MAX;
// The longest name the game makes for a file of its data set ("data/" and
// the name a table gives).
constexpr int kMaxDataFileName = 63;
constexpr char kFileMagic[4] = { 'V', 'O', 'R', 'N' };

// One file in memory.
struct FileBuffer {
    char mName[kFilePathBytes] = {}; // path of the file, set before a load or save
    int32_t mSize = 0; // bytes held in mData
    uint8_t* mData = nullptr; // owned; from MemAlloc
};

// Sets the buffer's name; a path longer than kMaxFilePath leaves the name
// empty (so the next load or save fails to open) and gives false.
bool SetFileName(FileBuffer& buffer, const char* path);

// Opens path in one of the modes; another mode gives null and leaves
// gFileError alone; a failed open (or a folder, or a path that is too long)
// sets gFileError to FILE_ERROR_OPEN.
FILE* OpenFile(const char* path, int mode);
void CloseFile(FILE* file);
// The file's size, the read position back at the start; -1 when it cannot be
// measured or does not fit in 31 bits.
int32_t FileSize(FILE* file);
void FileSeek(FILE* file, int32_t offset);
// Reads to the end of the file in 20-byte steps, at most capacity bytes;
// returns the bytes read.
int32_t ReadAll(FILE* file, uint8_t* destination, int32_t capacity);
// True when all itemSize x count bytes were written.
bool WriteBytes(FILE* file, const void* data, int itemSize, int count);

// Reads the whole file named in the buffer (old data is freed first). False
// for a missing, unreadable or empty file, and without reading it for a file
// larger than maxSize bytes; with checkMagic also for a file without the
// magic (FILE_ERROR_MAGIC, data freed).
bool LoadFile(FileBuffer& buffer, bool checkMagic, int32_t maxSize = INT32_MAX);
// With writeMagic: replaces the file whole with "VORN" and the data, or leaves
// it as it was. Without: writes the data over the start of an existing file and
// keeps the bytes behind them; fails for a missing file. True only when the
// bytes reached the file.
bool SaveFile(const FileBuffer& buffer, bool writeMagic);
void FreeFile(FileBuffer& buffer);
// True when the data begins with "VORN"; else gFileError = FILE_ERROR_MAGIC.
bool CheckMagic(const FileBuffer& buffer);

void* MemAlloc(int32_t size);
void MemFree(void* pointer);

// Successful OpenFile calls so far (for tests that count file reads).
int32_t FileOpenCount();

} // namespace Kolvi
