/*
 * Fills rows with randomly spaced vorns, moves and draws them, shoos them away from the mouse and
 * bursts them on a click. On every sixth tick the hover test may pass a vorn to ShooLeft or
 * ShooRight, which make it or a neighbour walk, or make it leave. Update then hands a vorn whose
 * mLeave is set to gLeavingVorns and erases it from its row. Rows must stay sorted from left to
 * right, because shooing takes the vorns next to each other in the vector for neighbours on the
 * screen.
 */
#include "game/foundation/VornFlock.h"

#include "framework/util/Random.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/foundation/SoftwareCursor.h"

#include <cstdint>

namespace Kolvi {

namespace {

// Room to walk: the neighbour is at least this far along.
constexpr float kWalkRoom = 49;

// A frame from 0 to rows - 2; a strip of one row gives 0. The number is
// drawn either way.
int RandomCheerFrame(int rows)
{
    const int r = Rand();
    return rows - 1 > 0 ? r % (rows - 1) : 0;
}

bool TakingOff(const DecorVorn& vorn)
{
    return vorn.mState == DVORN_TAKEOFF_LEFT || vorn.mState == DVORN_TAKEOFF_RIGHT;
}

} // namespace

void VornFlock::PlaceRow(const LayoutRect& rect, std::vector<DecorVorn>& row, bool cheering)
{
    const DecorVorn model;
    int64_t x = rect.mX;
    int64_t gap = 0;
    // Worked out in 64 bits, so that large layout values can't overflow.
    const int64_t end = static_cast<int64_t>(rect.mX) + rect.mWidth - kDecorVornSize;
    for (;;) {
        // Drawn before the end of the row is tested, so the last pass uses up two random numbers
        // without placing a vorn. Moving it would change the sequence of draws.
        const int kind = Rand() % kDecorVornKinds;
        // Each vorn starts at least kDecorVornSize after the one before, which keeps the row
        // sorted. The earlier gap adds 0 to 48 and this draw 0 to 99.
        x = x + gap + kDecorVornSize + Rand() % 100;
        if (x >= end)
            break;
        DecorVorn& vorn = row.emplace_back(model);
        vorn.mKind = kind;
        vorn.mX = static_cast<float>(x);
        vorn.mY = static_cast<float>(static_cast<int64_t>(rect.mY) - 40);
        vorn.mRow = rect;
        if (cheering) {
            // About one vorn in three cheers with its arms of DVORN_CHEER_UP; a random starting
            // frame keeps the row from moving in step.
            if (Rand() % 3 == 2) {
                vorn.mState = DVORN_CHEER_UP;
                vorn.mFrame = RandomCheerFrame(DecorVorn::CelRows(kind, DVORN_CHEER_UP));
            } else {
                vorn.mState = DVORN_CHEER_MIDDLE;
                vorn.mFrame = RandomCheerFrame(DecorVorn::CelRows(kind, DVORN_CHEER_MIDDLE));
            }
        }
        gap = Rand() % 45;
        gap += Rand() % 5;
    }
}

void VornFlock::FillRow(const LayoutRect& rect, int row)
{
    if (row < 0)
        return;
    // Rows skipped by a higher number come into being empty.
    if (mRows.size() <= static_cast<size_t>(row))
        mRows.resize(static_cast<size_t>(row) + 1);
    // PlaceRow appends, so the row should be empty beforehand or its left-to-right order is lost.
    PlaceRow(rect, mRows[static_cast<size_t>(row)], false);
}

void VornFlock::FillMainMenuRows()
{
    static const LayoutRect kRows[6] = {
        { 233, 140, 139, 0 },
        { 560, 130, 139, 0 },
        { 233, 140, 297, 0 },
        { 560, 130, 297, 0 },
        { 233, 140, 454, 0 },
        { 560, 130, 454, 0 },
    };
    for (int i = 0; i < 6; ++i)
        FillRow(kRows[i], i);
}

void VornFlock::FillNextLevelRows(const LayoutRect& rect)
{
    mRows.emplace_back();
    PlaceRow(rect, mRows.front(), true);
}

void VornFlock::Update(int tick)
{
    // Uses the stored mouse position, so a mouse at rest goes on shooing. It runs before the rows
    // are walked, so a vorn it marks with mLeave can be handed over in the same tick.
    if (tick % 6 == 0)
        HoverTest(gMouseX, gMouseY);
    for (std::vector<DecorVorn>& row : mRows) {
        for (size_t i = 0; i < row.size(); ++i) {
            DecorVorn& vorn = row[i];
            if (vorn.mLeave == 0) {
                vorn.Update(tick);
                continue;
            }
            // Position, kind and direction are passed on before the erase, which ends the life of
            // the reference. Without a gLeavingVorns the vorn simply disappears.
            if (gLeavingVorns != nullptr) {
                const float point[2] = { vorn.mX, vorn.mY };
                gLeavingVorns->SpawnAt(point, vorn.mKind, vorn.mLeave);
            }
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
            // Two vorns leaving at once therefore need two ticks, and gLeavingVorns is not updated
            // in a tick that hands one over.
            return; // the rest of the flock waits for the next tick
        }
    }
    if (gLeavingVorns != nullptr)
        gLeavingVorns->Update(tick);
}

void VornFlock::Draw(Graphics* g, float dx)
{
    for (const std::vector<DecorVorn>& row : mRows) {
        for (const DecorVorn& vorn : row)
            vorn.Draw(g, dx);
    }
    // Drawn last, so vorns that have left pass in front of the rows.
    if (gLeavingVorns != nullptr)
        gLeavingVorns->Draw(g, dx);
}

void VornFlock::Click(int x, int y)
{
    for (std::vector<DecorVorn>& row : mRows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const DecorVorn& vorn = row[i];
            if (vorn.HitTest(x, y) == 0)
                continue;
            // The bursts read the vorn's position and kind, so they must come before the erase.
            // One click removes one vorn at most.
            BigBurstAtPiece(vorn.mX, vorn.mY, vorn.mKind);
            BurstAtPiece(vorn.mX, vorn.mY, vorn.mKind);
            BurstAtPiece(vorn.mX, vorn.mY, vorn.mKind);
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
            // Holds addresses because the table is built only once: the ids are read at the click,
            // whenever the handles were taken.
            static const int32_t* const kPops[3] = { &SOUND_SL0_0, &SOUND_SL0_1, &SOUND_SL0_2 };
            // Drawn even without mApp, so the random sequence doesn't depend on whether a sound
            // can be played.
            const int pop = Rand() % 3;
            if (mApp != nullptr && pop >= 0)
                mApp->PlaySoundEffect(*kPops[pop]);
            return;
        }
    }
}

