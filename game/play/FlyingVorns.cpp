/*
 * Keeps sets of flyers moving as a small state machine. Spawn, SpawnAt and AddReleased put flyers
 * in with a starting state, Update steps them by tick through tumbling, flying, taking off and
 * leaving, and Hit frees the ones near a point. mSlotCount decides how a set holds them: at 0
 * Spawn appends and Update erases those that leave, above 0 Spawn fills free slots and Update only
 * frees them. Write and Read carry a whole set through a block made of a 16-byte header and
 * 40-byte records.
 */
#include "game/play/FlyingVorns.h"

#include "framework/util/Random.h"
#include "game/foundation/ByteStream.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <cstring>
#include <string>

namespace Kolvi {

ProgramFlyers::ProgramFlyers(GameContext* sounds)
{
    for (FlyingVorns* set : { &mMenu, &mLeaving, &mGame })
        set->mSounds = sounds;
    gMenuFlyers = &mMenu;
    gLeavingVorns = &mLeaving;
    gGameFlyers = &mGame;
}

ProgramFlyers::~ProgramFlyers()
{
    // Each global is cleared only while it still points at this object's set, so a pointer that
    // has since moved to another set survives.
    if (gMenuFlyers == &mMenu)
        gMenuFlyers = nullptr;
    if (gLeavingVorns == &mLeaving)
        gLeavingVorns = nullptr;
    if (gGameFlyers == &mGame)
        gGameFlyers = nullptr;
}

namespace {

    constexpr float kLeaveRight = 820.0f;
    constexpr float kLeaveLeft = -20.0f;
    constexpr int32_t kTumblePeriod = 14;
    constexpr int32_t kTakeOffPeriod = 30;
    constexpr int32_t kHitPoints = 300;
    // A saved slot count beyond this is not a set of this program's.
    constexpr int32_t kMostSlots = 1024;

    // The row count is taken from colour 0's image and serves as the frame limit for flyers of all
    // colours.
    int CelRows(Image* VornColourImages::*image) { return CelRowCount(gGameImages.mColours[0].*image); }

    // A period a bad block made 0 or less steps every tick.
    bool Every(int32_t tick, int32_t period) { return tick % (period > 0 ? period : 1) == 0; }

    // Frames run from 0 to rows - 1 and wrap. With a period of 4 the frame moves on at ticks 0, 4,
    // 8 and so on.
    void StepFlightFrame(Flyer& f, int32_t tick)
    {
        if (Every(tick, f.mFramePeriod) && ++f.mFrame >= CelRows(&VornColourImages::mFlySmall))
            f.mFrame = 0;
    }

    // The edge counts only in the direction of flight, so a flyer that starts beyond an edge and
    // heads inwards is kept.
    bool HasLeft(const Flyer& f) { return (f.mVelX > 0 && f.mX > kLeaveRight) || (f.mVelX < 0 && f.mX < kLeaveLeft); }

