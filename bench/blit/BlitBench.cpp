// Memory-image drawing against pixman and SDL2 doing the same work: 64 x 64
// sprites with soft edges onto an opaque 800 x 600 screen, a full-screen
// translucent layer, stretches, rotations and matrix draws. Every case counts
// the pixels it draws (source pixels for sprites and rotations, destination
// pixels for stretches), so items/s reads as pixels per second.
#include "framework/geometry/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/util/Random.h"
#include "pairs/Pairs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#ifdef KOLVI_HAVE_PIXMAN
#include <pixman.h>
#endif
#ifdef KOLVI_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

using Kolvi::Color;
using Kolvi::MemoryImage;
using Kolvi::Rect;

constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
constexpr int SPRITE = 64;
constexpr int SPRITES_PER_FRAME = 64;

// Each peer expresses these modes in its own terms: ours as a colour or a draw mode, pixman as a
// mask or an operator, SDL as an alpha mod or a blend mode.
enum SpriteMode {
    SPRITE_NORMAL,
    SPRITE_COLOURISED,
    SPRITE_ADDITIVE,
};

// White at alpha 128 leaves the colours alone and halves the opacity. The pixman mask and the SDL
// alpha mod use the same 128, so a change here has to be made there too.
const Color COLOURISE(255, 255, 255, 128);

// A ball: opaque, noisy inside, a translucent rim of a few pixels, clear around.
std::vector<uint32_t> SpritePixels(int size, uint32_t seed)
{
    Kolvi::MersenneTwister random;
    random.Seed(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    // For size 64 the radius is 30.08 and the rim 5.76, so pixels up to 24.32 from the centre are
    // opaque.
    double radius = size * 0.47, rim = size * 0.09;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half-pixel offset measures from pixel centres, which keeps the ball symmetric in
            // an even-sized square.
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            // Alpha falls linearly across the rim: at size 64 a distance of 27.2 gives 255 * 2.88
            // / 5.76, cut to 127.
            uint32_t alpha = d <= radius - rim
                ? 255
                : (d >= radius ? 0 : static_cast<uint32_t>(255 * (radius - d) / rim));
            // A number is drawn even for clear pixels, so the noise of a pixel depends on the seed
            // and its index, not on the shape.
            uint32_t rgb = static_cast<uint32_t>(random.Next()) & 0xFFFFFF;
            pixels[static_cast<size_t>(y) * size + x] = alpha == 0 ? 0 : (alpha << 24) | rgb;
        }
    }
    return pixels;
}

std::vector<uint32_t> Screen()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(SCREEN_W) * SCREEN_H);
    // The multiplication scatters neighbouring indices into unrelated colours without a generator.
    // Index 1 gives 0x9E3779B1, shifted to 0x9E3779 and stored as 0xFF9E3779; the fixed top byte
    // keeps the screen opaque.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF);
    return pixels;
}

// Where each sprite of a frame goes; the same for every peer.
std::vector<std::pair<int, int>> Positions(int count, int size)
{
    Kolvi::MersenneTwister random;
    // A fixed seed gives the same list on each call with the same count and size, so runs and
    // peers can be compared.
    random.Seed(42);
    std::vector<std::pair<int, int>> positions;
    // The size is taken off the range so that a piece fits on the screen whole: with size 64, x is
    // at most 735 and the right edge at most 799. The size must stay below SCREEN_H, or the range
    // is empty.
    for (int i = 0; i < count; ++i)
        positions.push_back({ random.Next() % (SCREEN_W - size), random.Next() % (SCREEN_H - size) });
    return positions;
}

std::vector<double> Angles(int count)
{
    Kolvi::MersenneTwister random;
    random.Seed(7);
    std::vector<double> angles;
    // Dividing by 2^31 turns a 31-bit number into a fraction below 1, then into radians: 2^30
    // becomes 0.5 and so pi.
    for (int i = 0; i < count; ++i)
        angles.push_back(random.Next() / 2147483648.0 * 2 * std::numbers::pi);
    return angles;
}

