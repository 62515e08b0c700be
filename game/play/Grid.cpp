/*
 * Keeps the arcade grid, in which odd rows are shifted by half a cell so that a piece has up to
 * six neighbours. Row 0 is the lowest and new rows are appended at the top. A flood collects
 * pieces of one colour in mGridHits; after pieces are removed, ReconnectAndDrop marks what still
 * hangs from the top row and releases the rest. Both lists, mGridHits and mGridMarks, point into
 * the grid's cells, so they must be cleared of a row before its storage goes away.
 */
#include "framework/util/Random.h"
#include "game/foundation/ParticlePresets.h"
#include "game/play/ColourSupply.h"
#include "game/play/Game.h"
#include "game/play/GameFlyerSet.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/GridCells.h"
#include "game/play/PlayGlobals.h"

#include <functional>

namespace Kolvi {

namespace {

    constexpr float kCellPitch = 32.0f;
    constexpr int32_t kFillTop = 255;
    constexpr int32_t kDropPoints = 200;

    bool InRange(const HexGrid& grid, int32_t row, int32_t column)
    {
        return row >= 0 && static_cast<size_t>(row) < grid.size() && column >= 0
            && static_cast<size_t>(column) < grid[static_cast<size_t>(row)].size();
    }

} // namespace

uint8_t CGame::GridCellState(int32_t row, int32_t column) const
{
    // The result is 0 for a place outside the grid, 1 for a placed piece and 2 for a free cell.
    // Callers can therefore pass neighbours with negative or too large indices without testing
    // them first.
    if (column > mGridLastColumn || !InRange(mGrid, row, column))
        return 0;
    return mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)].mState == PIECE_PLACED ? 1 : 2;
}

void CGame::AddGridHit(Piece* piece)
{
    // Slots that exist are reused before the list grows. gGridHitCount must be set to 0 together
    // with clearing the list, or old entries would be mixed with new ones.
    const size_t at = static_cast<size_t>(gGridHitCount);
    if (at < mGridHits.size())
        mGridHits[at] = piece;
    else
        mGridHits.push_back(piece);
    ++gGridHitCount;
}

int32_t CGame::FloodCountSameColor(int32_t row, int32_t column, int32_t type)
{
    // The top row never takes part in a match, so a group that reaches it is counted without its
    // pieces there.
    if (!InRange(mGrid, row, column) || static_cast<size_t>(row) + 1 == mGrid.size())
        return 0;
    Piece& piece = mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (piece.mKind == KIND_GRID_COIN)
        return 0;
    AddGridHit(&piece);
    // The mark stops the recursion from counting a piece twice. It stays set on return, so the
    // caller must clear it on pieces that remain, or later floods would pass them by.
    piece.mHasFront = true;
    int32_t count = 1;
    std::array<GridCell, 6> next;
    if (!VisitOrder(row, column, type, next))
        return count;
    for (const GridCell& n : next) {
        if (GridCellState(n.mRow, n.mColumn) != 1)
            continue;
        const Piece& other = mGrid[static_cast<size_t>(n.mRow)][static_cast<size_t>(n.mColumn)];
        // The colour is compared before going on, so for a shot touching two pieces of its colour
        // in a row the count is 3, the shot included.
        if (!other.mHasFront && other.mColor == piece.mColor)
            count += FloodCountSameColor(n.mRow, n.mColumn, n.mType);
    }
    return count;
}

void CGame::MarkConnectedToTop(int32_t row, int32_t column, int32_t type)
{
    if (!InRange(mGrid, row, column))
        return;
    Piece& piece = mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // An earlier visit ends the walk here; without this two neighbours would call each other
    // forever. Colour plays no part, as any placed piece can hold another.
    if (piece.mHasBack)
        return;
    piece.mHasBack = true;
    std::array<GridCell, 6> next;
    if (!VisitOrder(row, column, type, next))
        return;
    for (const GridCell& n : next) {
        if (GridCellState(n.mRow, n.mColumn) == 1)
            MarkConnectedToTop(n.mRow, n.mColumn, n.mType);
    }
}