    void Move(Flyer& f)
    {
        f.mX += f.mVelX;
        f.mY += f.mVelY;
    }

} // namespace

void FlyingVorns::Launch(int8_t speed, int32_t x, int32_t y, int32_t colour)
{
    // The spawn point and colour stay in the set, so later calls to Spawn reuse them; they must be
    // set before Spawn copies them.
    mSpawnX = static_cast<float>(x);
    mSpawnY = static_cast<float>(y);
    mSpawnColour = colour;
    Spawn(speed);
}

void FlyingVorns::Spawn(int8_t speed)
{
    Flyer f;
    // The lift for slow draws keeps a flyer from hanging still: a draw of 0 gives 0.1, a draw of
    // 11 gives 0.1 + 0.1 = 0.2.
    f.mVelX = static_cast<float>(Rand() % 100) / 110.0f;
    if (f.mVelX < 0.2f)
        f.mVelX += 0.1f;
    f.mState = FLYER_FLYING;
    f.mColour = mSpawnColour;
    f.mX = mSpawnX;
    f.mY = mSpawnY;
    // Compared before the sign is applied below, so flyers heading left get the quicker flapping
    // too.
    f.mFramePeriod = f.mVelX > 0.6f ? 3 : 4;
    f.mSizeClass = static_cast<uint8_t>(speed);
    // The sign of speed is the direction and its size is the size class: -2 gives a class 2 flyer
    // heading left. The pace itself comes from the random draw.
    if (speed < 0) {
        f.mVelX = -f.mVelX;
        f.mSizeClass = static_cast<uint8_t>(-speed);
    }
    if (mSlotCount <= 0) {
        mFlyers.push_back(f);
        return;
    }
    if (mFlyers.size() < static_cast<size_t>(mSlotCount)) {
        // Flyers already present are dropped.
        mFlyers.assign(static_cast<size_t>(mSlotCount), Flyer {});
        mFlyers[0] = f;
        return;
    }
    // The first free slot is overwritten whole. When none is free, the new flyer is dropped
    // without notice.
    for (Flyer& slot : mFlyers) {
        if (slot.mState == FLYER_FREE) {
            slot = f;
            return;
        }
    }
}

void FlyingVorns::SpawnAt(const float point[2], int32_t colour, uint8_t direction)
{
    Flyer f;
    f.mX = point[0] + 20.0f;
    f.mY = point[1] + 3.0f;
    // While taking off only mVelY is applied; mVelX just remembers the direction until Update
    // switches the flyer to leaving.
    f.mVelX = direction == 1 ? -0.3f : 0.3f;
    f.mVelY = -0.1f;
    f.mState = FLYER_TAKING_OFF;
    f.mFramePeriod = 4;
    f.mColour = colour;
    f.mSizeClass = 3;
    mFlyers.push_back(f);
}

// Position and colour are copied, so the set keeps no pointer to the pieces. The first count
// entries must be non-null.
void FlyingVorns::AddReleased(Piece* const* pieces, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const Piece& piece = *pieces[i];
        Flyer f;
        f.mX = piece.mX;
        f.mY = piece.mY;
        f.mState = FLYER_RELEASED;
        f.mColour = static_cast<int32_t>(piece.mColor);
        f.mSizeClass = 3;
        f.mFramePeriod = 4;
        // Pieces right of x 400 are thrown right, the others left, all upwards or level. At x 500,
        // draws of 7 and 6 give 1.4 across and -2 down the screen.
        const float speed = static_cast<float>(Rand() % 10) / 5.0f;
        f.mVelX = piece.mX > 400.0f ? speed : -speed;
        f.mVelY = -static_cast<float>(Rand() % 10) / 3.0f;
        mFlyers.push_back(f);
    }
}

void FlyingVorns::Update(int32_t tick)
{
    for (size_t i = 0; i < mFlyers.size(); ++i) {
        Flyer& f = mFlyers[i];
        switch (f.mState) {
        case FLYER_FLYING:
        case FLYER_LEAVING:
            StepFlightFrame(f, tick);
            // Speed drops by 0.4 a tick until it is at or below mClimb, so it can overshoot
            // slightly: from 0.5 with a climb of -1 it goes 0.1, -0.3, -0.7, -1.1 and stays there.
            if (f.mState == FLYER_FLYING && f.mVelY > f.mClimb)
                f.mVelY -= 0.4f;
            if (HasLeft(f)) {
                if (mSlotCount <= 0) {
                    // The flyers behind it move again from the next tick.
                    mFlyers.erase(mFlyers.begin() + static_cast<std::ptrdiff_t>(i));
                    return;
                }
                f.mState = FLYER_FREE;
            }
            Move(f);
            break;
        case FLYER_RELEASED:
            // The tumble ends after its last row. The flyer then takes random flight and climb
            // speeds, each between 0.51 and 1.5 in size, and rests for this one tick.
            if (Every(tick, kTumblePeriod) && ++f.mFrame >= CelRows(&VornColourImages::mTumble)) {
                // The direction has to be read before mVelX is replaced by a positive draw.
                const bool left = f.mVelX < 0;
                f.mVelX = 1.5f - static_cast<float>(Rand() % 100) / 100.0f;
                if (left)
                    f.mVelX = -f.mVelX;
                f.mClimb = -(1.5f - static_cast<float>(Rand() % 100) / 100.0f);
                f.mState = FLYER_FLYING;
                f.mFrame = 0;
                break;
            }
            f.mVelY += 0.2f;
            Move(f);
            break;
        case FLYER_TAKING_OFF:
            // Frame 2 ends the take-off. The wrap also lands on 2, so an image with fewer than
            // three rows still reaches the leaving state.
            if (Every(tick, kTakeOffPeriod) && ++f.mFrame >= CelRows(&VornColourImages::mTumble))
                f.mFrame = 2;
            if (f.mFrame == 2) {
                f.mVelX = f.mVelX < 0 ? -0.3f : 0.3f;
                f.mState = FLYER_LEAVING;
                f.mFrame = 0;
                f.mClimb = 0;
                f.mVelY = 0;
                break;
            }
            f.mY += f.mVelY;
            break;
        default:
            break;
        }
    }
}

// Each call speeds normal-sized flyers up by 0.005 in their own direction; small ones keep their
// pace.
void FlyingVorns::Drift()
{
    for (Flyer& f : mFlyers) {
        if (f.mSizeClass == 2 || f.mSizeClass == 3)
            f.mVelX += f.mVelX < 0 ? -0.005f : 0.005f;
    }
}

