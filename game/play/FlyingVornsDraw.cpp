#include "framework/graphics/Graphics.h"
#include "game/foundation/GameImages.h"
#include "game/play/FlyingVorns.h"

namespace Kolvi {

void FlyingVorns::Draw(Graphics* g, float dx)
{
    for (const Flyer& flyer : mFlyers) {
        if (flyer.mColour < 0 || flyer.mColour >= kPieceColours)
            continue;
        const VornColourImages& images = gGameImages.mColours[flyer.mColour];
        Image* image = nullptr;
        float left = 0;
        if (flyer.mState == FLYER_FLYING || flyer.mState == FLYER_LEAVING) {
            if (flyer.mSizeClass == 1) {
                image = images.mFlySmall;
                left = 8;
            } else if (flyer.mSizeClass == 2 || flyer.mSizeClass == 3) {
                image = images.mFly;
                left = 16;
            }
        } else if (flyer.mState == FLYER_RELEASED || flyer.mState == FLYER_TAKING_OFF) {
            image = images.mTumble;
            left = 16;
        }
        // The images face right.
        if (image != nullptr)
            g->DrawImageCelSubpixel(image, dx + flyer.mX - left, flyer.mY, 0, flyer.mFrame, flyer.mVelX <= 0.0f);
    }
}

} // namespace Kolvi
