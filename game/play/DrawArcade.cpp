/*
 * Paints the arcade field: the danger line with its warning signs and eyes, and the pieces of the
 * grid. The line takes its height, tile count and eye state from the first eye marker and its
 * horizontal start from the left pole, while a small table shifts its parts to suit the stage art.
 * Horizontal positions include mSlideX, so the line moves with the sliding screen.
 */
#include "game/foundation/GameContext.h"
#include "game/foundation/GameImages.h"
#include "game/play/DrawHelpers.h"
#include "game/play/Game.h"

namespace Kolvi {

namespace {

    // Where the danger line's ends stand, by stage art: the fourth stage's
    // line is three tiles shorter and its ends move in.
    struct LineEnds {
        int32_t mTileX; // added after the pole's half width
        int32_t mTilesFewer;
        int32_t mWarning1X;
        int32_t mWarning2X;
        int32_t mLeftX;
        int32_t mRightX;
        int32_t mEye1X;
        int32_t mEye2X;
        int32_t mSparkX;
    };
    constexpr LineEnds kUsualEnds { 15, 0, 7, 7, 8, -8, 0, 0, 0 };
    constexpr LineEnds kStage3Ends { 25, 3, 24, -11, 22, -18, 15, -17, -20 };

    int32_t Half(int32_t width)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(width) / 2u);
    }

    int32_t Quarter(int32_t width)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(width) / 4u);
    }

} // namespace

// The tiles go down first, then the warning signs, the end pieces and last the eyes, so each later
// part covers the earlier ones where they meet.
void CGame::DrawDangerLine(Graphics& g) const
{
    if (mEyeMarkers.empty())
        return;
    const EyeMarker& m = mEyeMarkers.front();
    const int32_t o = mSlideX;
    const int32_t stage = mApp != nullptr ? mApp->mStage : 0;
    const LineEnds& ends = stage == 3 ? kStage3Ends : kUsualEnds;
    const bool alarmed = m.mState == EYE_ALARMED;
    // The line starts at the middle of the left pole: a pole at 40 with width 60 gives 70, and the
    // usual first tile then stands at 85 before the slide.
    const int32_t lineX = mPoleLeft.mX + Half(mPoleLeft.mWidth);

    if (alarmed) {
        // During an alarm the tiles are added to the picture, scaled by a grey of the glow's
        // strength. Both settings are undone after the loop, or the warning signs would glow too.
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        BeginColourised(g, Color(mAlarmGlowAlpha, mAlarmGlowAlpha, mAlarmGlowAlpha));
    }
    if (Image* tile = mApp != nullptr ? mApp->GetDeadlineImage() : nullptr) {
        const int32_t w = tile->GetWidth();
        // In arcade mode the marker's shared field is a tile count: 20 gives 20 tiles usually and
        // 17 on the shorter line. A count of zero or less draws no tiles.
        const int32_t n = m.mTrackOrSegments - ends.mTilesFewer;
        for (int32_t i = 0; i < n; ++i)
            g.DrawImage(tile, lineX + i * w + o + ends.mTileX, m.mEye1Y + 14);
    }
    if (alarmed) {
        g.SetDrawMode(DRAWMODE_NORMAL);
        EndColourised(g);
    }

    if (Image* warning = mApp != nullptr ? mApp->GetWarningImage() : nullptr) {
        g.DrawImage(warning, m.mEye1X + o + ends.mWarning1X, m.mEye1Y + 7);
        g.DrawImage(warning, m.mEye2X + o + ends.mWarning2X, m.mEye2Y + 7);
    }
    if (Image* end = mApp != nullptr ? mApp->GetDeadlineConnectorImage() : nullptr) {
        g.DrawImageMirrored(end, lineX + o + ends.mLeftX, m.mEye1Y + 5, true);
        // The right end is placed with the left pole's width.
        g.DrawImage(end, mPoleRight.mX + Quarter(mPoleLeft.mWidth) + o + ends.mRightX, m.mEye2Y + 5);
    }

    // Closed eyes are not drawn here, but the line, signs and ends already are.
    if (m.mState == EYE_CLOSED || mEyeAlarmImage == nullptr)
        return;
    if (alarmed) {
        if (gGameImages.mSparkSleif != nullptr)
            g.DrawImageCel(gGameImages.mSparkSleif, mAlarmSparkX + o + ends.mSparkX, mAlarmSparkY, mAlarmSparkFrame);
    } else {
        // Outside an alarm the eyes fade with the marker's alpha; alarmed eyes are drawn at full
        // strength. The closing call below tests the same flag so the pair stays matched.
        BeginColourised(g, Color(255, 255, 255, m.mAlpha));
    }
    g.DrawImageCel(mEyeAlarmImage, m.mEye1X + o + ends.mEye1X, m.mEye1Y, m.mEye1Frame);
    g.DrawImageCel(mEyeAlarmImage, m.mEye2X + o + ends.mEye2X, m.mEye2Y, m.mEye2Frame);
    if (!alarmed)
        EndColourised(g);
}

void CGame::DrawGrid(Graphics& g) const
{
    for (const GridRow& row : mGrid) {
        // The simple look is required here: in arcade mode Piece::Draw shows no body for a placed
        // piece.
        for (const Piece& piece : row)
            piece.DrawSimple(g);
    }
}

} // namespace Kolvi