void FlyingVorns::PlaySound(int32_t id)
{
    if (mSounds != nullptr)
        mSounds->PlaySoundEffect(id);
}

// One point can hit several flyers, and each gets its own bursts, sound and, in play, 300 points.
// Returns whether at least one was hit.
bool FlyingVorns::Hit(const float point[2], bool inGame)
{
    bool any = false;
    for (Flyer& f : mFlyers) {
        if (f.mState == FLYER_FREE)
            continue;
        const bool big = f.mSizeClass == 2 || f.mSizeClass == 3;
        // Compared with a squared distance: 520 reaches about 22.8 px and 260 about 16.1 px. A
        // reach of 0 can never be met.
        const float reach = big ? 520.0f : f.mSizeClass == 1 ? 260.0f : 0.0f;
        if (!(SquaredDistance(point[0], point[1], f.mX, f.mY) < reach))
            continue;
        any = true;
        f.mState = FLYER_FREE;
        if (big)
            BigBurstAtPiece(f.mX, f.mY, f.mColour);
        BurstAtPiece(f.mX, f.mY, f.mColour);
        BurstAtPiece(f.mX, f.mY, f.mColour);
        const int32_t pick = Rand() % 3;
        PlaySound(pick == 0 ? SOUND_SL0_0 : pick == 1 ? SOUND_SL0_1 : SOUND_SL0_2);
        // The sets outlive every game screen: a hit in play pays the running one.
        CGame* game = inGame ? gCurrentGame : nullptr;
        if (game != nullptr) {
            game->mPopups.SpawnAt(
                kHitPoints, 0, POPUP_BONUS, TruncToInt(point[0]), TruncToInt(point[1]), f.mColour);
            game->AddScore(kHitPoints);
        }
    }
    return any;
}

// Nine 4-byte fields, one byte and three of padding make the 40 bytes. ReadFlyerRecord must take
// the fields in this same order.
void WriteFlyerRecord(ByteWriter& w, const Flyer& f)
{
    w.F32(f.mX);
    w.F32(f.mY);
    w.F32(f.mVelX);
    w.F32(f.mVelY);
    w.F32(f.mClimb);
    w.I32(f.mState);
    w.I32(f.mFrame);
    w.I32(f.mFramePeriod);
    w.I32(f.mColour);
    w.U8(f.mSizeClass);
    w.Zeros(3);
}

void ReadFlyerRecord(ByteReader& r, Flyer& f)
{
    r.F32(f.mX);
    r.F32(f.mY);
    r.F32(f.mVelX);
    r.F32(f.mVelY);
    r.F32(f.mClimb);
    r.I32(f.mState);
    r.I32(f.mFrame);
    r.I32(f.mFramePeriod);
    r.I32(f.mColour);
    r.U8(f.mSizeClass);
    r.Skip(3);
}

int32_t FlyingVorns::SavedSize()
{
    // An empty set takes 0 bytes, without even a header; three flyers take 16 + 3 * 40 = 136.
    mSavedSize = mFlyers.empty() ? 0 : kFlyerBlockHeader + kFlyerRecordSize * static_cast<int32_t>(mFlyers.size());
    return mSavedSize;
}

// The caller provides at least SavedSize() bytes at out. For an empty set out is left untouched.
void FlyingVorns::Write(uint8_t* out)
{
    std::string block;
    ByteWriter w(block);
    SavedSize();
    w.F32(mSpawnX);
    w.F32(mSpawnY);
    w.I32(mSpawnColour);
    w.I32(mSlotCount);
    for (const Flyer& f : mFlyers)
        WriteFlyerRecord(w, f);
    if (mSavedSize > 0)
        std::memcpy(out, block.data(), block.size());
}

void FlyingVorns::Read(const uint8_t* in, uint32_t size)
{
    if (in == nullptr || size < static_cast<uint32_t>(kFlyerBlockHeader))
        return;
    ByteReader r(in, size);
    r.F32(mSpawnX);
    r.F32(mSpawnY);
    r.I32(mSpawnColour);
    r.I32(mSlotCount);
    // A count out of range turns the set back to appending and removing.
    if (mSlotCount < 0 || mSlotCount > kMostSlots)
        mSlotCount = 0;
    // The record count comes from the block's size, not from mSlotCount: 100 bytes give (100 - 16)
    // / 40 = 2 records, and the last 4 bytes are ignored.
    const size_t count = (size - static_cast<uint32_t>(kFlyerBlockHeader)) / static_cast<uint32_t>(kFlyerRecordSize);
    mFlyers.assign(count, Flyer {});
    for (Flyer& f : mFlyers)
        ReadFlyerRecord(r, f);
}

} // namespace Kolvi