std::vector<uint32_t> TranslucentLayer()
{
    std::vector<uint32_t> pixels = Screen();
    // Keeps the screen's colours and swaps the opaque alpha for 128, so that each pixel of the
    // layer needs a real blend.
    for (uint32_t& p : pixels)
        p = (p & 0xFFFFFF) | 0x80000000u;
    return pixels;
}

// Call this after the timed loop, when state.iterations() holds the full count. A frame of 64
// sprites of 64 x 64 is 262,144 pixels per iteration.
void SetPixelRate(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

// ---- ours ---------------------------------------------------------------

void OursSprites(benchmark::State& state, SpriteMode mode, int size)
{
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(size, 1);
    MemoryImage dest, source;
    // The pixels go in with straight alpha, as SpritePixels makes them; the pixman cases
    // premultiply theirs first.
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(sprite.data(), size, size, true);
    auto positions = Positions(SPRITES_PER_FRAME, size);
    Color color = mode == SPRITE_COLOURISED ? COLOURISE : Color::White;
    int drawMode = mode == SPRITE_ADDITIVE ? 1 : 0;
    // The screen is not restored between iterations, so each frame draws over what the last one
    // left. The peers' loops do the same.
    for (auto _ : state) {
        for (auto [x, y] : positions)
            dest.Blit(&source, x, y, Rect(0, 0, size, size), color, drawMode);
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * size * size);
}

void OursLayer(benchmark::State& state)
{
    std::vector<uint32_t> screen = Screen(), layer = TranslucentLayer();
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(layer.data(), SCREEN_W, SCREEN_H, true);
    for (auto _ : state) {
        dest.Blit(&source, 0, 0, Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0);
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(SCREEN_W) * SCREEN_H);
}

// Stretch cases: a 400 x 300 picture of sprites, half of it doubled or all
// of it halved.
struct StretchCase {
    Rect mSource;
    Rect mDest;
};

// Both directions start at the origin and keep the 4:3 shape. Since the rate counts destination
// pixels, doubling is 120,000 pixels per iteration and halving 30,000.
StretchCase Stretch(bool up)
{
    return up ? StretchCase { Rect(0, 0, 200, 150), Rect(0, 0, 400, 300) }
              : StretchCase { Rect(0, 0, 400, 300), Rect(0, 0, 200, 150) };
}

std::vector<uint32_t> StretchSource()
{
    // The 50 x 50 ball is tiled 8 across and 6 down, so clear, translucent and opaque pixels are
    // spread over the picture. Pixel (60, 120) reads column 10 of row 20 of the ball.
    std::vector<uint32_t> sprite = SpritePixels(50, 3), pixels(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            pixels[y * 400 + x] = sprite[(y % 50) * 50 + x % 50];
    return pixels;
}

void OursStretch(benchmark::State& state, bool up, bool fast)
{
    StretchCase c = Stretch(up);
    std::vector<uint32_t> screen = Screen(), picture = StretchSource();
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(picture.data(), 400, 300, true);
    for (auto _ : state) {
        // The destination lies wholly inside the clip rectangle, so the full c.mDest area counted
        // below is drawn.
        dest.BlitStretched(
            &source, c.mDest, c.mSource, Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0, fast);
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(c.mDest.mWidth) * c.mDest.mHeight);
}

void OursRotated(benchmark::State& state, int size)
{
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(size, 5);
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(sprite.data(), size, size, true);
    // Asking for a box twice the sprite's size leaves room for turned corners, which reach about
    // 0.71 of the size from the centre, while the box's middle is a full size from its edges.
    auto positions = Positions(SPRITES_PER_FRAME, size * 2);
    auto angles = Angles(SPRITES_PER_FRAME);
    for (auto _ : state) {
        for (int i = 0; i < SPRITES_PER_FRAME; ++i) {
            dest.BlitRotated(&source, positions[i].first + size * 0.5f, positions[i].second + size * 0.5f,
                Rect(0, 0, size, size), Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0, angles[i],
                size * 0.5f, size * 0.5f);
        }
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * size * size);
}

constexpr float MATRIX_SCALE = 1.5f;

void OursMatrix(benchmark::State& state)
{
    constexpr int size = 36;
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(size, 6);
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(sprite.data(), size, size, true);
    // The box is 108 pixels wide and the piece is placed at its middle, 54 in. Scaled by 1.5, the
    // corners reach about 38 pixels from the centre, so any angle stays on the screen.
    auto positions = Positions(SPRITES_PER_FRAME, size * 3);
    auto angles = Angles(SPRITES_PER_FRAME);
    // The matrices are made ahead of the timed loop, so the loop measures drawing alone. The scale
    // is the same on both axes, so its order with the rotation does not change the shape.
    std::vector<Kolvi::Matrix3> matrices;
    for (double angle : angles) {
        Kolvi::Matrix3 m;
        m.Scale(MATRIX_SCALE, MATRIX_SCALE);
        m.Rotate(static_cast<float>(angle));
        matrices.push_back(m);
    }
    for (auto _ : state) {
        for (int i = 0; i < SPRITES_PER_FRAME; ++i) {
            dest.BlitMatrix(&source, positions[i].first + size * 1.5f, positions[i].second + size * 1.5f,
                matrices[i], Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0, Rect(0, 0, size, size), true);
        }
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    // Pixels covered: the scaled piece.
    SetPixelRate(state, static_cast<int64_t>(SPRITES_PER_FRAME * size * size * MATRIX_SCALE * MATRIX_SCALE));
}

// ---- pixman -------------------------------------------------------------

#ifdef KOLVI_HAVE_PIXMAN

std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels)
{
    // Works on its own copy, as the vector is passed by value; callers hand in straight-alpha
    // pixels and keep the result alive for the image.
    for (uint32_t& p : pixels) {
        uint32_t a = p >> 24;
        // Adding 127 before the division rounds to nearest: a channel of 200 at alpha 128 is
        // 25,727 / 255, so 100. The result cannot exceed the alpha, so no channel spills into the
        // next.
        auto ch = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
        p = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return pixels;
}

// Owns one pixman reference. Built from a vector, the image draws straight in the vector's memory,
// so the vector must be declared first, outlive the image and not be resized.
struct PixmanImage {
    pixman_image_t* mImage = nullptr;
    PixmanImage(std::vector<uint32_t>& pixels, int width, int height)
        : mImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4))
    {
    }
    // Takes over the caller's reference, as with the solid fill below; the destructor releases it.
    explicit PixmanImage(pixman_image_t* image)
        : mImage(image)
    {
    }
    ~PixmanImage() { pixman_image_unref(mImage); }
    // A copy would release the same reference twice.
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

// Additive is pixman's ADD: our straight-alpha source scaled by its alpha is
// the premultiplied pixel pixman adds. Both add a source prepared once: pixman
// the premultiplied copy made here, ours the scaled words the image keeps.
void PixmanSprites(benchmark::State& state, SpriteMode mode, int size)
{
    std::vector<uint32_t> screen = Screen(), sprite = Premultiplied(SpritePixels(size, 1));
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(sprite, size, size);
    // pixman colours have 16 bits per channel, so 128 is written 0x8080, which is 128 * 257. As a
    // mask only its alpha takes part.
    pixman_color_t half = { 0, 0, 0, 0x8080 };
    PixmanImage mask(pixman_image_create_solid_fill(&half));
    auto positions = Positions(SPRITES_PER_FRAME, size);
    pixman_op_t op = mode == SPRITE_ADDITIVE ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    // A null mask leaves the source at full strength, so the other two modes pay nothing for
    // masking.
    pixman_image_t* maskImage = mode == SPRITE_COLOURISED ? mask.mImage : nullptr;
    for (auto _ : state) {
        for (auto [x, y] : positions)
            pixman_image_composite32(
                op, source.mImage, maskImage, dest.mImage, 0, 0, 0, 0, x, y, size, size);
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * size * size);
}

void PixmanLayer(benchmark::State& state)
{
    std::vector<uint32_t> screen = Screen(), layer = Premultiplied(TranslucentLayer());
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(layer, SCREEN_W, SCREEN_H);
    for (auto _ : state) {
        pixman_image_composite32(
            PIXMAN_OP_OVER, source.mImage, nullptr, dest.mImage, 0, 0, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(SCREEN_W) * SCREEN_H);
}

void SetAffine(pixman_image_t* image, double scale, double angle, double cx, double cy, double x, double y)
{
    // Destination to source: undo the placement, the turn and the scale.
    pixman_f_transform f;
    // Each following call adds its step after the ones before, so a destination point passes
    // through them in the order written. With scale 1.5, angle 0, cx 18 and x 39, column 39 goes
    // to 0 and then to 18, the sprite's centre; column 66 goes to 27, 18 and then 36, its right
    // edge.
    pixman_f_transform_init_translate(&f, -x, -y);
    pixman_f_transform_rotate(&f, nullptr, std::cos(-angle), std::sin(-angle));
    pixman_f_transform_scale(&f, nullptr, 1 / scale, 1 / scale);
    pixman_f_transform_translate(&f, nullptr, cx, cy);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    // pixman keeps its own copy of the transform, so the local one may go out of scope.
    pixman_image_set_transform(image, &t);
}

void PixmanStretch(benchmark::State& state, bool up, bool fast)
{
    StretchCase c = Stretch(up);
    std::vector<uint32_t> screen = Screen(), picture = Premultiplied(StretchSource());
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(picture, 400, 300);
    pixman_transform t;
    // pixman maps destination to source, so the factor is the inverse of the visible scale: 200 /
    // 400 = 0.5 when doubling, 2 when halving.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(c.mSource.mWidth) / c.mDest.mWidth),
        pixman_double_to_fixed(double(c.mSource.mHeight) / c.mDest.mHeight));
    pixman_image_set_transform(source.mImage, &t);
    pixman_image_set_filter(source.mImage, fast ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source.mImage, nullptr, dest.mImage, 0, 0, 0, 0, c.mDest.mX,
            c.mDest.mY, c.mDest.mWidth, c.mDest.mHeight);
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(c.mDest.mWidth) * c.mDest.mHeight);
}

// Serves both the rotated cases, at scale 1, and the matrix case, at MATRIX_SCALE. The seed has to
// match the one our case gives SpritePixels, so that both draw the same ball.
void PixmanTurned(benchmark::State& state, int size, double scale, uint32_t seed)
{
    std::vector<uint32_t> screen = Screen(), sprite = Premultiplied(SpritePixels(size, seed));
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(sprite, size, size);
    pixman_image_set_filter(source.mImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Half of this, 0.75 of the scaled size, exceeds the 0.71 that a turned corner reaches from
    // the centre.
    int reach = static_cast<int>(std::ceil(size * scale * 1.5));
    auto positions = Positions(SPRITES_PER_FRAME, reach);
    auto angles = Angles(SPRITES_PER_FRAME);
    // The box a turned piece can cover, around its centre.
    int box = static_cast<int>(std::ceil(size * scale * std::numbers::sqrt2)) + 2;
    for (auto _ : state) {
        for (int i = 0; i < SPRITES_PER_FRAME; ++i) {
            double cx = positions[i].first + reach / 2.0, cy = positions[i].second + reach / 2.0;
            // The box starts on a whole pixel, and the fraction cut off here survives in cx -
            // left. With size 36 and scale 1.5 the box is 79: a centre at 100.5 gives left 61 and
            // an offset of 39.5.
            int left = static_cast<int>(cx) - box / 2, top = static_cast<int>(cy) - box / 2;
            // The transform belongs to the source image, which the sprites share, so it is set
            // again before each composite and is part of the measured time.
            SetAffine(source.mImage, scale, angles[i], size / 2.0, size / 2.0, cx - left, cy - top);
            // Box pixels that map outside the sprite read as transparent, since the image has no
            // repeat set, and OVER leaves the screen unchanged there.
            pixman_image_composite32(
                PIXMAN_OP_OVER, source.mImage, nullptr, dest.mImage, 0, 0, 0, 0, left, top, box, box);
        }
        benchmark::DoNotOptimize(screen.data());
    }
    // Counts the scaled sprite rather than the larger box, so the rate compares with ours.
    SetPixelRate(state, static_cast<int64_t>(SPRITES_PER_FRAME * size * size * scale * scale));
}

#endif

// ---- SDL2 ---------------------------------------------------------------

#ifdef KOLVI_HAVE_SDL2

struct SdlSurface {
    // The surface uses the vector's memory in place. SDL_FreeSurface releases the surface but not
    // those pixels, so the vector must outlive it.
    SDL_Surface* mSurface;
    SdlSurface(std::vector<uint32_t>& pixels, int width, int height)
        : mSurface(SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888))
    {
    }
    ~SdlSurface() { SDL_FreeSurface(mSurface); }
    SdlSurface(const SdlSurface&) = delete;
    SdlSurface& operator=(const SdlSurface&) = delete;
};

void SdlSprites(benchmark::State& state, SpriteMode mode, int size)
{
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(size, 1);
    SdlSurface dest(screen, SCREEN_W, SCREEN_H), source(sprite, size, size);
    // Both blend modes multiply by the source's alpha while drawing, so the sprite stays in
    // straight alpha here.
    SDL_SetSurfaceBlendMode(
        source.mSurface, mode == SPRITE_ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (mode == SPRITE_COLOURISED)
        SDL_SetSurfaceAlphaMod(source.mSurface, 128);
    auto positions = Positions(SPRITES_PER_FRAME, size);
    for (auto _ : state) {
        for (auto [x, y] : positions) {
            // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so
            // each sprite gets a fresh one.
            SDL_Rect to { x, y, size, size };
            SDL_BlitSurface(source.mSurface, nullptr, dest.mSurface, &to);
        }
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * size * size);
}

void SdlLayer(benchmark::State& state)
{
    std::vector<uint32_t> screen = Screen(), layer = TranslucentLayer();
    SdlSurface dest(screen, SCREEN_W, SCREEN_H), source(layer, SCREEN_W, SCREEN_H);
    SDL_SetSurfaceBlendMode(source.mSurface, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_BlitSurface(source.mSurface, nullptr, dest.mSurface, nullptr);
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(SCREEN_W) * SCREEN_H);
}

// Fast: SDL_BlitScaled with blending. Filtered: SDL_SoftStretchLinear, which
// copies without blending (SDL has no filtered blend of surfaces), so it
// stands only beside the fast stretch in the pairs.
void SdlStretch(benchmark::State& state, bool up, bool fast)
{
    StretchCase c = Stretch(up);
    std::vector<uint32_t> screen = Screen(), picture = StretchSource();
    SdlSurface dest(screen, SCREEN_W, SCREEN_H), source(picture, 400, 300);
    SDL_SetSurfaceBlendMode(source.mSurface, fast ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect from { c.mSource.mX, c.mSource.mY, c.mSource.mWidth, c.mSource.mHeight };
    // SDL_BlitScaled may also write to this rectangle, but nothing is clipped here, so it can
    // serve all iterations.
    SDL_Rect to { c.mDest.mX, c.mDest.mY, c.mDest.mWidth, c.mDest.mHeight };
    for (auto _ : state) {
        if (fast)
            SDL_BlitScaled(source.mSurface, &from, dest.mSurface, &to);
        else
            SDL_SoftStretchLinear(source.mSurface, &from, dest.mSurface, &to);
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(c.mDest.mWidth) * c.mDest.mHeight);
}
#endif

// ---- pairs ----------------------------------------------------------------

using KolviBench::PairCase;

// Registers one operation under a shared name, which ties the peers to our case. An empty PairCase
// means that the peer has no equivalent and is skipped.
void RegisterOp(const std::string& operation, PairCase ours, [[maybe_unused]] PairCase pixman,
    [[maybe_unused]] PairCase sdl)
{
    KolviBench::RegisterOurs("memory " + operation, ours);
#ifdef KOLVI_HAVE_PIXMAN
    if (pixman)
        KolviBench::RegisterPeer("memory " + operation, "pixman", pixman);
#endif
#ifdef KOLVI_HAVE_SDL2
    if (sdl)
        KolviBench::RegisterPeer("memory " + operation, "sdl", sdl);
#endif
}

#ifdef KOLVI_HAVE_PIXMAN
// The argument is a call that uses the lambda's own state parameter. Capture is by value because
// the case runs long after the registering loop's variables are gone. Without the library the
// macro drops the call, whose function is not compiled then.
#define KOLVI_PIXMAN_CASE(call) [=](benchmark::State& state) { call; }
#else
#define KOLVI_PIXMAN_CASE(call) PairCase()
#endif
#ifdef KOLVI_HAVE_SDL2
#define KOLVI_SDL_CASE(call) [=](benchmark::State& state) { call; }
#else
#define KOLVI_SDL_CASE(call) PairCase()
#endif

// The initializer runs during static initialization, so the cases are registered before main
// starts the benchmarks; the value 0 merely gives the variable something to hold.
const int gRegistered = [] {
    const std::pair<SpriteMode, const char*> modes[]
        = { { SPRITE_NORMAL, "normal" }, { SPRITE_COLOURISED, "colourised" }, { SPRITE_ADDITIVE, "additive" } };
    for (int size : { SPRITE, 16 }) {
        for (auto [mode, modeName] : modes) {
            RegisterOp("sprite" + std::to_string(size) + " " + modeName,
                [=](benchmark::State& state) { OursSprites(state, mode, size); },
                KOLVI_PIXMAN_CASE(PixmanSprites(state, mode, size)), KOLVI_SDL_CASE(SdlSprites(state, mode, size)));
        }
    }
    RegisterOp("layer 800x600", OursLayer, KOLVI_PIXMAN_CASE(PixmanLayer(state)), KOLVI_SDL_CASE(SdlLayer(state)));
    for (bool fast : { true, false }) {
        for (bool up : { true, false }) {
            // The filtered stretch gets an empty SDL case, so it is paired with pixman alone.
            PairCase sdl = fast ? PairCase(KOLVI_SDL_CASE(SdlStretch(state, up, fast))) : PairCase();
            RegisterOp(std::string("stretch ") + (fast ? "fast" : "filtered") + (up ? " x2" : " x0.5"),
                [=](benchmark::State& state) { OursStretch(state, up, fast); },
                KOLVI_PIXMAN_CASE(PixmanStretch(state, up, fast)), sdl);
        }
    }
    for (int size : { 36, 128 }) {
        // Scale 1.0 and seed 5 repeat what OursRotated uses; change them together.
        RegisterOp("rotated" + std::to_string(size), [=](benchmark::State& state) { OursRotated(state, size); },
            KOLVI_PIXMAN_CASE(PixmanTurned(state, size, 1.0, 5)), PairCase());
    }
    // Seed 6 and size 36 match the constants inside OursMatrix.
    RegisterOp("matrix36 x1.5", OursMatrix, KOLVI_PIXMAN_CASE(PixmanTurned(state, 36, MATRIX_SCALE, 6)), PairCase());
    return 0;
}();

} // namespace
