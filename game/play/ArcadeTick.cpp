/*
 * Advances the arcade field by one tick. UpdateArcade moves the shots, tops up the grid, then lets
 * the cells meet shots and descend, and after that compares the bottom row with the danger line,
 * steps the warning marker, drops an emptied bottom row and shows a win. Row 0 of mGrid is the
 * bottom row and the last row is the top one. A true result from MeetShots or StepGridCells ends
 * the tick early, because the shots and the grid may have changed under the running loops.
 */
#include "framework/graphics/MemoryImage.h"
#include "framework/util/Random.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

namespace Kolvi {

namespace {

    constexpr float kDangerLineY = 470.0f;
    constexpr int32_t kLoseDepth = -12; // deeper than this below the line loses
    constexpr int32_t kAlarmReach = 112;
    // Both distances are compared with squared lengths: 712 is about 26.7 px and 470 about 21.7
    // px.
    constexpr float kNearDistance = 712.0f;
    constexpr float kHitDistance = 470.0f;
    constexpr float kLateFraction = 0.93f;

    std::string Text(CGame& game, const char* key)
    {
        // Building a std::string from a null pointer is undefined, so a missing text becomes an
        // empty one.
        const char* text = game.GetText(key);
        return text != nullptr ? std::string(text) : std::string();
    }

    // Shots of these kinds reach AttachShotToGrid as they are; MeetShots turns other kinds into
    // grid pieces first.
    bool PassesThroughCells(const Piece& shot)
    {
        return shot.mKind == KIND_ROCKET_BOMB || shot.mKind == KIND_COLOR_BOMB || shot.mKind == KIND_ROCKET;
    }

} // namespace

void MakeGridPiece(Piece& shot)
{
    shot.mState = PIECE_PLACED;
    shot.StartResize(1.0f, 0.2f, 3.0f, 0);
    shot.mTrackData = nullptr;
    shot.mHasFront = false;
    shot.mHasBack = false;
    shot.mArmed = false;
    shot.mHeight = 32;
}

// Replaces each colour by its weighted brightness and keeps the alpha byte. The weights add up to
// 1, so the result fits in a byte: pure red gives 0.3 * 255 = 76.5, cut to 76 in all three
// channels.
void GreyPixels(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const double red = static_cast<double>((p >> 16) & 0xFF);
        const double green = static_cast<double>((p >> 8) & 0xFF);
        const double blue = static_cast<double>(p & 0xFF);
        const uint32_t g = static_cast<uint32_t>(0.3 * red + 0.59 * green + 0.11 * blue);
        pixels[i] = (p & 0xFF000000u) | g << 16 | g << 8 | g;
    }
}

// Tries one random cell per run of the timer, leaving out the top row and the last column: with 5
// rows, r is 0 to 3. The early return for one row or none also keeps the modulus from being zero.
// The timer restarts even when the cell picked is not a calm, placed one.
void CGame::WobbleGrid()
{
    if (mWobbleTimer.IsRunning() || mGrid.size() <= 1)
        return;
    const uint32_t rows = static_cast<uint32_t>(mGrid.size()) - 1u;
    const uint32_t r = static_cast<uint32_t>(Rand()) % rows;
    const uint32_t cells = static_cast<uint32_t>(mGrid[0].size());
    // A row of one cell has no cell to pick (the level start refuses it).
    if (cells > 1) {
        const uint32_t c = static_cast<uint32_t>(Rand()) % (cells - 1u);
        // The column was drawn from row 0's width, so it is checked against the row actually
        // picked.
        if (c < mGrid[r].size()) {
            Piece& piece = mGrid[r][c];
            if (piece.mState == PIECE_PLACED && piece.mMood == 0)
                piece.mMood = 2;
        }
    }
    mWobbleTimer.Start();
}

