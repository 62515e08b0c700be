/*
 * Starts a level, either fresh from its file or again from the data already in gLevelData.
 * StartLevel resets the run's state, has StartFresh load and check the level if needed, and then
 * hands over to the chain or arcade setup. The gun comes after that setup, and a saved game is
 * laid over the finished defaults last. Speeds and deflector spots are adjusted in place inside
 * gLevelData, so those steps are skipped on a restart; repeating them would add the change twice.
 */
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/LevelRecords.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/LevelCheck.h"
#include "game/play/LevelFileName.h"
#include "game/play/PlayGlobals.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace Kolvi {

namespace {

    // Adventure mode gets this fixed number of chain slots, whatever its track count; the other
    // chain mode gets one per track.
    constexpr int kChainSlots = 20;

    bool ModeOk(int mode) { return mode >= 0 && mode < kModeCount; }

    // The level pairs of passes 1-4 whose tracks all run at 0.1.
    bool IsSlowLevel(int32_t fileNumber, int32_t level)
    {
        static constexpr int32_t kSlow[][2] = { { 1, 4 }, { 1, 10 }, { 2, 5 }, { 2, 10 }, { 3, 6 }, { 3, 10 } };
        for (const auto& pair : kSlow) {
            if (pair[0] == fileNumber && pair[1] == level)
                return true;
        }
        return false;
    }

    // Changes gLevelData itself, so it may run once per load.
    void ShiftSpeeds(double by)
    {
        for (TrackData& track : gLevelData.mTracks)
            track.mSpeed = static_cast<float>(track.mSpeed + by);
    }

    void ScaleSpeeds(double by)
    {
        for (TrackData& track : gLevelData.mTracks)
            track.mSpeed = static_cast<float>(track.mSpeed * by);
    }

    void SetDurations(CGame& game, int32_t back, int32_t stop, int32_t guide, int32_t slow)
    {
        game.mBackTimer = { back, 0 };
        game.mStopTimer = { stop, 0 };
        game.mGuideTimer = { guide, 0 };
        game.mSlowTimer = { slow, 0 };
    }

    // The two eyes start five frames apart. The callers fill in the positions.
    EyeMarker NewEyeMarker()
    {
        EyeMarker marker;
        marker.mState = EYE_CLOSED;
        marker.mEye1Frame = 0;
        marker.mEye2Frame = 5;
        marker.mDangerLevel = 0;
        marker.mEyePeriod = 10;
        marker.mAlpha = 0;
        marker.mMouthLevel = 0;
        return marker;
    }

} // namespace

