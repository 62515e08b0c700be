/*
 * Runs the score pop-ups and the centre banner: filling them, fading them and letting them expire.
 * The SpawnAt calls funnel into Spawn, which takes its input from the spawn fields and fills the
 * first free slot of a fixed array; Update then ages the entries until their slots are free again.
 * The banner holds one message at a time, so a new Show replaces the running one.
 */
#include "game/foundation/ParticlePresets.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/PlayRecords.h"

#include <cstdio>

namespace Kolvi {

namespace {

    std::string GameText(const char* key)
    {
        const char* text = gCurrentGame != nullptr ? gCurrentGame->GetText(key) : nullptr;
        return text != nullptr ? std::string(text) : std::string();
    }

    // Truncation towards zero; 0 for a position no int holds.
    int32_t TruncPos(float v) { return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : 0; }

} // namespace

Color ScorePopupColor(const ScorePopup& popup)
{
    Color colour = popup.mColour >= 0 && popup.mColour < 8 ? gPieceColors[popup.mColour] : Color::White;
    colour.mAlpha = popup.mAlpha;
    return colour;
}

void ScorePopups::SpawnAt(int32_t points, int32_t count, PopupKind kind, int32_t x, int32_t y, int32_t colour)
{
    mSpawnX = x;
    mSpawnY = y;
    mSpawnColour = colour;
    mSpawnKind = kind;
    mSpawnPoints = points;
    mSpawnCount = count;
    Spawn();
}

void ScorePopups::SpawnAtPiece(int32_t points, int32_t count, PopupKind kind, const Piece* piece)
{
    if (piece == nullptr)
        return;
    // TruncPos turns a NaN or out-of-range coordinate into 0, because the cast to int would be
    // undefined for it.
    SpawnAt(points, count, kind, TruncPos(piece->mX), TruncPos(piece->mY), static_cast<int32_t>(piece->mColor));
}

void ScorePopups::SpawnAtListPiece(int32_t points, int32_t count, PopupKind kind, const PieceList& list, PiecePos piece)
{
    if (piece == list.end())
        return;
    SpawnAtPiece(points, count, kind, &*piece);
}

void ScorePopups::Spawn()
{
    if (mSpawnPoints == 0)
        return;
    for (ScorePopup& entry : mEntries) {
        if (entry.mActive)
            continue;
        entry.mActive = true;
        entry.mX = mSpawnX - 60;
        entry.mY = mSpawnY;
        entry.mColour = mSpawnColour;
        entry.mAlpha = 255;
        entry.mFirstLine = std::to_string(mSpawnPoints);
        entry.mSecondLine.clear();
        char line[160];
        if (mSpawnKind == POPUP_CHAIN) {
            std::snprintf(line, sizeof(line), "%s x %d", GameText("chain_game").c_str(), mSpawnCount);
            entry.mSecondLine = line;
        } else if (mSpawnKind == POPUP_BONUS) {
            entry.mSecondLine = GameText("bonus_score");
        } else if (mSpawnCount > 0) {
            // A combo shows one more than its count: 1 gives "2", while 0 leaves the second line
            // empty.
            std::snprintf(line, sizeof(line), "%s %d", GameText("combo_game").c_str(), mSpawnCount + 1);
            entry.mSecondLine = line;
        }
        return;
    }
}

void ScorePopups::Update(int32_t updateCount)
{
    for (ScorePopup& entry : mEntries) {
        if (!entry.mActive)
            continue;
        // Alpha falls from 255 by 2 an update: after 127 updates it is 1, and the 128th frees the
        // slot.
        if (entry.mAlpha <= 2) {
            entry.mActive = false;
            continue;
        }
        entry.mAlpha -= 2;
        if (updateCount % 2 == 0)
            entry.mY -= 2;
    }
}

void Banner::Show(const LayoutRect* area, const std::string& title, const std::string& text, bool fade, int32_t duration)
{
    mArea = area;
    mTitle = title;
    mText = text;
    mDuration = duration;
    mRemaining = duration;
    mFadeHalf = fade ? duration >> 1 : 0;
    mTextAlpha = 0;
}

void Banner::Update()
{
    if (mRemaining == 0 || mDuration == 0)
        return;
    --mRemaining;
    if (mFadeHalf == 0)
        return;
    // The text brightens in the first half and dims in the second. With a fading duration of 100
    // the half is 50: elapsed ticks 1 to 49 raise the alpha to 98, and the next 49 bring it back
    // to 0.
    if (mDuration - mRemaining < mFadeHalf) {
        if (mTextAlpha < 255)
            mTextAlpha += 2;
    } else if (mTextAlpha > 0) {
        mTextAlpha -= 2;
    }
}

} // namespace Kolvi