void CGame::StepArcadeShots()
{
    size_t i = 0;
    while (i < mShots.size()) {
        Piece& s = mShots[i];
        s.Update();
        if (s.mVelX < 0.0f)
            s.BounceLeft();
        else
            s.BounceRight();
        s.mX += s.mVelX;
        s.mY += s.mVelY;
        // Erasing slides the next shot into slot i, so i advances only when the shot stays.
        if (s.IsOffScreen()) {
            s.mState = PIECE_NONE;
            mShots.erase(mShots.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// The fuller the grid, the slower it sinks. Below a fraction of 0.3 the speed is a fixed 0.3;
// above it, it falls from the first track's speed s towards 0.001. With a maximum of 11 rows, 5
// rows and s = 0.2, f is 0.5 and the speed 0.1005. From the maximum less one row on, f stays at
// 0.93, which also avoids dividing by zero when that limit is 0.
float CGame::GridDescentSpeed() const
{
    const uint32_t rows = static_cast<uint32_t>(mGrid.size());
    const uint32_t late = static_cast<uint32_t>(mGridMaxRows - 1);
    const float f = rows < late ? static_cast<float>(rows) / static_cast<float>(late) : kLateFraction;
    if (f < 0.3)
        return 0.3f;
    const float s = gLevelData.mTracks.empty() ? 0.0f : gLevelData.mTracks[0].mSpeed;
    return static_cast<float>(s - (s - 0.001) * f);
}

// The flying shots against the placed cell; true when the tick ends.
bool CGame::MeetShots(int32_t row, int32_t column)
{
    for (size_t i = 0; i < mShots.size(); ++i) {
        Piece& shot = mShots[i];
        if (shot.mState != PIECE_FLYING)
            continue;
        const Piece& cell = mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];
        if (SquaredDistance(shot, cell) < kNearDistance) {
            const bool edge = column == 0 || column == mGridLastColumn;
            const float aheadX = shot.mX + 2.0f * shot.mVelX;
            const float aheadY = shot.mY + 2.0f * shot.mVelY;
            // Being near is not enough: the shot must also be close two ticks ahead, so one moving
            // away passes by. At 26 px, closing in at 8 px a tick leads to 10 px and a hit, while
            // moving off leads to 42 px and none. In the outer columns nearness alone counts.
            if (!(SquaredDistance(aheadX, aheadY, cell.mX, cell.mY) <= kHitDistance) && !edge)
                continue;
            if (!PassesThroughCells(shot))
                MakeGridPiece(shot);
            if (AttachShotToGrid(row, column, shot)) {
                mShots.erase(mShots.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        const float point[2] = { shot.mX, shot.mY };
        // Hit is called before the kind is tested, so a rocket or rocket bomb still strikes the
        // flyer but is not used up by it.
        if (gGameFlyers != nullptr && gGameFlyers->Hit(point, true) && shot.mKind != KIND_ROCKET_BOMB
            && shot.mKind != KIND_ROCKET) {
            mShots.erase(mShots.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// Walks from the top row down to row 0. bottomRowHeld is set when row 0 still has a placed or
// falling cell; it is complete only when the result is false, as a hit stops the walk and leaves
// the remaining cells unmoved for this tick.
bool CGame::StepGridCells(float speed, bool& bottomRowHeld)
{
    for (size_t r = mGrid.size(); r-- > 0;) {
        for (size_t c = 0; c < mGrid[r].size(); ++c) {
            const int32_t state = mGrid[r][c].mState;
            if (r == 0 && (state == PIECE_PLACED || state == PIECE_FALLING))
                bottomRowHeld = true;
            if (state == PIECE_FALLING) {
                mGrid[r][c].Update();
                continue;
            }
            if (state != PIECE_PLACED)
                continue;
            if (MeetShots(static_cast<int32_t>(r), static_cast<int32_t>(c)))
                return true;
            Piece& cell = mGrid[r][c];
            // The order of these tests ranks the timers: win, back, slow, stop. With slow and stop
            // both running, the cells therefore still sink at half speed.
            if (mWinTimer.IsRunning()) {
                // The field stands still while the win is shown.
            } else if (mBackTimer.IsRunning()) {
                cell.mY = static_cast<float>(cell.mY - 0.6);
            } else if (mSlowTimer.IsRunning()) {
                cell.mY += speed / 2.0f;
            } else if (!mStopTimer.IsRunning()) {
                cell.mY += speed;
            }
            cell.Update();
            if (cell.mResizeDir != 0 && cell.ResizeDone())
                cell.ResetSize(3.0f);
        }
    }
    return false;
}

// Measured from the first placed cell of the bottom row, positive above the line: y = 400 gives
// 70, y = 483 gives -13, which loses. The 0 for no placed cell neither loses nor raises the alarm,
// since those need less than -12 or more than 0.
int32_t CGame::DangerDistance() const
{
    if (mGrid.empty())
        return 0;
    for (const Piece& piece : mGrid[0]) {
        if (piece.mState == PIECE_PLACED)
            return TruncToInt(kDangerLineY - piece.mY);
    }
    return 0;
}

void CGame::LoseAtDangerLine()
{
    if (mApp != nullptr)
        mApp->StopMusic(mApp->mStage + 1);
    PlaySound(SOUND_DEFEAT);
    mLost = true;
    mLoseTimer = { 400, 400 };
    const PlayerProfile* profile = CurrentProfile();
    // The mode is checked before it indexes mLives. The count is only read here, to choose the
    // banner.
    const int32_t lives = profile != nullptr && mMode >= 0 && mMode < kModeCount ? profile->mLives[mMode] : 0;
    if (lives >= 1)
        mBanner.Show(&mBannerArea, Text(*this, "try_again"), Text(*this, "lost_live"), true, 400);
    else
        mBanner.Show(&mBannerArea, Text(*this, "game_over"), std::string(), true, 400);

    // Without a display there is no copy: the loss goes on without its grey
    // picture.
    delete gGreyScreen;
    gGreyScreen = mApp != nullptr ? mApp->CopyScreenImage() : nullptr;
    // A dynamic_cast of null gives null, so this covers both a missing copy and one whose pixels
    // can't be reached.
    MemoryImage* grey = dynamic_cast<MemoryImage*>(gGreyScreen);
    if (grey == nullptr)
        return;
    uint32_t* bits = grey->GetBits();
    if (bits != nullptr && grey->GetWidth() > 0 && grey->GetHeight() > 0) {
        GreyPixels(bits, static_cast<size_t>(grey->GetWidth()) * static_cast<size_t>(grey->GetHeight()));
        grey->BitsChanged();
    }
}

// Expects at least one eye marker, which UpdateArcade checks. An opening marker gains 3 alpha a
// tick and turns alarmed on the tick after it reaches 253 or more; a closing one fades to 3 or
// less before it counts as closed.
void CGame::StepDangerMarker(int32_t d)
{
    EyeMarker& marker = mEyeMarkers[0];
    if (marker.mState == EYE_ALARMED) {
        if (mUpdateCount % 7 == 0 && ++mAlarmSparkFrame >= CelRowCount(gGameImages.mSparkSleif))
            mAlarmSparkFrame = 0;
        if (mUpdateCount % 200 == 0)
            PlaySound(SOUND_WARNING);
        const Image* deadline = mApp != nullptr ? mApp->GetDeadlineImage() : nullptr;
        const int32_t start = mPoleLeft.mX + mPoleLeft.mWidth + mSlideX - 7;
        // The spark runs from the left pole across as many deadline images as the marker has
        // segments, then starts again.
        const int32_t end = start + (deadline != nullptr ? deadline->GetWidth() : 0) * marker.mTrackOrSegments;
        if (mAlarmSparkX < end)
            mAlarmSparkX += 3;
        else
            mAlarmSparkX = start;
        // The glow swings between 126 and 254 in steps of 2 when it starts from an even value, as
        // 128 still takes one step down.
        if (mAlarmGlowFalling) {
            if (mAlarmGlowAlpha >= 128)
                mAlarmGlowAlpha -= 2;
            else
                mAlarmGlowFalling = false;
        } else if (mAlarmGlowAlpha < 254) {
            mAlarmGlowAlpha += 2;
        } else {
            mAlarmGlowFalling = true;
        }
        BlinkAlarmedEyes(marker);
        if (!mLost && d > 0) {
            // The level shrinks as the row nears the line: 56 px gives 5, 23 px gives 2, 22 px
            // gives 1. Below 2 the eyes keep their last period.
            marker.mDangerLevel = static_cast<int32_t>(static_cast<double>(d) / kAlarmReach * 10);
            if (marker.mDangerLevel >= 2)
                marker.mEyePeriod = marker.mDangerLevel;
        }
    }
    if (marker.mState == EYE_OPENING) {
        if (marker.mAlpha < 253)
            marker.mAlpha += 3;
        else
            marker.mState = EYE_ALARMED;
    } else if (marker.mState == EYE_CLOSING) {
        if (marker.mAlpha > 3)
            marker.mAlpha -= 3;
        else
            marker.mState = EYE_CLOSED;
    }
}

void CGame::StepArcadeWin()
{
    if (!mComplete)
        return;
    if (!mWinTimer.IsRunning()) {
        mBanner.Show(&mBannerArea, Text(*this, "level_up"), Text(*this, "congra"), true, 480);
        mWinTimer = { 500, 500 };
        if (mApp != nullptr)
            mApp->StopMusic(mApp->mStage + 1);
    }
    // The sound waits for the full-bar timer to run out, and the flag lets it play once.
    if (!mWinSoundPlayed && !mFullBarTimer.IsRunning()) {
        PlaySound(SOUND_WIN);
        mWinSoundPlayed = true;
    }
}

bool CGame::UpdateArcade()
{
    WobbleGrid();
    StepArcadeShots();
    const float speed = GridDescentSpeed();
    if (mGrid.empty()) {
        AddGridRows(false);
    } else {
        const int32_t top = static_cast<int32_t>(mGrid.size()) - 1;
        for (size_t c = 0; c < mGrid.back().size(); ++c) {
            // The first cell in state 1 speaks for the whole top row: new rows come once it has
            // reached y = 0, and the loop stops there either way.
            if (GridCellState(top, static_cast<int32_t>(c)) == 1) {
                if (mGrid.back()[c].mY >= 0.0f)
                    AddGridRows(false);
                break;
            }
        }
    }

    bool bottomRowHeld = false;
    if (!mLost && StepGridCells(speed, bottomRowHeld))
        return true;

    if (!mEyeMarkers.empty()) {
        EyeMarker& marker = mEyeMarkers[0];
        int32_t d = 0;
        // While the win is shown a marker that is not alarmed only fades.
        if (!(mWinTimer.IsRunning() && marker.mState != EYE_ALARMED)) {
            d = DangerDistance();
            if (d < kLoseDepth && !mLost) {
                LoseAtDangerLine();
                return true;
            }
            if (!mLost && !mGrid.empty() && d > 0) {
                if (d < kAlarmReach) {
                    // Under 112 px the marker opens, or closes if it is already alarmed and the
                    // win is on. Farther away, an alarmed one closes.
                    if (marker.mState != EYE_ALARMED)
                        marker.mState = EYE_OPENING;
                    else if (mWinTimer.IsRunning())
                        marker.mState = EYE_CLOSING;
                } else if (marker.mState == EYE_ALARMED || mWinTimer.IsRunning()) {
                    marker.mState = EYE_CLOSING;
                }
            }
        }
        StepDangerMarker(d);
    }

    // After a loss StepGridCells is skipped and bottomRowHeld stays false, so without the mLost
    // test a row would vanish every tick. The row is forgotten while its cells still exist;
    // erasing it moves the other rows down one index.
    if (!bottomRowHeld && !mLost && !mGrid.empty()) {
        ForgetGridRow(mGrid.front());
        mGrid.erase(mGrid.begin());
    }
    StepArcadeWin();
    return false;
}

} // namespace Kolvi
