#pragma once

#include "framework/graphics/SphereCast.h"
#include "tools/datagen/Canvas.h"

#include <cstdint>
#include <functional>
#include <vector>

// The painting kit beyond plain shapes and lit spheres: gradients, value
// and gradient noise (tileable), blur, outlines and drop shadows, lighting of
// height fields. Everything is seeded and gives the same pixels on every run.
namespace Kolvi::Datagen {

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

// A ray-cast ball of one colour (straight alpha) lit by the fixed light.
void LitBall(Canvas& canvas, float cx, float cy, float radius, uint32_t colour, int samples = 2);

// A glossy rounded box: a dark rim, a body shaded from light to dark, a
// gloss over its upper half, and (with shadow) a soft shadow under it.
void GlossyPill(Canvas& canvas, float x, float y, float width, float height, float radius, uint32_t colour, bool shadow);

} // namespace Kolvi::Datagen