void VornFlock::HoverTest(int x, int y)
{
    for (size_t r = 0; r < mRows.size(); ++r) {
        for (size_t i = 0; i < mRows[r].size(); ++i) {
            const DecorVorn& vorn = mRows[r][i];
            // Ends the whole test, later rows included, so a cheering row is not disturbed.
            if (vorn.mState == DVORN_CHEER_UP || vorn.mState == DVORN_CHEER_MIDDLE)
                return;
            if (vorn.mLeave != 0)
                continue;
            const int hit = vorn.HitTest(x, y);
            // HitTest's 1 sends the vorn left and 2 sends it right. Neither call adds or erases
            // vorns, so the indexes stay good.
            if (hit == 1)
                ShooLeft(static_cast<int>(i), static_cast<int>(r));
            else if (hit == 2)
                ShooRight(static_cast<int>(i), static_cast<int>(r));
        }
    }
}

// Direction is 1 for left and 2 for right. A yawning or sleeping vorn gets no take-off state; its
// mLeave is set at once and Update hands it over.
void VornFlock::Leave(DecorVorn& vorn, int direction)
{
    if (vorn.mState == DVORN_YAWNING || vorn.mState == DVORN_SLEEPING) {
        vorn.mLeave = static_cast<uint8_t>(direction);
    } else {
        vorn.mState = direction == 1 ? DVORN_TAKEOFF_LEFT : DVORN_TAKEOFF_RIGHT;
        vorn.mFrame = 0;
    }
}

