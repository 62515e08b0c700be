#include "game/app/WindowIcon.h"

#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/VornPainter.h"

#include <algorithm>

namespace Kolvi {

std::unique_ptr<MemoryImage> MakeWindowIcon(int size)
{
    // A green vorn smiling at the player, painted as the data set paints
    // them, facing front: without the blush that reads as a smudge at this
    // size, and without the side band, of which a front view shows only two
    // pale slivers at the rim. A small icon gets more samples a pixel, so
    // that its face stays readable.
    Paint::Canvas canvas(size, size);
    Paint::VornFace face;
    face.mSmile = 0.9f;
    face.mBlush = false;
    face.mBand = false;
    const float half = static_cast<float>(size) * 0.5f;
    Paint::PaintVornBall(canvas, half, half, half * 0.94f, Paint::PieceColor(3), false, face, 0, 0, 1,
        std::max(3, 96 / size));
    auto icon = std::make_unique<MemoryImage>();
    icon->Create(size, size);
    std::copy(canvas.mPixels.begin(), canvas.mPixels.end(), icon->GetBits());
    icon->BitsChanged();
    return icon;
}

void SetGameWindowIcon()
{
    KolviAppBase::SetWindowIcon(MakeWindowIcon().get());
}

} // namespace Kolvi
