/*
 * Builds a saved game's entry name out of a profile and a mode, and turns such an entry into a
 * path under the user's data folder. The entry is written with a backslash and the file with a
 * slash, so both path functions go through SavedGameFileName, which gives an empty name for an
 * entry of another form.
 */
#include "game/play/SavedGameName.h"

#include "game/foundation/Profiles.h"
#include "platform/UserFilePaths.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

    constexpr char kEntryFolder[] = "save\\";
    constexpr size_t kEntryFolderLength = sizeof(kEntryFolder) - 1;
    constexpr size_t kMaxEntryLength = sizeof(PlayerProfile::mSavedGame[0]) - 1;

    bool NeedsEscape(unsigned char c)
    {
        // The percent sign is escaped too, so a name holding the text %2E becomes %252E and stays
        // apart from a dot, which becomes %2E. Bytes from 0x80 up pass unchanged.
        return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '.' || c == '%';
    }

} // namespace

std::string SavedGameName(const PlayerProfile& profile, int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return "";
    std::string entry = kEntryFolder;
    // The name may fill its array with no terminator.
    const size_t length = strnlen(profile.mName, sizeof(profile.mName));
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(profile.mName[i]);
        if (NeedsEscape(c)) {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            entry += escaped;
        } else {
            entry += static_cast<char>(c);
        }
    }
    char numbers[64];
    std::snprintf(numbers, sizeof(numbers), "%d%d%d%d.sav", profile.mPass[mode], profile.mStage[mode],
        profile.mLevel[mode], mode);
    entry += numbers;
    return entry.size() <= kMaxEntryLength ? entry : "";
}

std::string SavedGameFileName(const std::string& entry)
{
    if (entry.size() <= kEntryFolderLength || entry.size() > kMaxEntryLength
        || entry.compare(0, kEntryFolderLength, kEntryFolder) != 0)
        return "";
    const std::string file = entry.substr(kEntryFolderLength);
    for (unsigned char c : file) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return "";
    }
    // SavedGameName leaves a single dot, the one in .sav, so two in a row never come from it.
    if (file == "." || file == ".." || file.find("..") != std::string::npos)
        return "";
    return "save/" + file;
}

std::string SavedGamePath(const std::string& entry)
{
    return UserFilePath(USER_FOLDER_DATA, SavedGameFileName(entry));
}

std::string SavedGameToWrite(const std::string& entry)
{
    return UserFileToWrite(USER_FOLDER_DATA, SavedGameFileName(entry));
}

} // namespace Kolvi
