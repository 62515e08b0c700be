/*
 * Shared lookups and small drawing steps for the play screen. The image lookups check their index
 * and give null outside the tables, so callers test the result instead of the range. PiecePoint
 * ties a piece to the track data used for its angle.
 */
#include "game/play/DrawHelpers.h"

#include "game/foundation/GameImages.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/Vorn.h"

namespace Kolvi {

int32_t DrawSlideX()
{
    return gCurrentGame != nullptr ? gCurrentGame->mSlideX : 0;
}

Image* KindImage(int32_t kind)
{
    // The signed kind needs both bounds checked; the unsigned lookups below need just the upper
    // one.
    return kind >= 0 && kind < kKindImageCount ? gGameImages.mKinds[kind] : nullptr;
}

Image* ColourImage(Image* VornColourImages::*look, uint32_t colour)
{
    return colour < static_cast<uint32_t>(kPieceColours) ? gGameImages.mColours[colour].*look : nullptr;
}

Image* IndexImage(Image* VornIndexImages::*look, uint32_t index)
{
    return index < static_cast<uint32_t>(kPieceIndexes) ? gGameImages.mIndexes[index].*look : nullptr;
}

const TrackPointAngle* PiecePoint(const Piece& piece)
{
    if (piece.mTrack < 0 || static_cast<size_t>(piece.mTrack) >= gTrackPointAngles.size())
        return nullptr;
    const std::vector<TrackPointAngle>& points = gTrackPointAngles[static_cast<size_t>(piece.mTrack)];
    const int32_t i = TruncToInt(piece.mTrackPos);
    // The last point is excluded: a track of 10 points accepts 0 to 8.
    if (i < 0 || static_cast<size_t>(i) + 1 >= points.size())
        return nullptr;
    // This points into the global list and holds only until that list changes, so use it at once.
    return &points[static_cast<size_t>(i)];
}

void DrawCelCentred(Graphics& g, Image* image, float cx, float cy, int32_t row)
{
    if (image == nullptr)
        return;
    // A cel 45 pixels wide centred at 100.9 starts at 100 - 22 = 78.
    g.DrawImageCel(image, TruncToInt(cx) - image->GetCelWidth() / 2, TruncToInt(cy) - image->GetCelHeight() / 2, 0,
        row);
}

int32_t RowIn(const Image* image, int32_t row)
{
    return image != nullptr && row >= 0 && row < image->GetCelRows() ? row : 0;
}

void BeginColourised(Graphics& g, const Color& colour)
{
    g.SetColor(colour);
    g.SetColorizeImages(true);
}

void EndColourised(Graphics& g)
{
    // The colour stays set and there is one switch, so pairs must not be nested.
    g.SetColorizeImages(false);
}

} // namespace Kolvi
