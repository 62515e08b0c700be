/*
 * Chooses a piece's picture from its state, kind, mood and colour, and places it on the screen.
 * Piece::Draw gives the look with scaling and rotation, DrawSimple the one made mostly of fixed
 * cels, and the chains pass either call on to their pieces. Runners take a path of their own;
 * other pieces get a body for their state and then any bonus overlay on top. Track data supplies
 * the angle and the mirroring, so a piece without a valid track point loses the looks that depend
 * on it.
 */
#include "framework/geometry/Transform2D.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameImages.h"
#include "game/play/Chain.h"
#include "game/play/DrawHelpers.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/Vorn.h"

namespace Kolvi {

namespace {

    bool IsRunner(int32_t kind)
    {
        return kind == KIND_FENIX || kind == KIND_RECOLOR_FENIX;
    }

    bool IsSpecial(int32_t kind)
    {
        // This relies on the special kinds being numbered without a gap between these two; a new
        // kind placed among them becomes special as well.
        return kind >= KIND_BOMB && kind <= KIND_COLOR_BOMB;
    }

    bool OnTrackOrFalling(int32_t state)
    {
        return state == PIECE_PLACED || state == PIECE_INSERTING || state == PIECE_FALLING;
    }

    // The bonus overlay blinks three times after it is placed and three
    // times before it runs out.
    bool OverlayHidden(uint32_t life)
    {
        // Both ends of a window are hidden: a life of 21 to 39 hides the overlay, 40 to 60 shows
        // it and 61 to 79 hides it again.
        static const uint32_t kWindows[][2]
            = { { 21, 39 }, { 61, 79 }, { 101, 119 }, { 951, 969 }, { 991, 1009 }, { 1031, 1049 } };
        for (const auto& window : kWindows) {
            if (life >= window[0] && life <= window[1])
                return true;
        }
        return false;
    }

    // Kinds whose overlay is their image alone, without the ring.
    bool WithoutRing(int32_t kind)
    {
        switch (kind) {
        case KIND_BONUS_RAINBOW:
        case KIND_BONUS_BOMB:
        case KIND_BONUS_ROCKET:
        case KIND_BONUS_FENIX:
        case KIND_BONUS_ROCKET_BOMB:
        case KIND_BONUS_TRIPLE_ROCKET:
        case KIND_BONUS_RECOLOR_FENIX:
            return true;
        default:
            return false;
        }
    }

    // What an armed shot shows: its kind image, the ninja's or the triple
    // rocket's, or null for the flight look.
    Image* ArmedShotImage(int32_t kind, int8_t direction)
    {
        // For a rocket the direction field selects the picture: 1 the rocket, 4 the ninja, 3 the
        // triple rocket. Any other value gives null, and the caller uses the coloured flight look.
        if (kind == KIND_ROCKET) {
            if (direction == 1)
                return KindImage(KIND_ROCKET);
            if (direction == 4)
                return KindImage(KIND_NINJA);
            if (direction == 3)
                return KindImage(KIND_TRIPLE_ROCKET);
            return nullptr;
        }
        switch (kind) {
        case KIND_BOMB:
        case KIND_RAINBOW:
        case KIND_TRIPLE_ROCKET:
        case KIND_NINJA:
        case KIND_DRUNK_BOMB:
        case KIND_ROCKET_BOMB:
        case KIND_COLOR_BOMB:
            return KindImage(kind);
        default:
            return nullptr;
        }
    }

    void DrawTransformedCel(Graphics& g, Image* image, float cx, float cy, int32_t row, const Transform2D& t)
    {
        if (image != nullptr)
            g.DrawImageTransformedCel(image, cx, cy, 0, row, t);
    }

