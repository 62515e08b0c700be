#pragma once

#include "framework/graphics/Canvas.h"

#include <cstdint>

// The vorn as the game's pictures show it, painted in code: a ray-cast ball
// in the piece's colour with a lighter band round its sides, eyes with lids
// and a mouth painted on the ball itself, lit by one fixed light. The data
// generator paints every vorn strip with it, the program its own icon.
namespace Kolvi::Paint {

// What the face shows.
struct VornFace {
    float mOpen = 1; // eyelids: 1 open, 0 shut
    float mLookX = 0, mLookY = 0; // pupils, -1 to 1
    float mSmile = 0.5f; // -1 sad to 1 happy
    float mMouthOpen = 0; // 0 shut to 1 wide
    bool mBlush = true;
    bool mBand = true; // the lighter band round the sides and back, and its spots
};

// The colour of piece colour 0 to 7; 8 is the final piece's.
uint32_t PieceColor(int colour);

// A vorn of radius r centred on (cx, cy), blended over the canvas; roll turns
// it in the picture's plane, yaw aside (face to the right), squash flattens
// it. Its rim is smoothed by samples x samples samples a pixel.
void PaintVornBall(Canvas& canvas, float cx, float cy, float r, uint32_t colour, bool final,
    const VornFace& face, float roll = 0, float yaw = 0, float squash = 1, int samples = 3);

} // namespace Kolvi::Paint
