#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using DrawReference::Pixels;
using Kolvi::Color;
using Kolvi::Rect;
using namespace SurfaceReference;
using namespace SurfaceTest;

TEST(SurfaceRotate, AngleZeroTakesOneSourcePixelWithCoverage254)
{
    SourceImage image(DrawTest::Uniform(5, 4, 0xFF808080), Format888());
    for (uint32_t under : { 0x00000000u, 0x00FFFFFFu }) {
        Surface s(Format888(), 12, 10);
        s.FillWith(under);
        Kolvi::SurfaceBlitRotated(s.Target(), image.Pixels(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10),
            Color::White, 0, 0.0, 0, 0);
        // Columns x + 1 .. x + W - 2, rows y .. y + H - 2.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                bool drawn = x >= 4 && x <= 6 && y >= 2 && y <= 4;
                uint32_t want = !drawn ? under : (under == 0 ? 0x007F7F7Fu : 0x00808080u);
                EXPECT_EQ(s.Get(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(SurfaceRotate, ClearTapsStillRewriteThePixels)
{
    SourceImage image(DrawTest::Uniform(5, 4, 0x00FFFFFF), Format888());
    Surface s(Format888(), 12, 10);
    s.FillWith(0xFF123456);
    Kolvi::SurfaceBlitRotated(
        s.Target(), image.Pixels(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 0, 0.0, 0, 0);
    EXPECT_EQ(s.Get(5, 3), 0x00123456u);
    EXPECT_EQ(s.Get(0, 0), 0xFF123456u);
}

TEST(SurfaceRotate, AdditiveWhiteScalesBy255Over256)
{
    // Coverage 254 per opaque tap; red 200: t = ((200 x 254 << 16) >> 24) x 255 >> 8 = 197.
    SourceImage image(DrawTest::Uniform(5, 4, 0xFFC8C8C8), Format888());
    Surface s(Format888(), 12, 10);
    s.FillWith(0);
    Kolvi::SurfaceBlitRotated(
        s.Target(), image.Pixels(), 3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 12, 10), Color::White, 1, 0.0, 0, 0);
    uint32_t red = (200u * 254 << 16) >> 24;
    uint32_t t = red * 255 >> 8;
    uint32_t green = (200u * 254 << 8) * 255 >> 24;
    uint32_t blue = (200u * 254) * 255 >> 16;
    EXPECT_EQ(s.Get(5, 3), (t << 16) | (green << 8) | blue);
    EXPECT_EQ(t, 197u);
}

TEST(SurfaceRotate, QuarterTurnOn565MatchesTheReference)
{
    DrawReference::Material random(9);
    Pixels picture = random.Picture(9, 7);
    SourceImage image(picture, Format565());
    Surface got(Format565(), 20, 20);
    got.Randomise(random);
    Surface want = got;
    Kolvi::SurfaceBlitRotated(got.Target(), image.Pixels(), 5, 12, Rect(0, 0, 9, 7), Rect(0, 0, 20, 20),
        Color::White, 0, std::numbers::pi / 2, 0, 0);
    Rotated(want, picture, 5, 12, Rect(0, 0, 9, 7), Rect(0, 0, 20, 20), Color::White, 0, std::numbers::pi / 2,
        0, 0);
    EXPECT_EQ(FirstDifference(got, want), "");
}

TEST(SurfaceRotate, BadInputsDrawNothing)
{
    SourceImage image(DrawTest::Uniform(5, 4, 0xFFFFFFFF), Format565());
    Surface s(Format565(), 10, 10);
    s.FillWith(0);
    Surface before = s;
    Kolvi::SurfaceBlitRotated(
        s.Target(), image.Pixels(), 0, 0, Rect(0, 0, 6, 4), Rect(0, 0, 10, 10), Color::White, 0, 0.3, 0, 0);
    Kolvi::SurfaceBlitRotated(s.Target(), image.Pixels(), 0, 0, Rect(0, 0, 5, 4), Rect(0, 0, 10, 10),
        Color::White, 0, std::nan(""), 0, 0);
    Kolvi::SurfaceBlitRotated(s.Target(), image.Pixels(), 1e20f, 0, Rect(0, 0, 5, 4), Rect(0, 0, 10, 10),
        Color::White, 0, 0.3, 0, 0);
    EXPECT_EQ(FirstDifference(s, before), "");
    // A clip reaching past the surface is cut to it.
    Kolvi::SurfaceBlitRotated(s.Target(), image.Pixels(), 7, 7, Rect(0, 0, 5, 4), Rect(-50, -50, 500, 500),
        Color::White, 1, 0.2, 1, 1);
    Surface want = before;
    Rotated(want, DrawTest::Uniform(5, 4, 0xFFFFFFFF), 7, 7, Rect(0, 0, 5, 4), Rect(0, 0, 10, 10),
        Color::White, 1, 0.2, 1, 1);
    EXPECT_EQ(FirstDifference(s, want), "");
}

namespace {

// A source of a few colours (to be palettized) or of every alpha class,
// now and then wholly opaque.
Pixels RandomPicture(DrawReference::Material& random, int width, int height, bool palette)
{
    Pixels picture
        = palette ? random.FewColours(width, height, random.Between(1, 30)) : random.Picture(width, height);
    if (random.Next(3) == 0) {
        for (uint32_t& p : picture.mWords)
            p |= 0xFF000000; // an opaque source
    }
    return picture;
}

// The sizes of a differential test's rounds: a source of up to
// maxSourceWidth x maxSourceHeight, a part of it one round in sourcePartOneIn,
// a surface of up to maxWidth x maxHeight, clipped mostly to the whole
// surface or mostly to a part of it.
struct RoundShape {
    int maxSourceWidth, maxSourceHeight, sourcePartOneIn, maxWidth, maxHeight;
    bool clipMostlyWhole;
};

// Where and how a round draws.
struct Placement {
    float x, y;
    double angle;
    float centerX, centerY;
    Color colour;
    int mode;
};

// Rounds on every layout, each at the next kernel level (the AVX2 level has
// loops of its own): a random source and surface, placed by place(random,
// source part, width, height), drawn by the blit and by the reference, which
// must agree. Gives the number of rounds that changed the surface.
template <class Place> int CompareRounds(uint32_t seed, int rounds, const RoundShape& shape, Place place)
{
    DrawReference::Material random(seed);
    int changed = 0;
    for (const Format& f : AllFormats()) {
        for (int round = 0; round < rounds; ++round) {
            auto levels = DrawTest::KernelLevels();
            DrawTest::KernelLevelScope scope(levels[static_cast<size_t>(round) % levels.size()]);
            int sw = random.Between(2, shape.maxSourceWidth), sh = random.Between(2, shape.maxSourceHeight);
            bool palette = random.Next(4) == 0;
            Pixels picture = RandomPicture(random, sw, sh, palette);
            SourceImage image(picture, f, palette);
            Rect sr = random.Next(shape.sourcePartOneIn) == 0 ? random.Part(sw, sh) : Rect(0, 0, sw, sh);
            int w = random.Between(4, shape.maxWidth), h = random.Between(4, shape.maxHeight);
            Surface got(f, w, h, random.Between(0, 3));
            got.Randomise(random);
            Rect clip = (random.Next(3) == 0) != shape.clipMostlyWhole ? Rect(0, 0, w, h) : random.Part(w, h);
            const Placement at = place(random, sr, w, h);
            Surface want = got;
            Surface before = got;
            Kolvi::SurfaceBlitRotated(got.Target(), image.Pixels(), at.x, at.y, sr, clip, at.colour, at.mode,
                at.angle, at.centerX, at.centerY);
            Rotated(
                want, picture, at.x, at.y, sr, clip, at.colour, at.mode, at.angle, at.centerX, at.centerY);
            if (std::string diff = FirstDifference(got, want); !diff.empty()) {
                ADD_FAILURE() << diff << " round " << round << " palette " << palette << " angle " << at.angle
                              << " mode " << at.mode;
                return changed;
            }
            changed += got.mBytes != before.mBytes ? 1 : 0;
        }
    }
    return changed;
}

} // namespace

TEST(SurfaceRotateDifferential, MatchesTheReference)
{
    const RoundShape shape { 20, 16, 2, 40, 30, false };
    int changed
        = CompareRounds(1204, 360, shape, [](DrawReference::Material& random, const Rect& sr, int w, int h) {
              float cx = static_cast<float>(random.Unit() * sr.mWidth),
                    cy = static_cast<float>(random.Unit() * sr.mHeight);
              // The centre of rotation mostly over the surface, now and then off an edge.
              float x = static_cast<float>(random.Unit() * (w + 6) - 3) - cx;
              float y = static_cast<float>(random.Unit() * (h + 6) - 3) - cy;
              if (random.Next(3) == 0) {
                  x = static_cast<float>(static_cast<int>(x));
                  y = static_cast<float>(static_cast<int>(y));
              }
              static const double angles[]
                  = { 0, std::numbers::pi / 2, std::numbers::pi, -std::numbers::pi / 2 };
              double angle = random.Next(4) == 0 ? angles[random.Next(4)] : (random.Unit() - 0.5) * 14;
              Color c = random.Next(3) == 0 ? Color::White : random.Colour();
              int mode = random.Next(3) == 0 ? 1 : (random.Next(5) == 0 ? 2 : 0);
              return Placement { x, y, angle, cx, cy, c, mode };
          });
    EXPECT_GT(changed, 600);
}

// Translations (angle nought, or near enough for the steps) at random
// fractional and whole positions on every layout, source kind, colour and
// mode, at every kernel level, with spans long enough for whole vector
// groups and their tails: the blit gives the reference's pixels.
TEST(SurfaceTranslateDifferential, MatchesTheReference)
{
    const RoundShape shape { 48, 16, 3, 70, 24, true };
    int changed
        = CompareRounds(4107, 240, shape, [](DrawReference::Material& random, const Rect& sr, int w, int h) {
              static const double angles[] = { 0.0, 1e-9, -1e-9, 2 * std::numbers::pi };
              float x = static_cast<float>(random.Unit() * (w + 8) - sr.mWidth / 2 - 4);
              float y = static_cast<float>(random.Unit() * (h + 8) - sr.mHeight / 2 - 4);
              if (random.Next(3) == 0) {
                  x = std::floor(x);
                  y = std::floor(y);
              }
              double angle = angles[random.Next(4)];
              Color c = random.Next(3) == 0 ? Color::White : random.Colour();
              int mode = random.Next(3) == 0 ? 1 : 0;
              return Placement { x, y, angle, 0.0f, 0.0f, c, mode };
          });
    EXPECT_GT(changed, 700);
}