int32_t CGame::AttachSide(int32_t row, int32_t column, const Piece& shot) const
{
    if (!InRange(mGrid, row, column))
        return 0;
    const Piece& h = mGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];
    const int32_t t = h.mTrack;
    // A place outside the grid is not free, because GridCellState gives 0 for it.
    const auto free = [this](int32_t r, int32_t c) { return GridCellState(r, c) == 2; };
    // The sides are 1 left, 2 lower left, 3 lower right and 4 right. Only a shot whose top is less
    // than 11.313 below the hit piece's top can land beside it.
    const bool upper = h.mY + 11.313 > shot.mY;
    if (h.mX <= shot.mX) {
        // At the edge the choice falls on the lower neighbour that exists. In the last column a
        // plain row has its lower right one in the same column, while for a shifted row that would
        // be one column too far, so it takes the lower left.
        if (column == mGridLastColumn)
            return t == kPlainRow ? 3 : 2;
        if (!upper)
            return 3;
        if (free(row, column + 1))
            return 4;
        // The place beside is taken, so the shot goes below. The lower right cell has the same
        // column under a plain row and the next column under a shifted one.
        if ((free(row - 1, column) && t == kPlainRow) || (free(row - 1, column + 1) && t == kShiftedRow))
            return 3;
        return 2;
    }
    if (h.mX > shot.mX) {
        if (column == 0)
            return t == kPlainRow ? 3 : 2;
        if (!upper)
            return 2;
        if (free(row, column - 1))
            return 1;
        if ((free(row - 1, column - 1) && t == kPlainRow) || (free(row - 1, column) && t == kShiftedRow))
            return 2;
        return 3;
    }
    return 0;
}

void CGame::ReconnectAndDrop()
{
    if (!mGrid.empty()) {
        // The marks must be complete before DropLoosePieces runs, since it takes a placed piece
        // without one as loose.
        const int32_t top = static_cast<int32_t>(mGrid.size()) - 1;
        for (size_t c = 0; c < mGrid.back().size(); ++c) {
            if (GridCellState(top, static_cast<int32_t>(c)) == 1)
                MarkConnectedToTop(top, static_cast<int32_t>(c), mGrid.back()[c].mTrack);
        }
    }
    AddScore(DropLoosePieces() * kDropPoints);
}

int32_t CGame::DropLoosePieces()
{
    int32_t n = 0;
    for (GridRow& row : mGrid) {
        for (Piece& cell : row) {
            if (cell.mState != PIECE_PLACED || cell.mHasBack) {
                // Clearing the mark here leaves the grid ready for the next connection test.
                cell.mHasBack = false;
                continue;
            }
            // A loose coin falls within the grid and is neither counted nor handed to the flyers,
            // so it brings no drop points.
            if (cell.mKind == KIND_GRID_COIN) {
                cell.mState = PIECE_FALLING;
                // Right of the middle it falls to the right, as released
                // flyers do; the speed takes the only draw.
                const float speed = static_cast<float>(Rand() % 10) / 5.0f;
                cell.mVelX = cell.mX > 400.0f ? speed : -speed;
                cell.mVelY = -static_cast<float>(Rand() % 10) / 3.0f;
                continue;
            }
            cell.mState = PIECE_GONE;
            // Entries past n may be left from an earlier drop; only the first n are passed on
            // below.
            if (static_cast<size_t>(n) < mGridMarks.size())
                mGridMarks[static_cast<size_t>(n)] = &cell;
            else
                mGridMarks.push_back(&cell);
            ++n;
        }
    }
    if (n > 0) {
        if (gGameFlyers != nullptr)
            gGameFlyers->AddReleased(mGridMarks.data(), n);
        // Three dropped pieces show 600, the same amount ReconnectAndDrop adds to the score.
        mPopups.SpawnAtPiece(n * kDropPoints, 2, POPUP_CHAIN, mGridMarks[0]);
        gStatChainRecord += n;
    }
    return n;
}

float CGame::GridOriginX() const
{
    const uint32_t width = static_cast<uint32_t>(mPoleLeft.mWidth);
    // Half and quarter are rounded down separately: a width of 43 gives 21 + 10 = 31. At x = 10
    // the origin is then 33.
    return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(mPoleLeft.mX) + width / 2u + width / 4u) - 8);
}