// Looks at the vorn and then at its left neighbour for one with room to walk. With vorns at 100,
// 130 and 160, shooing the last finds 160 < 130 + 49 and 130 < 100 + 49, so both are blocked and
// ShooRight is tried instead.
void VornFlock::ShooLeft(int index, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= mRows.size())
        return;
    std::vector<DecorVorn>& vorns = mRows[static_cast<size_t>(row)];
    if (index < 0 || static_cast<size_t>(index) >= vorns.size())
        return;
    int blocked = 0;
    for (int step = 0; step < 3; ++step) {
        const int at = index - blocked;
        DecorVorn& vorn = vorns[static_cast<size_t>(at)];
        // Neither at nor blocked changes here, so the remaining steps meet the same vorn and the
        // call ends without moving one.
        if (TakingOff(vorn))
            continue; // looked at again by the next step
        // Testing for the first vorn comes before the look at its neighbour, which keeps at - 1
        // from going below 0.
        if (at == 0 || vorn.mX >= vorns[static_cast<size_t>(at - 1)].mX + kWalkRoom) {
            if (static_cast<int64_t>(vorn.mX) >= vorn.mRow.mX) {
                vorn.StartWalkLeft();
                // The marks belong to the vorn that was shooed, even when its neighbour is the one
                // that walks.
                vorns[static_cast<size_t>(index)].mTriedLeft = false;
                vorns[static_cast<size_t>(index)].mTriedRight = false;
            } else {
                Leave(vorn, 1);
            }
            return;
        }
        if (++blocked == 2) {
            DecorVorn& first = vorns[static_cast<size_t>(index)];
            // Set before ShooRight is called: if that side is blocked too, ShooRight sees the mark
            // and makes the vorn leave instead of calling back without end.
            first.mTriedLeft = true;
            if (!first.mTriedRight)
                ShooRight(index, row);
            else
                Leave(first, 1);
            return;
        }
    }
}

// The mirror of ShooLeft, looking at the vorn and then at its right neighbour.
void VornFlock::ShooRight(int index, int row)
{
    if (row < 0 || static_cast<size_t>(row) >= mRows.size())
        return;
    std::vector<DecorVorn>& vorns = mRows[static_cast<size_t>(row)];
    if (index < 0 || static_cast<size_t>(index) >= vorns.size())
        return;
    const int last = static_cast<int>(vorns.size()) - 1;
    int blocked = 0;
    for (int step = 0; step < 3; ++step) {
        const int at = index + blocked;
        DecorVorn& vorn = vorns[static_cast<size_t>(at)];
        if (TakingOff(vorn))
            continue;
        if (at == last || vorns[static_cast<size_t>(at + 1)].mX >= vorn.mX + kWalkRoom) {
            // A row from 100 with a width of 200 gives 270: a vorn at 270 still walks, one at 271
            // leaves to the right.
            const int64_t rowEnd = static_cast<int64_t>(vorn.mRow.mX) + vorn.mRow.mWidth - 30;
            if (rowEnd >= static_cast<int64_t>(vorn.mX)) {
                vorn.StartWalkRight();
                vorns[static_cast<size_t>(index)].mTriedLeft = false;
                vorns[static_cast<size_t>(index)].mTriedRight = false;
            } else {
                Leave(vorn, 2);
            }
            return;
        }
        if (++blocked == 2) {
            DecorVorn& first = vorns[static_cast<size_t>(index)];
            first.mTriedRight = true;
            if (!first.mTriedLeft)
                ShooLeft(index, row);
            else
                Leave(first, 2);
            return;
        }
    }
}

} // namespace Kolvi
