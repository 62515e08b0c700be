/*
 * Resolves a shot that hits a piece of the grid. AttachShotToGrid finds the landing cell, stores
 * the shot there if its kind stays in the grid, and fills mGridHits by flood, blast or the single
 * piece hit. A plain shot with too small a group just sticks and shakes its surroundings;
 * otherwise the hits burst, loose pieces drop and the colour lists are refreshed. The result is
 * true when the shot is spent, while a rocket gets false for its earlier hits.
 */
#include "framework/util/Random.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/GridCells.h"
#include "game/play/PlayGlobals.h"

namespace Kolvi {

namespace {

    constexpr int32_t kShakeReach = 8; // rows and columns around the shot

    // Squared distance bands of the shake around a shot that stuck: blinks
    // and the delay before them.
    struct ShakeBand {
        float mBelow;
        int32_t mBlinks;
        int32_t mDelay;
    };
    // Ordered from near to far, because the first band that fits is taken. A piece 32 away (1024)
    // blinks 7 times at once, one 64 away (4096) blinks 5 times after a delay of 4, and one 160
    // away (25600) is not touched.
    constexpr ShakeBand kShakeBands[] = {
        { 1568.0f, 7, 0 },
        { 4704.0f, 5, 4 },
        { 9408.0f, 3, 8 },
        { 18816.0f, 2, 12 },
    };

    int32_t OneOf(int32_t a, int32_t b, int32_t c)
    {
        const int32_t pick = Rand() % 3;
        return pick == 0 ? a : pick == 1 ? b : c;
    }

