#pragma once

#include "ChainTestSupport.h"

#include "game/play/GridCells.h"

#include <string>
#include <vector>

namespace KolviTest {

// A running arcade game: one track of speed 0.25, the left pole at x 0 and
// 101 wide (grid origin x 67), one danger-line marker, the grid drawn from
// text.
class ArcadeTest : public ChainTest {
protected:
    static constexpr float kOriginX = 67.0f;

    void SetUp() override
    {
        ChainTest::SetUp();
        using namespace Kolvi;
        gGameMode = MODE_ARCADE;
        gLevelData.mTracks[0].mSpeed = 0.25f;
        for (LevelVariant& v : gLevelData.mVariants) {
            v.mChainLength = 9;
            v.mBonusInterval = 900;
            v.mScoreTarget = 20000;
        }
    }

    // A fresh game screen on every call after the first.
    Kolvi::CGame& Arcade(int32_t lastColumn = 8)
    {
        using namespace Kolvi;
        if (mArcadeMade) {
            mGame.reset();
            ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
            mGame = std::make_unique<CGame>(&mApp, 0, "game_st");
        }
        mArcadeMade = true;
        CGame& game = Playing(3);
        game.mMode = MODE_ARCADE;
        game.mChains.clear();
        game.mGridLastColumn = lastColumn;
        game.mGridMaxRows = 19;
        game.mEyeMarkers.assign(1, EyeMarker {});
        game.mEyeMarkers[0].mEyePeriod = 10;
        game.mWobbleTimer = { 100, 100 };
        game.mWinTimer = { 500, 0 };
        game.mLoseTimer = { 400, 0 };
        game.mBackTimer = { 150, 0 };
        game.mSlowTimer = { 600, 0 };
        game.mStopTimer = { 1200, 0 };
        game.mLost = false;
        game.mComplete = false;
        game.mWinSoundPlayed = false;
        return game;
    }

    // The grid from text rows, the top row first: '.' a free cell, '0'-'7'
    // a placed piece of that colour, 'c' a placed grid coin (colour 0). Row
    // 0 (the last text row) has rowZeroType; the types alternate upwards.
    // Row r lies at y bottomY - 32 r.
    static void Grid(Kolvi::CGame& game, const std::vector<std::string>& rows, int32_t rowZeroType = Kolvi::kPlainRow,
        float bottomY = 223.0f)
    {
        using namespace Kolvi;
        game.mGrid.clear();
        const size_t count = rows.size();
        for (size_t r = 0; r < count; ++r) {
            const std::string& text = rows[count - 1 - r];
            const int32_t type = r % 2 == 0 ? rowZeroType : OtherRowType(rowZeroType);
            GridRow row(static_cast<size_t>(game.mGridLastColumn + 1));
            for (size_t c = 0; c < row.size(); ++c) {
                Piece& piece = row[c];
                piece.mX = kOriginX + 32.0f * static_cast<float>(c) + (type == kShiftedRow ? 16.0f : 0.0f);
                piece.mY = bottomY - 32.0f * static_cast<float>(r);
                piece.mWidth = 32;
                piece.mHeight = 32;
                piece.mTrack = type;
                const char mark = c < text.size() ? text[c] : '.';
                if (mark == '.')
                    continue;
                piece.mState = PIECE_PLACED;
                piece.mColor = mark == 'c' ? 0u : static_cast<uint32_t>(mark - '0');
                if (mark == 'c')
                    piece.mKind = KIND_GRID_COIN;
            }
            game.mGrid.push_back(row);
        }
    }

    // The grid as text again, in the same form ('x' for a gone or falling
    // cell that was placed before is not told apart: it shows '.').
    static std::vector<std::string> Picture(const Kolvi::CGame& game)
    {
        using namespace Kolvi;
        std::vector<std::string> rows;
        for (size_t r = game.mGrid.size(); r-- > 0;) {
            std::string text;
            for (const Piece& piece : game.mGrid[r]) {
                if (piece.mState != PIECE_PLACED)
                    text += '.';
                else if (piece.mKind == KIND_GRID_COIN)
                    text += 'c';
                else
                    text += static_cast<char>('0' + static_cast<int>(piece.mColor));
            }
            rows.push_back(text);
        }
        return rows;
    }

    bool mArcadeMade = false;

    // A flying shot of the colour and kind at (x, y).
    static Kolvi::Piece Shot(uint32_t colour, float x, float y, int32_t kind = Kolvi::KIND_PLAIN)
    {
        using namespace Kolvi;
        Piece shot;
        shot.mColor = colour;
        shot.mKind = kind;
        shot.mX = x;
        shot.mY = y;
        shot.mState = PIECE_FLYING;
        return shot;
    }

    // What the tick does to a shot that stuck before it attaches it.
    static void Stick(Kolvi::Piece& shot) { Kolvi::MakeGridPiece(shot); }
};

} // namespace KolviTest