GridRow CGame::MakeGridRow(float y, float shift)
{
    const int32_t columns = mGridLastColumn + 1;
    // A negative count would turn into a huge size, so it becomes an empty row.
    GridRow row(static_cast<size_t>(columns > 0 ? columns : 0));
    const float x0 = GridOriginX();
    for (int32_t c = 0; c < columns; ++c) {
        Piece& piece = row[static_cast<size_t>(c)];
        piece.mX = x0 + kCellPitch * static_cast<float>(c) + shift;
        piece.mY = y;
        piece.mTrackPos = 0;
        piece.mSpeed = 0;
        // The row type follows from the shift, so callers must pass exactly 0 for a plain row. It
        // later decides which columns count as neighbours.
        piece.mTrack = shift == 0.0f ? kPlainRow : kShiftedRow;
        piece.mColor = static_cast<uint32_t>(RandomLevelColor());
        if (FindIndex(mColorsPresent, static_cast<int32_t>(piece.mColor)) < 0)
            mColorsPresent.push_back(static_cast<int32_t>(piece.mColor));
        piece.mWidth = 32;
        piece.mHeight = 32;
        piece.mState = PIECE_PLACED;
        piece.mTrackData = nullptr;
        piece.mHasFront = false;
        piece.mHasBack = false;
    }
    return row;
}

void CGame::GridBonusTest(size_t row, bool tint)
{
    const int32_t interval = CurrentVariant().mBonusInterval;
    // A level start refuses both; never divide by 0.
    if (interval < 1 || mGridLastColumn < 1 || row >= mGrid.size())
        return;
    // The chance is one in interval; an interval of 1 always passes.
    if ((Rand() % interval) % interval != 0)
        return;
    const size_t column = static_cast<size_t>(Rand() % mGridLastColumn);
    const int32_t kind = RandomBonusKind();
    if (column >= mGrid[row].size())
        return;
    Piece& piece = mGrid[row][column];
    piece.mKind = kind;
    // The colour indexes gPieceColors, so values from 8 up keep their tint.
    if (tint && piece.mColor < 8)
        piece.mTint = gPieceColors[piece.mColor];
}

void CGame::AddGridRows(bool fill)
{
    if (fill) {
        // The pointers are dropped before mGrid.clear() destroys the cells they refer to.
        for (Piece*& hit : mGridHits)
            hit = nullptr;
        for (Piece*& mark : mGridMarks)
            mark = nullptr;
        mGrid.clear();
        mGridRowsMade = 0;
        float shift = 0;
        // Eight rows are made, at y = 223, 191 and so on up to -1, starting with a plain one. The
        // shift for the following row is worked out before mGridRowsMade goes up.
        for (int32_t y = kFillTop; y > 0; y -= 32) {
            mGrid.push_back(MakeGridRow(static_cast<float>(y - 32), shift));
            GridBonusTest(mGrid.size() - 1, true);
            shift = mGridRowsMade % 2 == 0 ? 16.0f : 0.0f;
            ++mGridRowsMade;
        }
        return;
    }
    // The parity of mGridRowsMade carries on the alternation: after a fill of 8 rows the next one
    // is plain, above the shifted eighth.
    GridRow row = MakeGridRow(-kCellPitch, mGridRowsMade % 2 != 0 ? 16.0f : 0.0f);
    // The test comes before the append, so with 8 rows it picks index 6 and the new row becomes
    // index 8. The size check keeps the subtraction from wrapping.
    if (mGrid.size() > 1)
        GridBonusTest(mGrid.size() - 2, false);
    ++mGridRowsMade;
    mGrid.push_back(std::move(row));
}

void CGame::ForgetGridRow(const GridRow& row)
{
    if (row.empty())
        return;
    // The entries may point into other rows, and plain < on pointers to different arrays gives no
    // dependable order; std::less does.
    const std::less<const Piece*> before;
    const Piece* first = row.data();
    const Piece* end = first + row.size();
    for (std::vector<Piece*>* list : { &mGridHits, &mGridMarks }) {
        for (Piece*& entry : *list) {
            if (!before(entry, first) && before(entry, end))
                entry = nullptr;
        }
    }
}

} // namespace Kolvi