// Returns false if a fresh start fails, by which time the previous run's state has already been
// reset. A restart ignores mode and reuses mMode and gLevelData, so it needs an earlier successful
// fresh start.
bool CGame::StartLevel(int mode, bool restart)
{
    mLevelScore = mProgressTarget = mProgressShown = mProgressPixels = 0;
    mComplete = false;
    mWinSoundPlayed = false;
    mFullBarTimer = { 50, 0 };
    gPendingColorBomb = -1;
    gCoinEventIndex = -1;
    gLastRandomIndex = 0;
    gNextChainTrack = 0;
    gGridHitCount = 0;
    gCoinFrame = 0;
    mSpotArrowFrame = 0;
    for (float& target : mRunOutTarget)
        target = 0;
    // The trails are parked at -100 with speeds of 0, 4, 8 and so on up to 20.
    for (int i = 0; i < 6; ++i) {
        mRunOutTrails[i].mX = -100.0f;
        mRunOutTrails[i].mY = -100.0f;
        mRunOutTrails[i].mSpeed = 4.0f * static_cast<float>(i);
    }
    mLost = false;
    mCarriedPieces.clear();
    mCombo = 0;
    if (gGameFlyers != nullptr)
        gGameFlyers->Clear();
    mRemoveNodes.clear();
    mRemoveChains.clear();
    // These are cleared before StartChainMode replaces mChains, so no pointer from the previous
    // run is carried over.
    gNearestChain = nullptr;
    for (Chain*& last : mLastSegment)
        last = nullptr;
    if (!restart) {
        if (mApp != nullptr && mApp->mTrackLayer1 != nullptr)
            mApp->mTrackLayer1->Clear();
        if (mApp != nullptr && mApp->mTrackLayer2 != nullptr)
            mApp->mTrackLayer2->Clear();
        gDecorState = 255;
        if (!StartFresh(mode))
            return false;
    }

    // Read after StartFresh, which may just have replaced the mode and the level.
    const LevelVariant& v = ModeVariant();
    mLevelColors.clear();
    mPreferredColors.clear();
    mBonusKinds.clear();
    // The index of a set flag is the colour number itself.
    for (int32_t i = 0; i < 8; ++i) {
        if (v.mColorFlags[i] != 0)
            mLevelColors.push_back(i);
    }
    // The plain kind goes in unconditionally, so the list is not empty even when the level sets no
    // bonus flag.
    mBonusKinds.push_back(KIND_PLAIN);
    if (mMode == MODE_ARCADE)
        mBonusKinds.push_back(KIND_GRID_COIN);
    // Flag i stands for kind i + 1, since the plain kind has no flag of its own here.
    for (int32_t i = 0; i < 16; ++i) {
        if (v.mBonusFlags[i] != 0)
            mBonusKinds.push_back(i + 1);
    }
    mEyeMarkers.clear();

    // Has to precede mGun.Init: StartArcade moves the poles, and Init takes the gun's bounds from
    // them.
    if (mMode == MODE_ARCADE)
        StartArcade(restart);
    else
        StartChainMode(restart);

    LevelVariant& variant = ModeVariant();
    // The shift is written into the level data, so a second pass on restart would move the spots
    // by another 18 and 16 px.
    if (!restart) {
        for (LevelSpot& spot : variant.mSpots) {
            spot.mX -= 18;
            spot.mY -= 16;
        }
    }
    mGun.Init(variant.mRackSize);
    RefreshColorLists();
    mDrunkTimer = { 40, 0 };
    mCoinPauseTimer = { 2500, 0 };
    mCoinShownTimer = { 700, 0 };
    mWobbleTimer = { 100, 100 };
    mIntroTimer = { 500, 0 };
    mWinTimer = { 500, 0 };
    mLoseTimer = { 400, 0 };
    const int width = mApp != nullptr ? mApp->GetWindowWidth() : 0;
    const int height = mApp != nullptr ? mApp->GetWindowHeight() : 0;
    mBannerArea = LayoutRect { 0, width, 0, height };
    const char* name = GetText(variant.mNameKey);
    mBanner.Show(&mBannerArea, mStageTitle, name != nullptr ? name : "", true, 500);
    UpdateScoreText();
    UpdateLivesText();
    UpdateCoinsText();
    // The saved game is read after the defaults above, which would otherwise overwrite it.
    // Clearing the flag makes the next start an ordinary one. The intro timer and gBonusTicks are
    // set further down, so they start anew for a continued game too.
    if (gContinueSavedGame) {
        LoadGame();
        gContinueSavedGame = false;
    }
    mInputOn = true;
    mIntroTimer.Start();
    gBonusTicks = -variant.mBonusInterval;
    mGun.AimAtMouse();
    return true;
}

// Loads the level named by the player's pass, stage and level. It works on a local copy that is
// moved into gLevelData once it has passed the checks, so a failed load leaves the old level data
// in place, although mMode and the track points have already changed.
bool CGame::StartFresh(int mode)
{
    for (auto& list : mTrackPoints)
        list.clear();
    gMarkedStretches.clear();
    gCurrentGame = this;
    if (mWidgetManager != nullptr)
        mWidgetManager->SetFocus(this);
    mMode = mode;

    const PlayerProfile* profile = CurrentProfile();
    // Mode is tested before it indexes the profile's arrays. Without a usable profile the three
    // numbers stay 0 for the title, and the start fails below.
    const bool known = profile != nullptr && ModeOk(mode);
    const int32_t pass = known ? profile->mPass[mode] : 0;
    const int32_t stage = known ? profile->mStage[mode] : 0;
    const int32_t level = known ? profile->mLevel[mode] : 0;
    const char* stageText = GetText("stage");
    std::snprintf(mStageTitle, sizeof(mStageTitle), "%s %d-%d", stageText != nullptr ? stageText : "", stage, level);

    const int32_t fileNumber = LevelFileNumber(mode, pass, stage);
    if (!known || fileNumber < 0)
        return false;
    char fileName[128];
    FormatLevelFileName(fileName, sizeof(fileName), mode, fileNumber, level);
    const int width = mApp != nullptr ? mApp->GetWindowWidth() : 0;
    const int height = mApp != nullptr ? mApp->GetWindowHeight() : 0;
    LevelData loaded;
    if (!LoadLevel(fileName, &loaded, pass, width, height, false))
        return false;
    loaded.mRecordScore = ReadLevelRecord(fileName, loaded.mRecordScore);
    // The pass doubles as the variant index, so this check also covers the mVariants access below.
    if (!IsPlayableLevel(loaded, pass, mode, width))
        return false;
    gLevelData = std::move(loaded);

    TakeLevelDecorations(gLevelData.mVariants[pass], stage);
    gDecorState = 3;
    return true;
}

