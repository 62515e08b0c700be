#pragma once

#include "framework/geometry/Color.h"
#include "game/foundation/DataRecords.h"
#include "game/play/Vorn.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

class Graphics;
class Image;
struct Chain;

// The arcade field: row 0 is the bottom row; every row has the same count.
using GridRow = std::vector<Piece>;
using HexGrid = std::vector<GridRow>;

// The eyes at a track's end (chain modes) or on the danger line (arcade).
struct EyeMarker {
    int32_t mMarkerX = 0; // the track end's marker position; 0 in arcade mode
    int32_t mMarkerY = 0;
    int32_t mState = 0; // 0 closed, 1 opening, 2 alarmed, 3 closing
    int32_t mTrackOrSegments = 0; // track index, or the danger line's segments
    int32_t mEye1X = 0; // centre of the first eye
    int32_t mEye1Y = 0;
    float mPupil1X = 0; // offset of the first pupil
    float mPupil1Y = 0;
    int32_t mEye2X = 0;
    int32_t mEye2Y = 0;
    float mPupil2X = 0;
    float mPupil2Y = 0;
    int32_t mEye1Frame = 0; // cels of "eye_alarm", counted down
    int32_t mEye2Frame = 0;
    int32_t mDangerLevel = 0; // cel of "final_target" drawn as the mouth
    int32_t mEyePeriod = 0; // ticks per eye frame, 2 to 10
    Chain* mChain = nullptr; // the watched segment
    int32_t mAlpha = 0;
    float mOpenedAt = 0; // track position at which the marker opened
    int32_t mChainId = 0;
    int32_t mMouthLevel = 0; // danger level at which the mouth sound last played
};

enum EyeMarkerState : int32_t {
    EYE_CLOSED = 0,
    EYE_OPENING = 1,
    EYE_ALARMED = 2,
    EYE_CLOSING = 3,
};

// A gem released by a destroyed chain.
struct FallingGem {
    float mX = 0;
    float mY = 0;
    float mVelX = 0;
    float mVelY = 0;
    float mDrag = 0.01f;
    float mGravity = 0.015f;
    int32_t mFrame = 0;
    Image* mImage = nullptr; // not owned
    int8_t mKind = 0; // 0-3
};

enum PopupKind : int8_t {
    POPUP_COMBO = 0,
    POPUP_CHAIN = 2,
    POPUP_BONUS = 3,
};

struct ScorePopup {
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mColour = 0; // index into gPieceColors
    int32_t mAlpha = 0;
    bool mActive = false;
    std::string mFirstLine;
    std::string mSecondLine;
};

constexpr int kScorePopupCount = 30;

// The colour a pop-up is drawn in: its piece colour with its alpha; a colour
// outside 0-7 (the final piece, a rocket's count) is white.
Color ScorePopupColor(const ScorePopup& popup);

struct ScorePopups {
    // Scratch fields of the next spawn; each spawn fills all six.
    int32_t mSpawnX = 0;
    int32_t mSpawnY = 0;
    int32_t mSpawnColour = 0;
    PopupKind mSpawnKind = POPUP_COMBO;
    int32_t mSpawnPoints = 0;
    int32_t mSpawnCount = 0;
    ScorePopup mEntries[kScorePopupCount];

    void SpawnAt(int32_t points, int32_t count, PopupKind kind, int32_t x, int32_t y, int32_t colour);
    // At the piece's position (truncated) in its colour; nothing for null.
    void SpawnAtPiece(int32_t points, int32_t count, PopupKind kind, const Piece* piece);
    void SpawnAtListPiece(int32_t points, int32_t count, PopupKind kind, const PieceList& list, PiecePos piece);
    // A pop-up from the spawn fields; dropped when points are 0 or every
    // slot is taken.
    void Spawn();
    void Update(int32_t updateCount);
    // The active entries, not moved by the screen's slide.
    void Draw(Graphics* g) const;
};

// The message in the middle of the screen.
struct Banner {
    const LayoutRect* mArea = nullptr; // not owned; outlives the banner
    int32_t mTextAlpha = 0;
    std::string mTitle;
    std::string mText;
    int32_t mDuration = 0; // 0 when idle
    int32_t mRemaining = 0;
    int32_t mFadeHalf = 0;

    void Show(const LayoutRect* area, const std::string& title, const std::string& text, bool fade,
        int32_t duration);
    void Update();
    // Centred in the area, moved by the screen's slide.
    void Draw(Graphics* g) const;
};

} // namespace Kolvi
