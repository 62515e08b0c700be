/*
 * Loads the level files of the three game modes in each of their variants, and the map pages, and
 * reports values that break the game's rules. CheckLevels first gathers the picture keys of the
 * shared "game" layout, then gives each loaded variant to CheckVariant, which tests tracks, texts,
 * decorations, numbers and placed objects against one another. CheckMaps uses the same loader for
 * the stage maps and tests where their markers lie.
 */
#include "tools/datagen/Check.h"

#include "game/foundation/EngineResource.h"
#include "game/foundation/LevelData.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Levels.h"
#include "tools/datagen/Tracks.h"

#include <cmath>
#include <cstring>
#include <set>

namespace Kolvi::Datagen {

namespace {

// Kinds whose bonus does nothing in arcade mode: the fenix runners need
// tracks.
bool ActsInArcade(int kind)
{
    return kind != 9 && kind != 15;
}

// Tests one variant, the one numbered pass, along with the tracks loaded with it. Nothing returns
// early, so one call can report several problems. The meaning of file depends on the mode, as the
// stage lookup below shows.
void CheckVariant(const std::string& where, GameModeId mode, int file, int level, int pass, const LevelData& data,
    const CEngineResource& texts, const std::set<std::string>& sharedKeys, CheckReport& report)
{
    const LevelVariant& v = data.mVariants[pass];
    const bool arcade = mode == GameModeId::ARCADE;
    auto problem = [&](const std::string& text) { report.Problem(where + " variant " + std::to_string(pass) + ": " + text); };

    // All variants in the file are compared with the tracks really loaded, not just the one under
    // test, so a wrong count in one variant is reported in each pass.
    for (const LevelVariant& other : data.mVariants)
        if (other.mTrackCount != data.mTracks.size())
            problem("the variants state different track counts");
    std::vector<std::vector<TrackPoint>> shown;
    for (const TrackData& track : data.mTracks) {
        // The point lists are collected here for the checks of the whole track set, the deflectors
        // and the coin places further down.
        shown.push_back(track.mPoints);
        const TrackPoint& end = track.mPoints.back();
        // With mEndX at 330 the last point must have an x between 399 and 401.
        if (std::fabs(track.mEndX + 70 - end.mX) > 1.0f || std::fabs(track.mEndY + 60 - end.mY) > 1.0f)
            problem("the eye marker's point (70, 60) is not on the track's end");
        // Both marks must lie strictly between 0 and the number of points, so a track of 500
        // points allows neither 0 nor 500.
        const float n = static_cast<float>(track.mPoints.size());
        if (!(track.mFirstMark > 0 && track.mFirstMark < n && track.mSecondMark > 0 && track.mSecondMark < n))
            problem("a threshold lies outside its track");
        // The speed must stay above zero after 0.03 is taken off: 0.05 passes, 0.02 does not.
        // Written as a negated "greater than", the test also catches a value that is not a number.
        if (!(track.mSpeed - 0.03f > 0.0f))
            problem("a track speed is not positive at the beginner's difficulty");
    }
    // An empty string means that the tracks have no problem.
    const std::string tracks = TracksProblem(shown);
    if (!tracks.empty())
        problem(tracks);

    // In arcade mode the file number is the stage itself; in the other modes the stage follows
    // from the file and the variant together. The expected name key is built from it, so a key
    // that has a text but belongs to another level is still reported.
    const int stage = arcade ? file : StageOfVariant(file, pass);
    if (std::strcmp(v.mNameKey, LevelNameKey(stage, level, pass).c_str()) != 0 || texts.GetText(v.mNameKey) == nullptr)
        problem(std::string("the name key ") + v.mNameKey + " is wrong or has no text");
    if (texts.GetText(v.mTipKey) == nullptr)
        problem(std::string("the tip key ") + v.mTipKey + " has no text");
    for (const DecorEntry& decor : v.mDecor)
        if (sharedKeys.count(decor.mImageKey) == 0)
            problem(std::string("the decoration ") + decor.mImageKey + " is not in the shared layout");

    // Counts the flags that are set, whatever their value: a flag of 2 adds one colour, not two.
    int colours = 0;
    for (uint8_t flag : v.mColorFlags)
        colours += flag != 0;
    if (colours < 3)
        problem("fewer than 3 colours");
    // Flag number byte stands for kind byte + 1. Bytes 10 and 15 (kinds 11 and 16) are refused in
    // all modes, bytes 8 and 14 (kinds 9 and 15) in arcade mode only.
    for (int byte = 0; byte < 16; ++byte)
        if (v.mBonusFlags[byte] != 0 && (byte == 10 || byte == 15 || (arcade && !ActsInArcade(byte + 1))))
            problem("a bonus flag for kind " + std::to_string(byte + 1) + ", which does not act here");
    if (v.mScoreTarget <= 0 || v.mBonusInterval < 1 || v.mRackSize < 3 || v.mRackSize > 6)
        problem("score target, bonus interval or rack size out of range");
    // mChainLength has two readings: a chain length in adventure mode and a column count in arcade
    // mode. Action levels pass neither test, so their value is not limited here.
    if (mode == GameModeId::ADVENTURE && (v.mChainLength < 15 || v.mChainLength > 60))
        problem("the chain length is not 15 to 60");
    if (arcade && (v.mChainLength < 9 || v.mChainLength > 17))
        problem("the column count is not 9 to 17");
    if (arcade && (!v.mSpots.empty() || !v.mEvents.empty()))
        problem("an arcade level has deflectors or coin places");
    if (!arcade && (v.mEvents.size() < 2 || v.mEvents.size() > 6))
        problem("not 2 to 6 coin places");
    for (const LevelSpot& spot : v.mSpots) {
        // The velocity is stored beside the angle and must agree with it: a length of 8 pointing
        // along the angle. Angle 0 gives (0, -8), since sin 0 is 0 and cos 0 is 1.
        if (std::fabs(spot.mVelocityX - std::sin(spot.mAngle) * -8.0f) > 1e-4f
            || std::fabs(spot.mVelocityY - std::cos(spot.mAngle) * -8.0f) > 1e-4f)
            problem("a deflector's velocity does not match its angle");
        if (!IsClearOf(shown, static_cast<float>(spot.mX), static_cast<float>(spot.mY), kTrackClearance))
            problem("a deflector lies on a track");
    }
    // Heights from 60 to 440 are allowed, both ends included, and the distance to the tracks is
    // the one used for the deflectors.
    for (const LevelEvent& event : v.mEvents)
        if (!IsClearOf(shown, static_cast<float>(event.mX), static_cast<float>(event.mY), kTrackClearance)
            || event.mY > 440 || event.mY < 60)
            problem("a coin place lies on a track or out of the gun's reach");
}

} // namespace

void CheckLevels(CheckReport& report)
{
    CEngineResource texts(kDataFile);
    std::set<std::string> sharedKeys;
    std::vector<LayoutEntry> shared;
    // Entries without a picture are left out, as a decoration needs one to draw. If the table
    // cannot be read the set stays empty, and each decoration is then reported.
    if (texts.LoadLayoutTable("game", shared))
        for (const LayoutEntry& entry : shared)
            if (entry.mImagePath[0] != 0)
                sharedKeys.insert(entry.mKey);
    int checked = 0;
    for (GameModeId mode : { GameModeId::ADVENTURE, GameModeId::ARCADE, GameModeId::ACTION })
        for (int file = 1; file <= kStageCount; ++file)
            for (int level = 1; level <= kLevelCount; ++level) {
                const std::string path = LevelPath(mode, file, level);
                for (int pass = 0; pass < kPassCount; ++pass) {
                    // Fresh data for each pass, so nothing from the previous variant can be
                    // mistaken for this one's.
                    LevelData data;
                    if (!LoadLevel(path.c_str(), &data, pass, kScreenWidth, kScreenHeight, false)) {
                        report.Problem(path + ": cannot be read with variant " + std::to_string(pass));
                        // Gives up on this file's remaining variants after one failed read and
                        // goes on with the next level.
                        break;
                    }
                    CheckVariant(path, mode, file, level, pass, data, texts, sharedKeys, report);
                    ++checked;
                }
            }
    report.Checked("level variants", checked);
}

void CheckMaps(CheckReport& report)
{
    for (int page = 0; page < kPassCount; ++page) {
        const std::string path = MapPath(page);
        LevelData data;
        if (!LoadLevel(path.c_str(), &data, 0, kScreenWidth, kScreenHeight, true) || data.mTracks.empty()) {
            report.Problem(path + ": cannot be read");
            continue;
        }
        // A map page keeps its level markers as the extra points of its first track.
        const std::vector<TrackExtraPoint>& markers = data.mTracks[0].mExtraPoints;
        // The stage number below is i / 10 + 1, so 50 markers give stages 1 to 5; any other count
        // would shift or overrun them, and the page is skipped.
        if (markers.size() != 50) {
            report.Problem(path + ": " + std::to_string(markers.size()) + " markers, not 50");
            continue;
        }
        for (size_t i = 0; i < markers.size(); ++i) {
            const LayoutRect slot = MapStageSlot(page, static_cast<int>(i / 10) + 1);
            // Every tenth marker is the big one, drawn 16 left and 3 up.
            const bool big = i % 10 == 9;
            // A big marker at (100, 50) covers 84 to 116 across and 47 to 71 down. A small one
            // starts at its own point and is kMapMarkerSize wide and high.
            const int left = markers[i].mX - (big ? 16 : 0), top = markers[i].mY - (big ? 3 : 0);
            const int right = markers[i].mX + (big ? 16 : kMapMarkerSize), bottom = markers[i].mY + (big ? 21 : kMapMarkerSize);
            if (left < slot.mX || top < slot.mY || right > slot.mX + slot.mWidth || bottom > slot.mY + slot.mHeight)
                report.Problem(path + ": marker " + std::to_string(i) + " lies outside its stage's place");
            // Looking only at earlier markers tests each pair once and never a marker against
            // itself. The distance is taken between the stored points, whatever the marker's size.
            for (size_t j = 0; j < i; ++j)
                if (std::hypot(markers[i].mX - markers[j].mX, markers[i].mY - markers[j].mY) < kMapMarkerSize)
                    report.Problem(path + ": markers " + std::to_string(j) + " and " + std::to_string(i) + " overlap");
        }
    }
    report.Checked("maps", kPassCount);
}

} // namespace Kolvi::Datagen
