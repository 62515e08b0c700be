/*
 * Maps a level file's name to a small file in the user's data folder and keeps one 32-bit score
 * there. Reading and updating derive the name through the same function, so they meet at the same
 * file. A refused name becomes an empty string, for which reading returns the fallback. Both sides
 * must keep the same byte order, lowest first: 300 is stored as 2C 01 00 00.
 */
#include "game/foundation/LevelRecords.h"

#include "game/foundation/LevelData.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/UserFilePaths.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

constexpr char kLevelFolder[] = "data/levels/";
constexpr char kLevelExtension[] = ".lev";
constexpr char kRecordExtension[] = ".rec";

bool IsPlainRelativeName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    // Unsigned, so bytes from 0x80 up (UTF-8 letters) pass; as negative signed chars they would
    // fail the 0x20 test.
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\')
            return false;
    }
    size_t start = 0;
    // The <= lets a trailing slash count: "a/" has a second, empty part at start 2 and is refused.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool EndsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

} // namespace

std::string LevelRecordName(const char* levelFileName)
{
    if (levelFileName == nullptr)
        return {};
    std::string name = levelFileName;
    if (name.compare(0, sizeof(kLevelFolder) - 1, kLevelFolder) == 0)
        name.erase(0, sizeof(kLevelFolder) - 1);
    if (!IsPlainRelativeName(name))
        return {};
    if (EndsWith(name, kLevelExtension))
        name.resize(name.size() - (sizeof(kLevelExtension) - 1));
    return "records/" + name + kRecordExtension;
}

std::string LevelRecordPath(const char* levelFileName)
{
    return UserFilePath(USER_FOLDER_DATA, LevelRecordName(levelFileName));
}

uint32_t ReadLevelRecord(const char* levelFileName, uint32_t fallback)
{
    const std::string path = LevelRecordPath(levelFileName);
    if (path.empty())
        return fallback;
    FILE* file = OpenFileToRead(NativePath(path), READ_REGULAR_ONLY);
    if (file == nullptr)
        return fallback;
    // Room for one byte more than a record, so a longer file shows as a count of 5 and is refused.
    uint8_t bytes[kLevelRecordScoreSize + 1];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
    if (got != kLevelRecordScoreSize)
        return fallback;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool UpdateLevelRecord(const char* levelFileName, const LevelData* level, uint32_t score)
{
    // The score is compared with the level in memory, not with the record file, so mRecordScore
    // must already hold the stored record, or a lower score could replace a higher one.
    if (level == nullptr || score <= level->mRecordScore)
        return false;
    const std::string path = UserFileToWrite(USER_FOLDER_DATA, LevelRecordName(levelFileName));
    if (path.empty())
        return false;
    const uint8_t bytes[kLevelRecordScoreSize] = { static_cast<uint8_t>(score), static_cast<uint8_t>(score >> 8),
        static_cast<uint8_t>(score >> 16), static_cast<uint8_t>(score >> 24) };
    return ReplaceFile(path, std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes)));
}

} // namespace Kolvi
