/*
 * Keeps the player profiles as a list in memory, with the header and the current-profile iterator
 * beside it, and turns them into the fixed-size records of "profile.dat" and back. One template
 * describes the record for both directions, so reading and writing can't drift apart. Loading
 * checks the header's count against the bytes present before it decodes a record. Saving writes
 * the header as it stands, so code that adds or removes a profile must also correct the header's
 * count and current name.
 */
#include "game/foundation/Profiles.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/FileLayer.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/PlayerFiles.h"

#include <cstring>
#include <iterator>

namespace Kolvi {

ProfileList gProfiles;
// An iterator into a std::list stays valid while other profiles are added or erased; only erasing
// its own element or clearing the list calls for a new value. It must be defined after gProfiles,
// whose end() it takes.
ProfileList::iterator gCurrentProfile = gProfiles.end();
ProfileFileHeader gProfileHeader;

namespace {

PlayerFile gProfileFile("profile.dat");

// The stored form, both directions; text fields pass as raw bytes, so a
// record read and written again keeps every byte.
template <typename S, typename P> void CodeProfile(S& s, P& p)
{
    // The order of these calls is the file layout, and the sizes must add up to
    // kPlayerProfileSize: 12 + 4 + 8 + 108 + 6 + 192 + 2 + 12 = 344.
    s.Text(p.mName);
    s.U8(p.mFullscreen);
    s.U8(p.mCustomCursor);
    s.U8(p.mAcceleration);
    s.U8(p.mPadding0);
    s.F32(p.mMusicVolume);
    s.F32(p.mSoundVolume);
    // Each array is stored whole before the next one begins: nine arrays of three 4-byte numbers,
    // 108 bytes.
    for (auto* field : { &p.mPass, &p.mMaxPass, &p.mStage, &p.mLevel, &p.mMaxStage, &p.mMaxLevel, &p.mScore,
             &p.mLives, &p.mGold }) {
        for (auto& value : *field)
            s.I32(value);
    }
    s.Bytes(p.mHelpFlag, sizeof(p.mHelpFlag));
    s.Bytes(p.mModeStarted, sizeof(p.mModeStarted));
    for (auto& name : p.mSavedGame)
        s.Text(name);
    s.Bytes(p.mPadding1, sizeof(p.mPadding1));
    for (auto& value : p.mDifficulty)
        s.I32(value);
}

// The record holds volumes of 0 to 1; anything else (a damaged or hand-made
// file) would reach the sound code, which turns volumes into whole numbers.
float ReadVolume(float stored, float fallback)
{
    // A NaN fails both comparisons and so takes the fallback too.
    return stored >= 0 && stored <= 1 ? stored : fallback;
}

// Loading goes through here; DecodePlayerProfile alone hands back the volumes exactly as stored.
PlayerProfile ReadProfile(const uint8_t* bytes)
{
    PlayerProfile profile = DecodePlayerProfile(bytes);
    profile.mMusicVolume = ReadVolume(profile.mMusicVolume, kDefaultMusicVolume);
    profile.mSoundVolume = ReadVolume(profile.mSoundVolume, kDefaultSoundVolume);
    return profile;
}

// Text fields written byte for byte (ByteWriter::Text would zero what follows
// the terminator).
class RawTextWriter : public ByteWriter {
public:
    using ByteWriter::ByteWriter;
    // Hides the base class's Text by name, so it is chosen only where the static type is
    // RawTextWriter. CodeProfile deduces that type; through a ByteWriter reference the other Text
    // would run.
    template <size_t N> void Text(const char (&field)[N]) { Bytes(field, N); }
};

} // namespace

void EncodePlayerProfile(const PlayerProfile& profile, std::string& out)
{
    RawTextWriter w(out);
    CodeProfile(w, profile);
}

// No length is passed: the caller must have made sure that 344 bytes are there, as LoadProfiles
// does with its count check.
PlayerProfile DecodePlayerProfile(const uint8_t* bytes)
{
    ByteReader in(bytes, kPlayerProfileSize);
    PlayerProfile profile;
    CodeProfile(in, profile);
    return profile;
}

void EncodeProfileFileHeader(const ProfileFileHeader& header, std::string& out)
{
    RawTextWriter w(out);
    w.I32(header.mCount);
    w.Text(header.mCurrentName);
}

ProfileFileHeader DecodeProfileFileHeader(const uint8_t* bytes)
{
    ByteReader in(bytes, kProfileFileHeaderSize);
    ProfileFileHeader header;
    in.I32(header.mCount);
    in.Text(header.mCurrentName);
    return header;
}

bool HasCurrentProfile()
{
    return gCurrentProfile != gProfiles.end();
}

bool LoadProfiles()
{
    // Emptied before anything can fail, so each early return leaves no profiles and no current
    // one.
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
    FileBuffer buffer;
    if (!gProfileFile.Read(buffer, kMaxProfileFileSize))
        return false;
    const size_t size = static_cast<size_t>(buffer.mSize);
    if (size < kProfileFileHeaderSize) {
        gProfileFile.Refuse(buffer);
        return false;
    }
    const ProfileFileHeader header = DecodeProfileFileHeader(buffer.mData);
    // A valid file without profiles: it is accepted and its header kept, yet the result is false
    // because there is nothing to select.
    if (header.mCount == 0) {
        gProfileHeader = header;
        gProfileFile.Accept(buffer, kProfileFileHeaderSize);
        return false;
    }
    // Dividing the bytes that are left avoids a multiplication that a huge count could overflow. A
    // file of 1000 bytes has room for (1000 - 16) / 344 = 2 records: a count of 3 is refused, a
    // count of 2 is read and leaves 296 bytes over.
    if (header.mCount < 0
        || static_cast<size_t>(header.mCount) > (size - kProfileFileHeaderSize) / kPlayerProfileSize) {
        gProfileFile.Refuse(buffer);
        return false;
    }
    gProfileHeader = header;
    const size_t count = static_cast<size_t>(header.mCount);
    for (size_t i = 0; i < count; ++i)
        gProfiles.push_back(ReadProfile(buffer.mData + kProfileFileHeaderSize + kPlayerProfileSize * i));
    if (!FindProfile(gProfileHeader.mCurrentName, gCurrentProfile)) {
        // A name that matches no profile: the first one is current, as a
        // selection would make it.
        gCurrentProfile = gProfiles.begin();
        CopyFixedText(gProfileHeader.mCurrentName,
            FixedTextView(gCurrentProfile->mName, sizeof(gCurrentProfile->mName)));
    }
    gProfileFile.Accept(buffer, kProfileFileHeaderSize + kPlayerProfileSize * count);
    return true;
}

void SaveProfiles()
{
    // The first piece is the header, followed by one piece per profile in list order, which is
    // also the order they load in.
    std::vector<std::string> pieces(1);
    EncodeProfileFileHeader(gProfileHeader, pieces[0]);
    for (const PlayerProfile& profile : gProfiles) {
        pieces.emplace_back();
        EncodePlayerProfile(profile, pieces.back());
    }
    gProfileFile.Save(pieces);
}

void SaveAndClearProfiles()
{
    SaveProfiles();
    ClearProfiles();
}

// Leaves gProfileHeader as it is, count included; a load that accepts a file replaces it.
void ClearProfiles()
{
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
}

// Writes out only on a match. LoadProfiles relies on this: after a failed search gCurrentProfile
// is still end(). Among equal names the first in the list wins.
bool FindProfile(const char* name, ProfileList::iterator& out)
{
    if (name == nullptr)
        return false;
    for (auto it = gProfiles.begin(); it != gProfiles.end(); ++it) {
        if (FixedTextView(it->mName, sizeof(it->mName)) == name) {
            out = it;
            return true;
        }
    }
    return false;
}

bool CreateProfile(const char* name)
{
    if (name == nullptr)
        return false;
    // Names keep their terminator: at most 11 bytes.
    char stored[12];
    // Shortened before the search, so names that differ only after the 11th character count as the
    // same: "ABCDEFGHIJKLM" and "ABCDEFGHIJKXX" are both "ABCDEFGHIJK".
    CopyFixedText(stored, name);
    ProfileList::iterator found;
    if (FindProfile(stored, found))
        return false;
    PlayerProfile profile;
    std::memcpy(profile.mName, stored, sizeof(stored));
    profile.mFullscreen = gOptionFullscreen;
    profile.mMusicVolume = kDefaultMusicVolume;
    profile.mSoundVolume = kDefaultSoundVolume;
    // The list holds a copy, so from here on changes must go through added, not profile.
    gProfiles.push_back(profile);
    const ProfileList::iterator added = std::prev(gProfiles.end());
    ResetProfileModes(gProfiles, added);
    gProfileHeader.mCount += 1;
    std::memcpy(gProfileHeader.mCurrentName, stored, sizeof(stored));
    gCurrentProfile = added;
    added->mCustomCursor = gOptionCustomCursor;
    added->mAcceleration = gOptionAcceleration;
    std::memset(added->mHelpFlag, 0, sizeof(added->mHelpFlag));
    std::memset(added->mModeStarted, 0, sizeof(added->mModeStarted));
    std::memset(added->mSavedGame, 0, sizeof(added->mSavedGame));
    // ResetProfileModes leaves the highest stage and level alone, so a new profile gets its
    // starting values here.
    for (int m = 0; m < kModeCount; ++m) {
        added->mMaxStage[m] = 1;
        added->mMaxLevel[m] = 1;
        added->mDifficulty[m] = 1;
    }
    return true;
}

void DeleteProfile(const char* name)
{
    ProfileList::iterator doomed;
    if (!FindProfile(name, doomed))
        return;
    // The only profile has no neighbour to take over, so none is current afterwards.
    if (doomed == gProfiles.begin() && gProfiles.size() < 2) {
        gProfiles.erase(doomed);
        gProfileHeader.mCount -= 1;
        gCurrentProfile = gProfiles.end();
        return;
    }
    // A neighbour becomes current, whichever profile was current before.
    gCurrentProfile = doomed == gProfiles.begin() ? std::next(doomed) : std::prev(doomed);
    std::memcpy(gProfileHeader.mCurrentName, gCurrentProfile->mName, sizeof(gProfileHeader.mCurrentName));
    // The name may be raw bytes from a file, without a terminator, so one is forced here.
    gProfileHeader.mCurrentName[sizeof(gProfileHeader.mCurrentName) - 1] = '\0';
    gProfiles.erase(doomed);
    gProfileHeader.mCount -= 1;
}

void SelectProfile(const char* name)
{
    if (name == nullptr)
        return;
    FindProfile(name, gCurrentProfile);
    CopyFixedText(gProfileHeader.mCurrentName, name);
}

// Starts all modes over, but keeps the name, options, volumes, help flags and the highest stage
// and level.
void ResetProfileModes(ProfileList& list, ProfileList::iterator profile)
{
    if (profile == list.end())
        return;
    PlayerProfile& p = *profile;
    p.mGold[0] = 0;
    std::memset(p.mModeStarted, 0, sizeof(p.mModeStarted));
    std::memset(p.mSavedGame, 0, sizeof(p.mSavedGame));
    for (int m = 0; m < kModeCount; ++m) {
        p.mScore[m] = 0;
        p.mLives[m] = 3;
        p.mStage[m] = 1;
        p.mLevel[m] = 1;
        p.mPass[m] = 0;
        p.mMaxPass[m] = 0;
        p.mDifficulty[m] = 1;
    }
}

// Narrower than ResetProfileModes: the mode's pass, stage, level and started flag stay as they
// are.
void ResetProfileMode(ProfileList& list, ProfileList::iterator profile, int mode)
{
    if (profile == list.end() || mode < 0 || mode >= kModeCount)
        return;
    PlayerProfile& p = *profile;
    p.mScore[mode] = 0;
    p.mGold[mode] = 0;
    p.mLives[mode] = 3;
    p.mDifficulty[mode] = 1;
    std::memset(p.mSavedGame[mode], 0, sizeof(p.mSavedGame[mode]));
}

bool IsModeNotStarted(int mode)
{
    // Without a current profile the iterator is end() and must not be dereferenced; that case and
    // a mode out of range count as not started.
    if (!HasCurrentProfile() || mode < 0 || mode >= kModeCount)
        return true;
    return gCurrentProfile->mModeStarted[mode] == 0;
}

} // namespace Kolvi
