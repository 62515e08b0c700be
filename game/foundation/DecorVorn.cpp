/*
 * Runs the small state machine behind one decorative vorn. Update advances the frame at a pace set
 * by the state, and NextState picks what follows when a rest, mood, yawn or sleep is over. A
 * single timer serves the states in turn: RestartTimer chooses a duration from the state being
 * left, and Start sets it going. Walks come in through StartWalkLeft and StartWalkRight, while a
 * finished takeoff sets mLeave and freezes the vorn.
 */
#include "game/foundation/DecorVorn.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/util/Random.h"
#include "game/foundation/GameImages.h"

namespace Kolvi {

namespace {

constexpr float kWalkStep = 0.7f;

// Derives the pace from the caller's tick, so no counter per state is needed; tick 0 counts as a
// hit for any period.
bool Every(int tick, int period)
{
    return tick % period == 0;
}

} // namespace

// mState is still DVORN_NONE here, which selects the first case of NextState.
DecorVorn::DecorVorn()
{
    NextState();
}

// Perched, resting, takeoff and the moves between share one strip, so frame 0 and frame 2 of it
// are the perched and resting poses.
Image* DecorVorn::StateImage(int kind, int state)
{
    if (kind < 0 || kind >= kPieceColours)
        return nullptr;
    const VornColourImages& colour = gGameImages.mColours[kind];
    switch (state) {
    case DVORN_SETTLING:
    case DVORN_GETTING_UP:
    case DVORN_PERCHED:
    case DVORN_RESTING:
    case DVORN_TAKEOFF_LEFT:
    case DVORN_TAKEOFF_RIGHT:
        return colour.mFlightLook;
    case DVORN_HAPPY:
        return colour.mHappy;
    case DVORN_SAD:
        return colour.mSad;
    case DVORN_YAWNING:
        return colour.mYawn;
    case DVORN_SLEEPING:
        return gGameImages.mIndexes[kind].mSleeping;
    case DVORN_WALK_LEFT:
    case DVORN_WALK_RIGHT:
        return colour.mWalk;
    case DVORN_CHEER_UP:
    case DVORN_CHEER_DOWN:
        return colour.mCheer;
    case DVORN_CHEER_MIDDLE:
        return colour.mCheerMiddle;
    default:
        return nullptr;
    }
}

// Counting a missing image as one row lets frame-driven states reach their end instead of hanging.
int DecorVorn::CelRows(int kind, int state)
{
    const Image* image = StateImage(kind, state);
    return image != nullptr ? image->GetCelRows() : 1;
}

// Reads the state being left, so it must run before mState changes. Leaving a rest gives 200 to
// 999 ticks, which then time the sleep; other accepted states give 20 to 89. The states listed
// first keep the old duration.
void DecorVorn::RestartTimer()
{
    if (mState > DVORN_CHEER_MIDDLE || mState == DVORN_SETTLING || mState == DVORN_GETTING_UP
        || mState == DVORN_PERCHED || mState == DVORN_YAWNING || mState == DVORN_CHEER_UP)
        return;
    if (mState == DVORN_RESTING)
        mTimer.mDuration = 200 + Rand() % 800;
    else
        mTimer.mDuration = 20 + Rand() % 70;
    mTimer.mRemaining = 0;
}

void DecorVorn::NextState()
{
    switch (mState) {
    case DVORN_NONE:
        RestartTimer();
        if (Rand() % 3 == 1) {
            mState = DVORN_PERCHED;
            mFrame = 0;
        } else {
            mState = DVORN_RESTING;
            mFrame = 2;
        }
        mTimer.Start();
        break;
    case DVORN_PERCHED: {
        // Happy and sad count their frames from here.
        mCount = 0;
        // Of the four values, one leads to happy, one to sad and two to getting up.
        const int r = Rand() % 4;
        if (r == 1) {
            mState = DVORN_HAPPY;
        } else if (r == 2) {
            mState = DVORN_SAD;
        } else {
            // Only the duration is set; Update starts the timer once the vorn is resting.
            mTimer.mDuration = 20 + Rand() % 70;
            mState = DVORN_GETTING_UP;
        }
        mFrame = 0;
        break;
    }
    case DVORN_RESTING: {
        const int r = Rand() % 4;
        if (r == 2) {
            RestartTimer();
            // The timer waits until the yawn ends, and then runs for the sleep.
            mState = DVORN_YAWNING;
            mFrame = 0;
        } else if (r == 1) {
            RestartTimer();
            mState = DVORN_SLEEPING;
            mFrame = 0;
            mTimer.Start();
        } else {
            mTimer.mDuration = 20 + Rand() % 70;
            mState = DVORN_SETTLING;
            mFrame = 2;
        }
        break;
    }
    case DVORN_HAPPY:
    case DVORN_SAD:
        RestartTimer();
        mState = DVORN_PERCHED;
        mFrame = 0;
        mTimer.Start();
        break;
    case DVORN_YAWNING:
        mState = DVORN_SLEEPING;
        mFrame = 0;
        mTimer.Start();
        break;
    case DVORN_SLEEPING:
        RestartTimer();
        mState = DVORN_RESTING;
        mFrame = 0;
        mTimer.Start();
        break;
    default:
        break;
    }
}

void DecorVorn::Update(int tick)
{
    // Returns before the countdown as well, so the timer also stops.
    if (mLeave != 0)
        return;
    switch (mState) {
    case DVORN_NONE:
        break;
    case DVORN_SETTLING:
        if (Every(tick, 4)) {
            // Starting from frame 2, two steps bring it to perched.
            --mFrame;
            if (mFrame <= 0) {
                mState = DVORN_PERCHED;
                mFrame = 0;
                mTimer.Start();
            }
        }
        break;
    case DVORN_GETTING_UP:
        if (Every(tick, 4)) {
            ++mFrame;
            if (mFrame >= CelRows()) {
                mState = DVORN_RESTING;
                mFrame = 2;
                mTimer.Start();
            }
        }
        break;
    case DVORN_HAPPY:
    case DVORN_SAD:
        // Picks a new frame every 30 ticks; the update after the fifth pick moves on.
        if (mCount < 5) {
            if (Every(tick, 30)) {
                mFrame = Rand() % (mState == DVORN_HAPPY ? 19 : 18);
                ++mCount;
            }
        } else {
            NextState();
        }
        break;
    case DVORN_YAWNING:
        if (Every(tick, 10)) {
            ++mFrame;
            if (mFrame >= CelRows())
                NextState();
        }
        break;
    case DVORN_SLEEPING:
        if (mTimer.IsRunning()) {
            if (Every(tick, 10)) {
                ++mFrame;
                if (mFrame >= CelRows())
                    mFrame = 0;
            }
        } else {
            NextState();
        }
        break;
    case DVORN_WALK_LEFT:
    case DVORN_WALK_RIGHT: {
        const bool left = mState == DVORN_WALK_LEFT;
        const float step = left ? -kWalkStep : kWalkStep;
        // The vorn moves on each tick but changes frame on every third. With 10 rows, a left walk
        // begun just after such a tick makes 29 steps of 0.7, about 20.3 pixels, and stops on the
        // tenth frame change.
        if (!Every(tick, 3)) {
            mX += step;
            break;
        }
        mFrame += left ? 1 : -1;
        const bool walking = left ? mFrame < CelRows() : mFrame > 0;
        if (walking) {
            mX += step;
        } else {
            RestartTimer();
            mState = DVORN_PERCHED;
            mFrame = 0;
            mTimer.Start();
        }
        break;
    }
    case DVORN_CHEER_UP:
        if (Every(tick, 5)) {
            ++mFrame;
            const int rows = CelRows();
            if (mFrame >= rows) {
                // Puts the frame back on the last row, where the way down begins.
                mFrame = rows - 1;
                mState = DVORN_CHEER_DOWN;
            }
        }
        break;
    case DVORN_CHEER_DOWN:
        if (Every(tick, 5)) {
            --mFrame;
            if (mFrame <= 0) {
                mFrame = 0;
                // The timer is only looked at in the lowest frame, so a cheer is never cut off
                // halfway.
                if (mTimer.IsRunning()) {
                    mState = DVORN_CHEER_UP;
                } else {
                    // Has to precede the state change: under DVORN_CHEER_UP the call would return
                    // without a new duration.
                    RestartTimer();
                    mTimer.Start();
                    mState = DVORN_CHEER_MIDDLE;
                }
            }
        }
        break;
    case DVORN_CHEER_MIDDLE:
        if (Every(tick, 8)) {
            ++mFrame;
            if (mFrame >= CelRows()) {
                mFrame = 0;
                if (!mTimer.IsRunning()) {
                    RestartTimer();
                    mTimer.Start();
                    mState = DVORN_CHEER_UP;
                }
            }
        }
        break;
    case DVORN_TAKEOFF_LEFT:
    case DVORN_TAKEOFF_RIGHT:
        if (Every(tick, 4)) {
            ++mFrame;
            if (mFrame >= CelRows()) {
                mLeave = mState == DVORN_TAKEOFF_LEFT ? 1 : 2;
                mFrame = 2;
            }
        }
        break;
    default: // perched or resting
        // A walk asked for during sleep or a yawn goes ahead of the timer, and the flag is cleared
        // first so that it starts once.
        if (mWalkLeftPending) {
            mWalkLeftPending = false;
            StartWalkLeft();
        } else if (mWalkRightPending) {
            mWalkRightPending = false;
            StartWalkRight();
        } else if (!mTimer.IsRunning()) {
            NextState();
        }
        break;
    }
    mTimer.CountDown();
}

void DecorVorn::Draw(Graphics* g, float dx) const
{
    if (mState < DVORN_SETTLING || mState > DVORN_TAKEOFF_RIGHT)
        return;
    Image* image = StateImage(mKind, mState);
    if (image != nullptr)
        g->DrawImageCelSubpixel(image, mX + dx, mY, 0, mFrame, false);
}

// With mX at 100, 101 to 117 is the left half and 118 to 136 the right. The top edge is outside,
// the bottom edge inside.
int DecorVorn::HitTest(int px, int py) const
{
    const float x = static_cast<float>(px);
    const float y = static_cast<float>(py);
    if (!(mY < y && y <= mY + kDecorVornSize))
        return 0;
    if (mX + kDecorVornSize / 2 <= x && x <= mX + kDecorVornSize)
        return 1;
    if (mX < x && x < mX + kDecorVornSize / 2)
        return 2;
    return 0;
}

// A vorn that yawns or sleeps must settle first, so the walk is left pending for Update to start
// when it is perched. Other states ignore the request.
void DecorVorn::StartWalkLeft()
{
    if (mState == DVORN_PERCHED || mState == DVORN_HAPPY || mState == DVORN_SAD) {
        mState = DVORN_WALK_LEFT;
        mFrame = 0;
    } else if (mState == DVORN_YAWNING || mState == DVORN_SLEEPING) {
        mTimer.mDuration = 55;
        mState = DVORN_SETTLING;
        mFrame = 2;
        mWalkLeftPending = true;
    }
}

void DecorVorn::StartWalkRight()
{
    if (mState == DVORN_PERCHED || mState == DVORN_HAPPY || mState == DVORN_SAD) {
        mState = DVORN_WALK_RIGHT;
        // The right walk plays the strip backwards, from its last row to 0.
        mFrame = CelRows(mKind, DVORN_WALK_RIGHT) - 1;
    } else if (mState == DVORN_YAWNING || mState == DVORN_SLEEPING) {
        mTimer.mDuration = 55;
        mState = DVORN_SETTLING;
        mFrame = 2;
        mWalkRightPending = true;
    }
}

} // namespace Kolvi