// Prepares one track's point angles and end marker; the track points are built on a fresh start
// and kept on a restart.
void CGame::BuildTrackData(int track, bool restart)
{
    const TrackData& data = gLevelData.mTracks[static_cast<size_t>(track)];
    std::vector<TrackPointAngle>& angles = gTrackPointAngles[static_cast<size_t>(track)];
    angles.assign(data.mPoints.size(), TrackPointAngle());
    // Writing the limit as j + 1 keeps an empty track from wrapping size - 1. The last point has
    // no successor and keeps the default angle.
    for (size_t j = 0; j + 1 < data.mPoints.size(); ++j) {
        const float dx = data.mPoints[j + 1].mX - data.mPoints[j].mX;
        const float dy = data.mPoints[j + 1].mY - data.mPoints[j].mY;
        // The angle comes from the step to the next point, turned by a quarter circle. A step of
        // (3, 3) gives 0.785 - 1.57 = -0.785, and (3, -3) gives 0.785. A level step has dy 0,
        // which would divide by zero, so it keeps the default.
        if (dy > 0)
            angles[j].mAngle = static_cast<float>(std::atan(dx / dy) - 1.57);
        else if (dy < 0)
            angles[j].mAngle = static_cast<float>(std::atan(dx / dy) + 1.57);
        angles[j].mFlip = data.mPoints[j].mX > data.mPoints[j + 1].mX;
    }

    EyeMarker marker = NewEyeMarker();
    marker.mMarkerX = data.mEndX;
    marker.mMarkerY = data.mEndY;
    // Holds the track number here, but a segment count in arcade mode.
    marker.mTrackOrSegments = track;
    marker.mEye1X = data.mEndX + 53;
    marker.mEye1Y = data.mEndY + 22;
    marker.mEye2X = data.mEndX + 75;
    marker.mEye2Y = data.mEndY + 22;
    mEyeMarkers.push_back(marker);

    if (!restart) {
        if (gMarkedStretches.size() <= static_cast<size_t>(track))
            gMarkedStretches.resize(static_cast<size_t>(track) + 1);
        gMarkedStretches[static_cast<size_t>(track)].clear();
        BuildTrackPoints(track);
    }
}

// Sets up the chains for the modes other than arcade, with tracks before chains.
void CGame::StartChainMode(bool restart)
{
    const PlayerProfile* profile = CurrentProfile();
    const int32_t pass = profile->mPass[mMode];
    const int32_t stage = profile->mStage[mMode];
    const int32_t level = profile->mLevel[mMode];
    const int32_t difficulty = profile->mDifficulty[mMode];
    const uint32_t trackCount = static_cast<uint32_t>(gLevelData.mTracks.size());

    if (!restart) {
        // The fixed speed replaces the one from the file, so it must come before the difficulty
        // change: 0.1 becomes 0.07 at difficulty 0 and 0.2 at difficulty 2.
        if (mMode == MODE_ADVENTURE && pass >= 1 && pass <= 4 && IsSlowLevel(LevelFileNumber(mMode, pass, stage), level)) {
            for (TrackData& track : gLevelData.mTracks)
                track.mSpeed = 0.1f;
        }
        if (difficulty == 0)
            ShiftSpeeds(-0.03);
        else if (difficulty == 2)
            ScaleSpeeds(2.0);
    }
    gBonusOverlayOffset = 0;
    std::vector<Chain> slots(mMode == MODE_ADVENTURE ? kChainSlots : trackCount);
    mChains.swap(slots);
    for (size_t i = 0; i < mChains.size(); ++i)
        mChains[i].mId = static_cast<int32_t>(i) + 1;
    if (mMode == MODE_ADVENTURE)
        gNextChainSlot = 0;
    else
        gNearestChain = nullptr;

    // Sized before the loop because BuildTrackData indexes it by track.
    gTrackPointAngles.assign(trackCount, {});
    for (uint32_t t = 0; t < trackCount; ++t)
        BuildTrackData(static_cast<int>(t), restart);
    // StartLevel clears the track layers just for a fresh start, so a restart can keep what was
    // drawn.
    if (!restart)
        PrerenderTrack();

    mRunOutTracksLeft = static_cast<uint8_t>(trackCount > 2 ? 1 : trackCount);
    if (mMode == MODE_ADVENTURE) {
        // With three or more tracks adventure mode opens with a single chain, on track 0 as
        // StartLevel has reset gNextChainTrack; with one or two, each track gets its own.
        if (trackCount > 2) {
            LaunchChain(gNextChainTrack, false);
        } else {
            for (uint32_t t = 0; t < trackCount; ++t)
                LaunchChain(static_cast<int32_t>(t), false);
        }
    } else {
        for (uint32_t t = 0; t < trackCount; ++t)
            BuildStartChain(static_cast<int32_t>(t));
    }
    SetDurations(*this, 150, 600, 2000, 420);
    // Read after the launches, because StartLevel had set the entry to null.
    if (mMode == MODE_ADVENTURE)
        gNearestChain = mLastSegment[0];
}

