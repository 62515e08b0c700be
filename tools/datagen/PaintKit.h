#pragma once

#include "tools/datagen/Canvas.h"

#include <cstdint>
#include <functional>
#include <vector>

// The painting kit beyond plain shapes: supersampled fills, gradients,
// value and gradient noise (tileable), blur, outlines and drop shadows,
// lighting of height fields and a sphere ray-caster. Everything is seeded
// and gives the same pixels on every run.
namespace Kolvi::Datagen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 Normalized(Vec3 v);
float Dot(Vec3 a, Vec3 b);

// Paints colour(x, y) (straight alpha) into the box, averaged over n x n
// samples a pixel, blended over what is there.
void FillSampled(Canvas& canvas, int x, int y, int width, int height, int n,
    const std::function<uint32_t(float, float)>& colour);

// A colour between stops (positions 0 to 1, ascending) at t.
struct GradientStop {
    float mAt;
    uint32_t mColour;
};
uint32_t GradientAt(const std::vector<GradientStop>& stops, float t);

// Smooth noise from 0 to 1 on a lattice; with period > 0 it repeats every
// period units in x (so tiles of that width join).
float ValueNoise(float x, float y, uint32_t seed, int period = 0);
// Perlin-style gradient noise, about -1 to 1.
float GradientNoise(float x, float y, uint32_t seed, int period = 0);
// Octaves of gradient noise, each twice the frequency and half the weight.
float Fractal(float x, float y, int octaves, uint32_t seed, int period = 0);

// A separable box blur run three times (close to a Gaussian), on the colours
// weighted by alpha so that transparent pixels do not darken edges.
void Blur(Canvas& canvas, int radius);

// Paints a band of the given colour round the canvas's opaque shapes,
// thickness pixels wide, under them.
void Outline(Canvas& canvas, float thickness, uint32_t colour);
// Puts a soft shadow of the shapes under them, moved by (dx, dy).
void DropShadow(Canvas& canvas, int dx, int dy, int blur, uint32_t colour);

// A height field lit by a light from a direction: each pixel of base shaded
// by the slope of heights (one value a pixel, rows from the top).
void LightHeightField(Canvas& canvas, const std::vector<float>& heights, float strength, Vec3 light);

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

// A glossy rounded box: a dark rim, a body shaded from light to dark, a
// gloss over its upper half, and (with shadow) a soft shadow under it.
void GlossyPill(Canvas& canvas, float x, float y, float width, float height, float radius, uint32_t colour, bool shadow);

// Rotation matrices: about the view axis (in the picture's plane), the
// vertical axis (turning aside) and the horizontal axis (nodding); and their
// product a then b.
void RotationZ(float angle, float out[9]);
void RotationY(float angle, float out[9]);
void RotationX(float angle, float out[9]);
void Multiply(const float a[9], const float b[9], float out[9]);

} // namespace Kolvi::Datagen
