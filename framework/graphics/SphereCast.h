#pragma once

#include "framework/graphics/Canvas.h"

#include <cstdint>
#include <functional>

// Supersampled fills and the ray-cast sphere that vorns and other balls are
// painted with.
namespace Kolvi::Paint {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 Normalized(Vec3 v);
float Dot(Vec3 a, Vec3 b);

// Paints colour(x, y) (straight alpha) into the box, averaged over n x n
// samples a pixel, blended over what is there.
void FillSampled(Canvas& canvas, int x, int y, int width, int height, int n,
    const std::function<uint32_t(float, float)>& colour);

// A ray-cast sphere seen straight on: every sample on the ball turned into
// the body's own frame by the rotation (rows of a 3 x 3 matrix, view to
// body), coloured by the texture there (straight alpha), lit by a fixed light
// with a highlight. Anti-aliased at the rim by supersampling.
struct Sphere {
    float mCx = 0, mCy = 0, mRadius = 10;
    float mSquashY = 1; // height over width (breathing)
    float mRotation[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    Vec3 mLight = { -0.45f, -0.6f, 0.66f };
    float mAmbient = 0.38f;
    float mDiffuse = 0.72f;
    float mShine = 0.55f; // highlight strength
    int mSamples = 3; // n x n a pixel
};
void CastSphere(Canvas& canvas, const Sphere& sphere, const std::function<uint32_t(Vec3)>& texture);

// Rotation matrices: about the view axis (in the picture's plane), the
// vertical axis (turning aside) and the horizontal axis (nodding); and their
// product a then b.
void RotationZ(float angle, float out[9]);
void RotationY(float angle, float out[9]);
void RotationX(float angle, float out[9]);
void Multiply(const float a[9], const float b[9], float out[9]);

} // namespace Kolvi::Paint
