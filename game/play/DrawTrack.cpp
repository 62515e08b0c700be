/*
 * Draws the track's tubes into two layer images ahead of time, so that CGame::DrawTracks can paint
 * one under the chains and one over them. Two tables tell which sprite belongs to a track point's
 * kind and how far it sits from the point. End kinds appear in both tables, which is how a chain
 * comes to pass between the inner and the outer part of a tube's end.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/GameContext.h"
#include "game/play/Game.h"

namespace Kolvi {

namespace {

    enum TubeRow { TUBE_HORIZONTAL = 0, TUBE_VERTICAL = 1, TUBE_45 = 2, TUBE_135 = 3 };

    // A tube sprite: its gTubeImages entry and its offset from the point.
    struct TubeSprite {
        // Matched against the kind of a track point; the row and part then choose the image.
        int32_t mKind;
        int32_t mRow;
        int32_t mPart;
        float mDX;
        float mDY;
    };

    // The inner end caps, under the chains.
    const TubeSprite kInnerCaps[] = {
        { 22, TUBE_VERTICAL, 1, -5, 13 },
        { 23, TUBE_VERTICAL, 3, -5, 13 },
        { 24, TUBE_HORIZONTAL, 1, 13, 0 },
        { 25, TUBE_HORIZONTAL, 3, 13, 0 },
        { 26, TUBE_45, 1, -13, 5 },
        { 27, TUBE_45, 3, -13, 5 },
        { 28, TUBE_135, 1, -13, -13 },
        { 29, TUBE_135, 3, -13, -13 },
    };

    // The bodies and the outer end caps, over the chains.
    const TubeSprite kOuterParts[] = {
        { 18, TUBE_VERTICAL, 0, -5, 13 },
        { 19, TUBE_HORIZONTAL, 0, 13, 0 },
        { 20, TUBE_45, 0, -13, -13 },
        { 21, TUBE_135, 0, -13, -13 },
        { 22, TUBE_VERTICAL, 2, -5, 13 },
        { 23, TUBE_VERTICAL, 4, -5, 13 },
        { 24, TUBE_HORIZONTAL, 2, 13, 0 },
        { 25, TUBE_HORIZONTAL, 4, 13, 0 },
        { 26, TUBE_45, 2, -13, 5 },
        { 27, TUBE_45, 4, -13, 5 },
        { 28, TUBE_135, 2, -13, -13 },
        { 29, TUBE_135, 4, -13, -13 },
    };

    // Taking the table as an array reference keeps its length, so one function serves both tables.
    // A point whose kind is not in the table draws nothing.
    template <size_t N>
    void DrawTubes(
        Graphics& g, const GameContext& app, const std::vector<CGame::TrackPoint>& points, const TubeSprite (&table)[N])
    {
        for (const CGame::TrackPoint& p : points) {
            for (const TubeSprite& sprite : table) {
                if (sprite.mKind != p.mKind)
                    continue;
                if (Image* image = app.GetTubeImage(sprite.mRow, sprite.mPart))
                    g.DrawImageSubpixel(image, p.mX + sprite.mDX, p.mY + sprite.mDY);
                // A kind occurs once per table, so the search can end at the first match.
                break;
            }
        }
    }

} // namespace

// The layers must exist before this runs; a null one is skipped. No slide offset is added, because
// DrawTracks shifts the whole layer when it paints it.
void CGame::PrerenderTrack()
{
    if (mApp == nullptr)
        return;
    if (mApp->mTrackLayer1 != nullptr) {
        Graphics g(mApp->mTrackLayer1);
        DrawTubes(g, *mApp, mTrackPoints[3], kInnerCaps);
        // The track pieces follow the inner caps and cover them where they overlap. Each of the
        // lists used here feeds its own kind of part; list 0 holds the connectors that DrawTracks
        // paints itself.
        for (const TrackPoint& p : mTrackPoints[1]) {
            if (Image* image = mApp->GetTrackPieceImage(p.mKind))
                g.DrawImageSubpixel(image, p.mX + 13.0f, p.mY + 31.0f);
        }
    }
    if (mApp->mTrackLayer2 != nullptr && !mTrackPoints[2].empty()) {
        Graphics g(mApp->mTrackLayer2);
        DrawTubes(g, *mApp, mTrackPoints[2], kOuterParts);
    }
}

} // namespace Kolvi
