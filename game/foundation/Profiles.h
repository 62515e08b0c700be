#pragma once

#include "game/foundation/FileLayer.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

namespace Kolvi {

constexpr size_t kPlayerProfileSize = 344;
constexpr size_t kProfileFileHeaderSize = 16;
constexpr int kModeCount = 3; // indexed 0 adventure, 1 arcade, 2 action
constexpr bool IsModeIndex(int mode) { return mode >= 0 && mode < kModeCount; }
// The largest "profile.dat" that is read: 100,000 profiles, far more than
// anyone creates by hand.
constexpr int32_t kMaxProfileFileSize
    = static_cast<int32_t>(kProfileFileHeaderSize + kPlayerProfileSize * 100000);

// The volumes of a new profile, and what a stored volume outside 0..1 (or no
// number at all) reads as.
constexpr float kDefaultMusicVolume = 0.5f;
constexpr float kDefaultSoundVolume = 0.7f;

// One player's name, options, volumes and per-mode progress. Fields in the
// order and sizes of the stored record, padding included.
struct PlayerProfile {
    char mName[12] = {}; // at most 10 characters in practice
    uint8_t mFullscreen = 0;
    uint8_t mCustomCursor = 0;
    uint8_t mAcceleration = 0;
    uint8_t mPadding0 = 0;
    float mMusicVolume = 0; // 0 to 1
    float mSoundVolume = 0;
    int32_t mPass[kModeCount] = {}; // pass of the game in progress, 0 to 4
    int32_t mMaxPass[kModeCount] = {}; // highest pass reached
    int32_t mStage[kModeCount] = {}; // 1 to 5
    int32_t mLevel[kModeCount] = {}; // 1 to 10
    int32_t mMaxStage[kModeCount] = {}; // highest stage and level on the highest pass
    int32_t mMaxLevel[kModeCount] = {};
    int32_t mScore[kModeCount] = {};
    int32_t mLives[kModeCount] = {};
    int32_t mGold[kModeCount] = {};
    uint8_t mHelpFlag[kModeCount] = {};
    uint8_t mModeStarted[kModeCount] = {};
    char mSavedGame[kModeCount][64] = {}; // file name of the mode's saved game
    uint8_t mPadding1[2] = {};
    int32_t mDifficulty[kModeCount] = {}; // 0 beginner, 1 advanced, 2 expert
};

// The head of "profile.dat": the count and the current profile's name.
struct ProfileFileHeader {
    int32_t mCount = 0;
    char mCurrentName[12] = {};
};

using ProfileList = std::list<PlayerProfile>;

extern ProfileList gProfiles;
// The current profile; gProfiles.end() while there is none.
extern ProfileList::iterator gCurrentProfile;
extern ProfileFileHeader gProfileHeader;

// Reads the profiles ("profile.dat" in the user's data folder,
// PlayerFiles.h); false with an empty list for a missing file, a count of 0
// or a file that is refused (larger than kMaxProfileFileSize, shorter than
// its header, or a count that is negative or promises more records than it
// holds). A refused file, and one holding bytes beyond the records its count
// names (which are read), is moved to "profile.dat.bak" by the next save.
// When the header names no profile the first one becomes current. A volume
// outside 0..1, or no number, reads as the default volume.
bool LoadProfiles();
// Writes the header and every profile, replacing the file whole or not at
// all; nothing is reported.
void SaveProfiles();
void SaveAndClearProfiles();
// Forgets every profile; none is current.
void ClearProfiles();
// Appends a new current profile; false when the name exists.
bool CreateProfile(const char* name);
void DeleteProfile(const char* name);
void SelectProfile(const char* name);
bool FindProfile(const char* name, ProfileList::iterator& out);
void ResetProfileModes(ProfileList& list, ProfileList::iterator profile);
void ResetProfileMode(ProfileList& list, ProfileList::iterator profile, int mode);
bool IsModeNotStarted(int mode);

// Whether gCurrentProfile names a profile.
bool HasCurrentProfile();

// The stored form of the records.
void EncodePlayerProfile(const PlayerProfile& profile, std::string& out);
PlayerProfile DecodePlayerProfile(const uint8_t* bytes);
void EncodeProfileFileHeader(const ProfileFileHeader& header, std::string& out);
ProfileFileHeader DecodeProfileFileHeader(const uint8_t* bytes);

} // namespace Kolvi
