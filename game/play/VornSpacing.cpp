#include "game/foundation/LevelData.h"
#include "game/play/Vorn.h"

#include <cmath>

namespace Kolvi {

namespace {

    // Pixels between two neighbours taken up to the next whole pixel.
    int32_t Spacing(const Piece& behind, const Piece& ahead)
    {
        const float d = std::ceil(TrackDistance(behind, ahead));
        if (d < 35.0f)
            return 2;
        return d <= 38.0f ? 1 : 0;
    }

    // The same, truncated, with the reach of a same-colour run.
    int32_t MatchSpacing(const Piece& behind, const Piece& ahead, const Piece& resizing)
    {
        const float d = std::trunc(TrackDistance(behind, ahead));
        if (d <= 35.0f || resizing.mResizeDir != 0)
            return 2;
        return d < 47.0f ? 1 : 0;
    }

} // namespace

int32_t Piece::FrontSpacing() const { return mHasFront ? Spacing(*this, *mFront) : -1; }

int32_t Piece::BackSpacing() const { return mHasBack ? Spacing(*mBack, *this) : -1; }

int32_t Piece::FrontMatchSpacing() const { return mHasFront ? MatchSpacing(*this, *mFront, *mFront) : -1; }

int32_t Piece::BackMatchSpacing() const { return mHasBack ? MatchSpacing(*mBack, *this, *mBack) : -1; }

} // namespace Kolvi
