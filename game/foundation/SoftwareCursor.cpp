/*
 * Stores the mouse position and draws the image of the current cursor kind there. StepCursorFrame
 * advances the frame that DrawSoftwareCursor shows for animated kinds, and both get the image
 * through one guarded lookup.
 */
#include "game/foundation/SoftwareCursor.h"

#include "framework/graphics/Graphics.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/ImageCels.h"

namespace Kolvi {

int32_t gMouseX = 0;
int32_t gMouseY = 0;
int32_t gCursorFrame = 0;

namespace {

constexpr int kFirstAnimatedKind = 8;
constexpr int kHotSpotX = 7;
constexpr int kHotSpotY = 8;
constexpr int kCursorFramePeriod = 20;

// The current kind's image; null for a kind outside the table or before the
// loading thread has filled it.
Image* CurrentCursorImage()
{
    // The range is checked before gCursorKind is used as an index.
    if (gCursorKind < 0 || gCursorKind >= kCursorKinds || !IsLoadingComplete())
        return nullptr;
    return gCursorImages[gCursorKind];
}

} // namespace

void SetSoftwareCursorPos(int x, int y)
{
    gMouseX = x;
    gMouseY = y;
}

void DrawSoftwareCursor(Graphics* g)
{
    if (gOptionCustomCursor == 0 || gCursorOutside != 0)
        return;
    Image* image = CurrentCursorImage();
    if (image == nullptr)
        return;
    // The image's corner lies up and left of the mouse: at (100, 100) it is drawn from (93, 92).
    const int x = gMouseX - kHotSpotX;
    const int y = gMouseY - kHotSpotY;
    if (gCursorKind < kFirstAnimatedKind)
        g->DrawImage(image, x, y);
    else
        g->DrawImageCel(image, x, y, gCursorFrame);
}

void StepCursorFrame(int updateCount)
{
    if (gOptionCustomCursor == 0 || gCursorKind < kFirstAnimatedKind || updateCount % kCursorFramePeriod != 0)
        return;
    Image* image = CurrentCursorImage();
    if (image == nullptr)
        return;
    ++gCursorFrame;
    // An image of 4 rows runs through frames 0 to 3.
    if (gCursorFrame >= CelRowCount(image))
        gCursorFrame = 0;
}

} // namespace Kolvi