    bool IsRocket(const Piece& shot) { return shot.mKind == KIND_ROCKET || shot.mKind == KIND_ROCKET_BOMB; }

} // namespace

void CGame::ShakeAround(int32_t row, int32_t column, const Piece& shot)
{
    for (int32_t r = row - kShakeReach; r <= row + kShakeReach; ++r) {
        for (int32_t c = column - kShakeReach; c <= column + kShakeReach; ++c) {
            // Also skips indices outside the grid, so the square around the shot needs no
            // clipping.
            if (GridCellState(r, c) != 1)
                continue;
            Piece& cell = mGrid[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const float d = SquaredDistance(cell, shot);
            for (const ShakeBand& band : kShakeBands) {
                if (d < band.mBelow) {
                    cell.mMood = 1;
                    cell.mFrame = band.mBlinks;
                    cell.mIdleTicks = band.mDelay;
                    break;
                }
            }
        }
    }
}

void CGame::RecolorAround(int32_t row, int32_t column, int32_t type, uint32_t colour)
{
    for (const GridCell& n : AroundOrder(row, column, type)) {
        if (GridCellState(n.mRow, n.mColumn) != 1)
            continue;
        // The hits pile up over the neighbours, so earlier groups are given the same colour again,
        // which changes nothing. Their marks must be cleared after each flood, or the next one
        // would not enter them.
        FloodCountSameColor(n.mRow, n.mColumn, n.mType);
        for (Piece* hit : mGridHits) {
            if (hit != nullptr) {
                hit->mColor = colour;
                hit->mHasFront = false;
            }
        }
    }
}

void CGame::BurstGridHits()
{
    for (Piece* hit : mGridHits) {
        if (hit == nullptr)
            continue;
        // The coin is collected and made plain first, so ActivateBonus does not get it as a coin.
        if (hit->mKind == KIND_GRID_COIN) {
            CollectCoin(TruncToInt(hit->mX), TruncToInt(hit->mY));
            hit->mKind = KIND_PLAIN;
        }
        ActivateBonus(*hit);
        BigBurstAtPiece(hit->mX, hit->mY, static_cast<int>(hit->mColor));
        BurstAtPiece(hit->mX, hit->mY, static_cast<int>(hit->mColor));
        hit->mState = PIECE_GONE;
    }
}

bool CGame::AttachShotToGrid(int32_t row, int32_t column, Piece& shot)
{
    if (row < 0 || static_cast<size_t>(row) >= mGrid.size() || column < 0
        || static_cast<size_t>(column) >= mGrid[static_cast<size_t>(row)].size())
        return false;
    Piece* h = &mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];

    if (h->mKind == KIND_GRID_COIN) {
        CollectCoin(TruncToInt(h->mX), TruncToInt(h->mY));
        h->mKind = KIND_PLAIN;
        h->mState = PIECE_GONE;
        // Taking the coin can cut pieces off from the top, so they are dropped now. A plain shot
        // ends here, while other kinds go on to the empty cell.
        if (shot.mKind == KIND_PLAIN) {
            ReconnectAndDrop();
            return true;
        }
    }

    const int32_t side = AttachSide(row, column, shot);
    if (side == 0)
        return false;
    // The colour is taken before the shot is copied into the grid, so the flood from its cell
    // matches the piece it hit.
    if (shot.mKind == KIND_RAINBOW)
        shot.mColor = h->mColor;

    // Where the shot lands: beside the hit piece or below it.
    const int32_t t = h->mTrack;
    int32_t r2 = row;
    int32_t c2 = column;
    int32_t t2 = t;
    if (!IsRocket(shot)) {
        bool lowerRight = side == 3;
        bool lowerLeft = side == 2;
        // Changing to the row below moves the column only in these two cases. From plain column 4
        // the lower left is shifted column 3: 3 * 32 + 16 = 112, which is 16 left of 128.
        if (t == kShiftedRow && side == 3) {
            t2 = kPlainRow;
            c2 = column == mGridLastColumn ? column : column + 1;
        } else if (t == kPlainRow && side == 2) {
            t2 = kShiftedRow;
            c2 = column == 0 ? 0 : column - 1;
        } else if (side == 2 || side == 3) {
            t2 = OtherRowType(t);
        }
        if (lowerRight || lowerLeft) {
            shot.mX = h->mX + (lowerRight ? 16.0f : -16.0f);
            shot.mY = h->mY + 32.0f;
            r2 = row - 1;
        } else {
            shot.mX = h->mX + (side == 1 ? -32.0f : 32.0f);
            shot.mY = h->mY;
            c2 = side == 1 ? column - 1 : column + 1;
        }
        // Position and row type must be final here, because the grid receives a copy of the shot.
        shot.mTrack = t2;
        if (shot.mKind != KIND_COLOR_BOMB) {
            if (r2 < 0) {
                GridRow fresh(static_cast<size_t>(mGridLastColumn + 1));
                if (c2 >= 0 && static_cast<size_t>(c2) < fresh.size())
                    fresh[static_cast<size_t>(c2)] = shot;
                // A shot below row 0 needs a new lowest row. The insert raises the existing row
                // indices by one, so the landing row becomes 0 and h is looked up again at row +
                // 1.
                mGrid.insert(mGrid.begin(), std::move(fresh));
                r2 = 0;
                h = &mGrid[static_cast<size_t>(row) + 1][static_cast<size_t>(column)];
            } else if (c2 >= 0 && static_cast<size_t>(c2) < mGrid[static_cast<size_t>(r2)].size()) {
                mGrid[static_cast<size_t>(r2)][static_cast<size_t>(c2)] = shot;
            }
        }
    }

    // Reset after the grid has its final shape, so the hits collected next belong to this shot
    // alone.
    mGridHits.assign(kGridHitEntries, nullptr);
    gGridHitCount = 0;
    int32_t n = 0;
    if (shot.mKind == KIND_BOMB) {
        n = BombBlast(shot);
    } else if (IsRocket(shot)) {
        // A rocket uses mColor to count its hits, so going from 0 to 1 marks the first one.
        if (++shot.mColor == 1)
            PlaySound(SOUND_FENIX);
        AddGridHit(h);
        n = 1;
    } else if (shot.mKind == KIND_COLOR_BOMB) {
        PlaySound(SOUND_RECOLOR_FENIX_TR);
        // The shot was not put into the grid; its landing cell only serves as the centre whose
        // neighbours are recoloured.
        RecolorAround(r2, c2, t2, h->mColor);
        return true;
    } else {
        n = FloodCountSameColor(r2, c2, t2);
    }

    const bool plain = shot.mKind == KIND_PLAIN;
    // The count includes the shot, so a plain one needs two matching pieces to burst a group.
    // Other kinds burst whatever they hit.
    if (n <= 2 && plain) {
        PlaySound(OneOf(SOUND_INTER_0, SOUND_INTER_1, SOUND_INTER_2));
        mCombo = 0;
        for (Piece* hit : mGridHits) {
            // The pieces stay in the grid, and marks left on them would hide them from the next
            // flood.
            if (hit != nullptr)
                hit->mHasFront = false;
        }
        BurstAtPiece(shot.mX, shot.mY, static_cast<int>(shot.mColor));
        ShakeAround(r2, c2, shot);
        return true;
    }

    PlaySound(OneOf(SOUND_SL0_0, SOUND_SL0_1, SOUND_SL0_2));
    // The combo counts only for plain shots and is raised afterwards: groups of 3 in a row bring
    // 300, then 400. A bonus shot hitting 4 pieces brings 400 at any combo.
    const int32_t points = plain ? (mCombo + n) * 100 : n * 100;
    mPopups.SpawnAtPiece(points, plain ? mCombo : 0, POPUP_COMBO, &shot);
    AddScore(points);
    ++mCombo;
    if (mCombo > gStatBestCombo)
        gStatBestCombo = mCombo;
    // The burst sets the hits to gone before connections are tested, so they no longer hold others
    // up. The colour lists come last, when the dropped pieces have left the grid too.
    BurstGridHits();
    ReconnectAndDrop();
    RefreshColorLists();

    if (shot.mKind == KIND_ROCKET_BOMB) {
        // At a count of 7 it turns into a bomb but is still not spent, so its next hit goes
        // through BombBlast.
        if (shot.mColor == 7)
            shot.mKind = KIND_BOMB;
        return false;
    }
    // The first four hits, counted from 0, let the rocket go on; the fifth ends it.
    if (shot.mKind == KIND_ROCKET)
        return shot.mColor >= 5;
    return true;
}

} // namespace Kolvi
