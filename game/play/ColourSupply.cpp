/*
 * Draws random colours and bonus kinds from the running game's lists and keeps the gun to colours
 * still on the field. CGame::RefreshColorLists rebuilds the lists from the chains, or from the
 * first grid row in arcade mode, and then has the gun check its pieces, which can lead back into
 * PickGunColor. The lists must therefore be complete before the gun is checked. The recent draws
 * live in globals, so successive gun picks influence one another.
 */
#include "game/play/ColourSupply.h"

#include "framework/util/Random.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/Profiles.h"
#include "game/play/Chain.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/Gun.h"
#include "game/play/PlayGlobals.h"

namespace Kolvi {

namespace {

    // i = Rand % size; 0 for an empty list (nothing drawn).
    bool DrawIndex(const std::vector<int32_t>& list, int32_t& index)
    {
        // An empty list has to be turned away first, because a remainder by zero is undefined. The
        // index is then left as the caller set it.
        if (list.empty())
            return false;
        // Both sides are cast to unsigned, so the remainder lies in 0 to size - 1 whatever the
        // sign of the random number.
        index = static_cast<int32_t>(static_cast<uint32_t>(Rand()) % static_cast<uint32_t>(list.size()));
        return true;
    }

    int32_t DrawFrom(const std::vector<int32_t>& list)
    {
        int32_t i = 0;
        if (!DrawIndex(list, i))
            return 0;
        // Recorded for draws made through this function; the direct DrawIndex calls in
        // PickGunColor leave it alone.
        gLastRandomIndex = i;
        return list[static_cast<size_t>(i)];
    }

    bool ActionLevelRunning()
    {
        // A completed action level no longer counts as running, so from then on gun picks go by
        // the colours present.
        return gGameMode == MODE_ACTION && gCurrentGame != nullptr && !gCurrentGame->mComplete;
    }

    int32_t Difficulty()
    {
        const PlayerProfile* profile = CurrentModeProfile();
        return profile != nullptr ? profile->mDifficulty[gGameMode] : 0;
    }

    void AddOnce(std::vector<int32_t>& list, uint32_t colour)
    {
        // Each colour enters once, in order of first appearance, so a later draw gives every
        // listed colour the same chance however many pieces carry it.
        if (FindIndex(list, static_cast<int32_t>(colour)) < 0)
            list.push_back(static_cast<int32_t>(colour));
    }

} // namespace

int32_t RandomLevelColor()
{
    return gCurrentGame != nullptr ? DrawFrom(gCurrentGame->mLevelColors) : 0;
}

int32_t RandomBonusKind()
{
    return gCurrentGame != nullptr ? DrawFrom(gCurrentGame->mBonusKinds) : 0;
}

// A running action level, or a field with no listed colours, falls back to the level's colours. A
// non-zero difficulty makes one even draw from the colours present and ignores both
// preferEndangered and the history. Difficulty 0 uses the history below to make runs rarer.
int32_t PickGunColor(bool preferEndangered)
{
    if (gCurrentGame == nullptr)
        return 0;
    const CGame& game = *gCurrentGame;
    if (ActionLevelRunning() || game.mColorsPresent.empty())
        return RandomLevelColor();
    const std::vector<int32_t>& present = game.mColorsPresent;
    int32_t i = 0;
    if (Difficulty() != 0) {
        DrawIndex(present, i);
        return present[static_cast<size_t>(i)];
    }
    // The position runs 0, 1, 2, 0, so the history holds the last three picks and the oldest is
    // overwritten.
    gColorHistoryPos = gColorHistoryPos >= 2 ? 0 : gColorHistoryPos + 1;
    const std::vector<int32_t>& source
        = preferEndangered && !game.mPreferredColors.empty() ? game.mPreferredColors : present;
    DrawIndex(source, i);
    gColorHistory[gColorHistoryPos] = i;
    // The history compares list indexes, not colours. With 1 and 1 stored and a third draw of 1,
    // one more draw is made and stored in place of the third; it may give 1 again and is then
    // accepted.
    if (!(gColorHistory[0] == gColorHistory[1] && gColorHistory[1] == gColorHistory[2]))
        return source[static_cast<size_t>(i)];
    // The second draw uses the full list of present colours even when the first came from the
    // preferred ones, so the index must be read from the same list.
    DrawIndex(present, i);
    gColorHistory[gColorHistoryPos] = i;
    return present[static_cast<size_t>(i)];
}

void CGame::RefreshColorLists()
{
    if (gGameMode != MODE_ARCADE) {
        mColorsPresent.clear();
        for (const Chain& chain : mChains) {
            if (!chain.mActive || chain.mPieceList.empty())
                continue;
            // Counting starts at the second piece, so the front piece never adds its colour. The
            // check for an empty list above is what makes std::next valid here.
            for (auto it = std::next(chain.mPieceList.begin()); it != chain.mPieceList.end(); ++it) {
                if (it->mState == PIECE_PLACED)
                    AddOnce(mColorsPresent, it->mColor);
            }
        }
        const Chain* nearest = gNearestChain;
        bool alarmed = false;
        if (nearest != nullptr && nearest->mActive) {
            for (const EyeMarker& marker : mEyeMarkers) {
                // The first marker on the nearest chain's track decides; later markers are not
                // looked at.
                if (marker.mTrackOrSegments == nearest->mTrack) {
                    alarmed = marker.mState == EYE_ALARMED;
                    break;
                }
            }
        }
        if (alarmed) {
            mPreferredColors.clear();
            const PieceList& list = nearest->mPieceList;
            if (list.size() >= 2) {
                // Walks from the back of the list and stops before the front piece or at three
                // distinct colours. Placed colours 2, 2, 5, 1, 3 read from the back give 2, 5, 1.
                for (auto it = list.rbegin(); std::next(it) != list.rend() && mPreferredColors.size() < 3; ++it) {
                    if (it->mState == PIECE_PLACED)
                        AddOnce(mPreferredColors, it->mColor);
                }
            }
        } else {
            // Without an alarm both lists are the same, so preferring endangered colours changes
            // nothing.
            mPreferredColors = mColorsPresent;
        }
    } else {
        mPreferredColors.clear();
        if (!mGrid.empty()) {
            for (const Piece& piece : mGrid[0]) {
                if (piece.mState == PIECE_PLACED)
                    AddOnce(mPreferredColors, piece.mColor);
            }
        }
    }
    // This comes last because the gun's check reads mColorsPresent as rebuilt above.
    mGun.ValidateColors();
}

void Gun::ValidateColors()
{
    // The colours drawn come from the running game's lists: without one
    // there is nothing to draw from.
    if (mPieces.empty() || ActionLevelRunning() || gCurrentGame == nullptr)
        return;
    const std::vector<int32_t>& present = mGame.mColorsPresent;
    auto validate = [&present](Piece& piece) {
        // Only plain pieces are recoloured; a special keeps its colour value even when that colour
        // has left the field.
        if (piece.mKind == KIND_PLAIN && FindIndex(present, static_cast<int32_t>(piece.mColor)) < 0)
            piece.mColor = static_cast<uint32_t>(PickGunColor(false));
    };
    validate(mPieces[0]);
    if (mSelectedSlot < mPieces.size())
        validate(mPieces[mSelectedSlot]);
}

} // namespace Kolvi