    Rect CelOf(const Image* image, int32_t row)
    {
        // The image must not be null here. A row the strip lacks becomes row 0: in a strip of 5
        // rows, 46 high, row 3 starts at 138 and row 7 at 0.
        const int32_t h = image->GetCelHeight();
        return Rect(0, RowIn(image, row) * h, image->GetCelWidth(), h);
    }

} // namespace

void Piece::Draw(Graphics& g) const
{
    if (mState == PIECE_NONE)
        return;
    // A runner's picture is complete in itself, so it returns before the body and overlay steps.
    if (IsRunner(mKind)) {
        DrawRunner(g, false);
        return;
    }
    if (mState == PIECE_FLYING || mState == PIECE_IN_GUN)
        DrawFlightOrGun(g);
    else if (OnTrackOrFalling(mState))
        DrawOnTrack(g, false);
    DrawOverlays(g, false);
}

void Piece::DrawSimple(Graphics& g) const
{
    // Pieces in flight or in the gun have no simple look; the gun and the shot list use Draw
    // whatever the option says.
    if (mState == PIECE_NONE || mState == PIECE_FLYING || mState == PIECE_IN_GUN)
        return;
    if (IsRunner(mKind)) {
        DrawRunner(g, true);
        return;
    }
    if (OnTrackOrFalling(mState))
        DrawOnTrack(g, true);
    DrawOverlays(g, true);
}

// A runner is shown only on a valid track point, which gives its angle and mirroring.
void Piece::DrawRunner(Graphics& g, bool simple) const
{
    const TrackPointAngle* point = PiecePoint(*this);
    Image* image = KindImage(mKind);
    if (point == nullptr || image == nullptr)
        return;
    const int32_t o = DrawSlideX();
    if (simple) {
        // The simple look replaces rotation with a plain left-right mirroring taken from the
        // track's flip flag.
        g.DrawImageMirrored(image, TruncToInt(mX) + o, TruncToInt(mY), CelOf(image, mKindFrame), !point->mFlip);
        return;
    }
    Transform2D t;
    // Mirroring reverses the sense of a rotation, so on a flipped stretch the angle and the
    // vertical scale change sign together.
    t.RotateRad(point->mFlip ? -point->mAngle : point->mAngle);
    // A size of 36 is full scale, so a height of 18 draws the image at half its height.
    const float sy = mHeight / 36.0f;
    t.Scale(static_cast<float>(mDirection) * mWidth / 36.0f, point->mFlip ? -sy : sy);
    DrawTransformedCel(g, image, mX + static_cast<float>(o) + 23.0f, mY + 23.0f, RowIn(image, mKindFrame), t);
}

void Piece::DrawFlightOrGun(Graphics& g) const
{
    const float x = mX + static_cast<float>(DrawSlideX());
    // Flying and resizing pieces need the full transform; a gun piece at rest takes the plainer
    // path below.
    if (mState == PIECE_FLYING || mResizeDir != 0) {
        Transform2D t;
        t.Scale(mWidth / 36.0f, mHeight / 36.0f);
        t.RotateRad(mAngle);
        if (!mArmed) {
            // Keeps the lower edge in place while the piece grows. At height 36 the centre is mY +
            // 18, at height 18 it is mY + 27, and both put the bottom at mY + 36.
            const float y = mY - static_cast<float>(TruncToInt(mHeight) / 2) + 36.0f;
            DrawTransformedCel(g, ColourImage(&VornColourImages::mBody, mColor), x + 18.0f, y, 0, t);
        } else if (Image* image = ArmedShotImage(mKind, mDirection)) {
            DrawTransformedCel(g, image, x + 23.0f, mY + 23.0f, RowIn(image, mKindFrame), t);
        } else {
            DrawTransformedCel(g, ColourImage(&VornColourImages::mFlightLook, mColor), x + 23.0f, mY + 23.0f, mFlyFrame, t);
        }
        return;
    }
    // Gun pieces grow from the bottom centre of their box.
    Image* image = nullptr;
    // An unarmed plain piece shows its coloured body. A special shows its kind image when armed
    // and the one 8 places further on when not. What remains, such as an armed plain piece, uses
    // the flight look and returns from inside the branch.
    if (!mArmed && mKind == KIND_PLAIN)
        image = ColourImage(&VornColourImages::mBody, mColor);
    else if (IsSpecial(mKind))
        image = KindImage(mArmed ? mKind : mKind + 8);
    else {
        if (Image* look = ColourImage(&VornColourImages::mFlightLook, mColor))
            g.DrawImageRotatedCel(look, x, mY, 0, mFlyFrame, mAngle, 23, 23);
        return;
    }
    if (image == nullptr)
        return;
    // A piece 20 wide and 20 high is moved 8 right and 16 down, which centres it in the 36 pixel
    // box and rests it on the bottom.
    const float left = x + static_cast<float>((36 - TruncToInt(mWidth)) / 2);
    const float top = mY + static_cast<float>(36 - TruncToInt(mHeight));
    const Rect cel = CelOf(image, mKindFrame);
    g.DrawImageRotated(image, left, top, mAngle, &cel);
}

void Piece::DrawOnTrack(Graphics& g, bool simple) const
{
    // The grid coin has no body; DrawOverlays draws all of it.
    if (mKind == KIND_GRID_COIN)
        return;
    // An alpha of 0 means that no fade is running, so the piece is drawn at full strength and not
    // invisible.
    const bool fading = mAlpha != 0;
    if (fading)
        BeginColourised(g, Color(255, 255, 255, mAlpha));
    const float o = static_cast<float>(DrawSlideX());
    const float cx = mX + o + 18.0f;
    const float cy = mY + 18.0f;
    if (gGameMode == MODE_ARCADE) {
        // Only the simple call draws a body in arcade mode, which is why DrawGrid uses it.
        if (simple)
            DrawInGrid(g);
    } else if (simple) {
        if (mColor == FINAL_COLOR) {
            DrawCelCentred(g, gGameImages.mFinalVorn, cx, cy, 0);
        } else if (mKind == KIND_RAINBOW) {
            // The rainbow is tested before the track point, so it is drawn even where the piece
            // has none.
            if (Image* image = KindImage(mKind))
                g.DrawImageCel(image, TruncToInt(mX) + DrawSlideX(), TruncToInt(mY), 0, RowIn(image, mKindFrame));
        } else if (PiecePoint(*this) != nullptr) {
            // The simple look has no animation: ordinary pieces show the first sleeping cel, and
            // the track point serves only as a test that the piece is on the track.
            DrawCelCentred(g, IndexImage(&VornIndexImages::mSleeping, mColor), cx, cy, 0);
        }
    } else if (mKind == KIND_RAINBOW) {
        Transform2D t;
        t.Scale(mWidth / 36.0f, mHeight / 36.0f);
        t.RotateRad(mAngle);
        Image* image = KindImage(mKind);
        DrawTransformedCel(g, image, cx, cy, RowIn(image, mKindFrame), t);
    } else if (const TrackPointAngle* point = PiecePoint(*this)) {
        Image* image = nullptr;
        int32_t row = 0;
        // The mood decides both the strip and the frame counter that goes with it, so the two must
        // be changed together. An unknown mood leaves the image null and draws nothing.
        switch (mMood) {
        case 0:
            // The final piece changes to its own picture above a speed of 0.2.
            image = mColor == FINAL_COLOR && mSpeed > 0.2f ? gGameImages.mCrazyVorn : IndexImage(&VornIndexImages::mRolling, mColor);
            row = mFrame;
            break;
        case 1:
        case 3:
            image = IndexImage(&VornIndexImages::mTurning, mColor);
            row = mFlyFrame;
            break;
        case 2:
            image = IndexImage(&VornIndexImages::mTurned, mColor);
            row = mFrame;
            break;
        case 4:
        case 6:
            image = IndexImage(&VornIndexImages::mFallingAsleep, mColor);
            row = mMoodFrame;
            break;
        case 5:
            image = IndexImage(&VornIndexImages::mSleeping, mColor);
            row = mMoodFrame;
            break;
        default:
            break;
        }
        // On a flipped stretch, moods 0 and 5 negate the angle and mirror the image, moods 1, 3, 4
        // and 6 only mirror it, and mood 2 does neither.
        const bool flipAngle = point->mFlip && (mMood == 0 || mMood == 5);
        const float sy = mHeight / 36.0f;
        Transform2D t;
        t.RotateRad(flipAngle ? -point->mAngle : point->mAngle);
        t.Scale(static_cast<float>(mDirection) * mWidth / 36.0f, point->mFlip && mMood != 2 ? -sy : sy);
        DrawTransformedCel(g, image, cx, cy, row, t);
    }
    // The branches above must not return early, or the fading colour would stay on for whatever is
    // drawn next.
    if (fading)
        EndColourised(g);
}

void Piece::DrawInGrid(Graphics& g) const
{
    const float cx = mX + static_cast<float>(DrawSlideX()) + 23.0f;
    const float cy = mY + 23.0f;
    // Moods select other strips here than on a track: 0 is a fixed cel, 1 the hit animation and 2
    // sleep. Any other mood shows nothing.
    switch (mMood) {
    case 0:
        DrawCelCentred(g, ColourImage(&VornColourImages::mFlightLook, mColor), cx, cy, 2);
        break;
    case 1:
        DrawCelCentred(g, ColourImage(&VornColourImages::mGridHit, mColor), cx, cy, mFlyFrame);
        break;
    case 2:
        DrawCelCentred(g, IndexImage(&VornIndexImages::mSleeping, mColor), cx, cy, mMoodFrame);
        break;
    default:
        break;
    }
}

void Piece::DrawOverlays(Graphics& g, bool simple) const
{
    const int32_t o = DrawSlideX();
    if (mKind == KIND_GRID_COIN) {
        if (Image* coin = KindImage(KIND_GRID_COIN))
            g.DrawImageCel(coin, TruncToInt(mX) + 6 + o, TruncToInt(mY) + 6, 0, mKindFrame);
        return;
    }
    Image* image = KindImage(mKind);
    // Overlays belong to placed pieces with a kind image; the final piece gets none. The life
    // count can also hide the overlay for a moment to make it blink.
    if (mState != PIECE_PLACED || image == nullptr || mColor == FINAL_COLOR || OverlayHidden(mBonusLife))
        return;
    // The same offset moves the ring and the image on both axes, which keeps them together.
    const float d = static_cast<float>(gBonusOverlayOffset);
    const float x = mX + static_cast<float>(o) + d;
    const float y = mY + d;
    if (!WithoutRing(mKind) && gGameImages.mMainBonus != nullptr) {
        // The tint is meant for the ring alone, so colouring ends before the bonus image is drawn.
        BeginColourised(g, mTint);
        g.DrawImageCelSubpixel(gGameImages.mMainBonus, x, y, 0, mKindFrame, false);
        EndColourised(g);
    }
    // Only this bonus follows the track's direction, and only outside arcade mode. A null point
    // sends all the others, and a piece off the track, to the unrotated draw.
    const TrackPointAngle* point
        = mKind == KIND_BONUS_BACK && gGameMode != MODE_ARCADE ? PiecePoint(*this) : nullptr;
    if (point == nullptr) {
        g.DrawImageCelSubpixel(image, x, y, 0, mKindFrame, false);
    } else if (simple) {
        DrawCelCentred(g, image, x + 18.0f, y + 18.0f, mKindFrame);
    } else {
        Transform2D t;
        t.RotateRad(point->mAngle);
        g.DrawImageTransformedCel(image, x + 18.0f, y + 18.0f, 0, mKindFrame, t);
    }
}

void Chain::Draw(Graphics& g) const
{
    // The list order is the drawing order, so later pieces lie over earlier ones where they
    // overlap.
    for (const Piece& piece : mPieceList)
        piece.Draw(g);
}

void Chain::DrawSimple(Graphics& g) const
{
    for (const Piece& piece : mPieceList)
        piece.DrawSimple(g);
}

} // namespace Kolvi
