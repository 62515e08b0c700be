/*
 * Drifts two grids of water sprites across each other and draws them for stages 1 and 3. The grids
 * are globals, so both stages share the positions, and the first UpdateWater call only fills them.
 */
#include "framework/geometry/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"

namespace Kolvi {

bool gWaterGridReady = false;
WaterPoint gWaterGridA[kWaterPoints];
WaterPoint gWaterGridB[kWaterPoints];

namespace {

constexpr float kWaterTop = 274; // the grids' y 0 on screen

} // namespace

void CDecorParallax::UpdateWater()
{
    if (!gWaterGridReady) {
        for (int j = 0; j < kWaterRows; ++j) {
            for (int k = 0; k < kWaterColumns; ++k) {
                const WaterPoint p { static_cast<float>(k * 64 - 64), static_cast<float>(j * 64 - 64) };
                gWaterGridA[j * kWaterColumns + k] = p;
                gWaterGridB[j * kWaterColumns + k] = p;
            }
        }
        gWaterGridReady = true;
        return;
    }
    for (WaterPoint& p : gWaterGridA) {
        // Wrapping from 320 to -64 spans 384, six rows of 64, and 832 to -64 spans 896, fourteen
        // columns, so the spacing survives. A point that wraps does not drift on that tick.
        if (p.mY >= 320) {
            p.mY = -64;
        } else if (p.mX >= 832) {
            p.mX = -64;
        } else {
            p.mX += 0.02f;
            p.mY += 0.02f;
        }
    }
    for (WaterPoint& p : gWaterGridB) {
        if (p.mY >= 320) {
            p.mY = -64;
        } else if (p.mX <= -64) {
            p.mX = 832;
        } else {
            p.mX -= 0.02f;
            p.mY += 0.04f;
        }
    }
}

void CDecorParallax::DrawWater(Graphics* g, Image* gridBImage, Image* gridAImage)
{
    if (!IsLoadingComplete())
        return; // the loading thread writes the water handles
    // Float positions go with the identity transform, as the drift is a fraction of a pixel.
    const Transform2D identity;
    if (gridBImage != nullptr) {
        for (const WaterPoint& p : gWaterGridB)
            g->DrawImageTransformed(gridBImage, identity, p.mX, p.mY + kWaterTop);
    }
    if (gridAImage != nullptr) {
        for (const WaterPoint& p : gWaterGridA)
            g->DrawImageTransformed(gridAImage, identity, p.mX, p.mY + kWaterTop);
    }
}

void CDecorParallax::DrawStage1Water(Graphics* g)
{
    DrawWater(g, gGameImages.mWater1, gGameImages.mWater0);
}

void CDecorParallax::DrawStage3Water(Graphics* g)
{
    DrawWater(g, gGameImages.mWater3, gGameImages.mWater2);
}

} // namespace Kolvi
