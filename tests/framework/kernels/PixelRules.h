#pragma once

// Plain per-pixel restatements of the blending rules, written for clarity
// rather than speed, and seeded test material. The optimised loops must
// match them bit for bit.

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/util/Random.h"

#include <cstdint>
#include <vector>

namespace DrawReference {

struct Pixels {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mWords;

    uint32_t& At(int x, int y) { return mWords[static_cast<size_t>(y) * mWidth + x]; }
    uint32_t At(int x, int y) const { return mWords[static_cast<size_t>(y) * mWidth + x]; }
};

struct Argb {
    int a, r, g, b;
};

Argb Split(uint32_t p);
uint32_t Join(int a, int r, int g, int b);
int Sat(int v); // min(v, 255)

uint32_t DestAlphaBlend(uint32_t s, uint32_t d);
uint32_t OpaqueDestBlend(uint32_t s, uint32_t d);
uint32_t ModulatedBlend(uint32_t s, uint32_t d, const Kolvi::Color& c);
uint32_t AdditiveBlend(uint32_t s, uint32_t d, const Kolvi::Color& c, bool translucentSource);

// Random test material from a seeded generator.
class Material {
public:
    explicit Material(uint32_t seed) { mRandom.Seed(seed); }

    int Next(int limit) { return limit <= 0 ? 0 : mRandom.Next() % limit; }
    int Between(int low, int high) { return low + Next(high - low + 1); }
    double Unit() { return mRandom.Next() / 2147483648.0; }
    // Pixels drawn from every alpha class: clear (sometimes with colour
    // left in), opaque and translucent, including the extremes 1 and 254.
    uint32_t Pixel();
    // A picture of runs of such pixels, as sprites have.
    Pixels Picture(int width, int height);
    // A picture of at most `colours` distinct pixels.
    Pixels FewColours(int width, int height, int colours);
    Kolvi::Color Colour();
    // A rectangle inside a width x height image: mostly a good part of it,
    // now and then a sliver or an empty one.
    Kolvi::Rect Part(int width, int height);

private:
    Kolvi::MersenneTwister mRandom;
};

} // namespace DrawReference