// Sets up the grid, the poles around it and the danger line.
void CGame::StartArcade(bool restart)
{
    const PlayerProfile* profile = CurrentProfile();
    const int32_t difficulty = profile->mDifficulty[mMode];
    if (!restart) {
        // Difficulty 2 adds a fixed 0.02 here, where the chain modes double the speed.
        if (difficulty == 0)
            ShiftSpeeds(-0.03);
        else if (difficulty == 2)
            ShiftSpeeds(0.02);
    }
    gBonusOverlayOffset = 6;
    for (Piece*& mark : mGridMarks)
        mark = nullptr;
    mGrid.clear();
    const LevelVariant& v = ModeVariant();
    mGridLastColumn = v.mChainLength - 1;
    const uint32_t width = static_cast<uint32_t>(mApp != nullptr ? mApp->GetWindowWidth() : 0);
    const uint32_t columns = static_cast<uint32_t>(v.mChainLength);
    // Centres the grid: 20 columns in an 800 px window leave a margin of 80. A left pole 40 px
    // wide then goes to 80 - 20 - 36 = 24, and the right one to 800 - 80 - 22 = 698.
    const uint32_t margin = (width - 32u * columns) / 2u;
    mPoleLeft.mX = static_cast<int32_t>(margin - static_cast<uint32_t>(mPoleLeft.mWidth) / 2u - 36u);
    mPoleRight.mX = static_cast<int32_t>(width - margin - 22u);
    mGridMaxRows = 19;
    AddGridRows(true);
    // Stop, guide and slow last longer than in the chain modes; back is the same.
    SetDurations(*this, 150, 1200, 4000, 600);

    const uint32_t leftHalf = static_cast<uint32_t>(mPoleLeft.mWidth) / 2u;
    const Image* deadline = mApp != nullptr ? mApp->GetDeadlineImage() : nullptr;
    const uint32_t segmentWidth = deadline != nullptr ? static_cast<uint32_t>(deadline->GetWidth()) : 0;
    // Runs from the left pole's middle to 7 px past the right pole's left edge. With the poles at
    // 24 and 698 that is 698 - 20 - 24 + 7 = 661, which holds 20 whole segments of 32 px.
    const uint32_t span = static_cast<uint32_t>(mPoleRight.mX) - leftHalf - static_cast<uint32_t>(mPoleLeft.mX) + 7u;
    const int32_t eyeWidth = mEyeAlarmImage != nullptr ? mEyeAlarmImage->GetWidth() : 0;
    EyeMarker marker = NewEyeMarker();
    // Without the stage's danger-line image there are no segments to draw.
    marker.mTrackOrSegments = segmentWidth != 0 ? static_cast<int32_t>(span / segmentWidth) : 0;
    // Centres the eye on its pole: a 30 px eye on a 40 px pole at 24 starts at 29.
    marker.mEye1X = (mPoleLeft.mWidth - eyeWidth) / 2 + mPoleLeft.mX;
    marker.mEye1Y = 470;
    marker.mEye2X = (mPoleRight.mWidth - eyeWidth) / 2 + mPoleRight.mX + 3;
    marker.mEye2Y = 470;
    mEyeMarkers.push_back(marker);

    mAlarmSparkX = static_cast<int32_t>(leftHalf) + mPoleLeft.mX + 8;
    mAlarmSparkY = marker.mEye1Y + 5;
    mAlarmSparkFrame = 0;
    mAlarmGlowAlpha = 128;
    mAlarmGlowFalling = false;
}

} // namespace Kolvi
