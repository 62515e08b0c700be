// Memory-image drawing against pixman and SDL2 doing the same work: 64 x 64
// sprites with soft edges onto an opaque 800 x 600 screen, a full-screen
// translucent layer, stretches, rotations and matrix draws. Every case counts
// the pixels it draws (source pixels for sprites and rotations, destination
// pixels for stretches), so items/s reads as pixels per second.
#include "framework/geometry/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/util/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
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

enum SpriteMode {
    SPRITE_NORMAL,
    SPRITE_COLOURISED,
    SPRITE_ADDITIVE,
};

const Color COLOURISE(255, 255, 255, 128);

// A ball: opaque, noisy inside, a translucent rim of a few pixels, clear around.
std::vector<uint32_t> SpritePixels(int size, uint32_t seed)
{
    Kolvi::MersenneTwister random;
    random.Seed(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    double radius = size * 0.47, rim = size * 0.09;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            uint32_t alpha = d <= radius - rim
                ? 255
                : (d >= radius ? 0 : static_cast<uint32_t>(255 * (radius - d) / rim));
            uint32_t rgb = static_cast<uint32_t>(random.Next()) & 0xFFFFFF;
            pixels[static_cast<size_t>(y) * size + x] = alpha == 0 ? 0 : (alpha << 24) | rgb;
        }
    }
    return pixels;
}

std::vector<uint32_t> Screen()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(SCREEN_W) * SCREEN_H);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF);
    return pixels;
}

// Where each sprite of a frame goes; the same for every peer.
std::vector<std::pair<int, int>> Positions(int count, int size)
{
    Kolvi::MersenneTwister random;
    random.Seed(42);
    std::vector<std::pair<int, int>> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back({ random.Next() % (SCREEN_W - size), random.Next() % (SCREEN_H - size) });
    return positions;
}

std::vector<double> Angles(int count)
{
    Kolvi::MersenneTwister random;
    random.Seed(7);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back(random.Next() / 2147483648.0 * 2 * std::numbers::pi);
    return angles;
}

std::vector<uint32_t> TranslucentLayer()
{
    std::vector<uint32_t> pixels = Screen();
    for (uint32_t& p : pixels)
        p = (p & 0xFFFFFF) | 0x80000000u;
    return pixels;
}

void SetPixelRate(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

// ---- ours ---------------------------------------------------------------

void OursSprites(benchmark::State& state, SpriteMode mode)
{
    Kolvi::SetPixelKernelLevel(static_cast<Kolvi::PixelKernelLevel>(state.range(0)));
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(SPRITE, 1);
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(sprite.data(), SPRITE, SPRITE, true);
    auto positions = Positions(SPRITES_PER_FRAME, SPRITE);
    Color color = mode == SPRITE_COLOURISED ? COLOURISE : Color::White;
    int drawMode = mode == SPRITE_ADDITIVE ? 1 : 0;
    for (auto _ : state) {
        for (auto [x, y] : positions)
            dest.Blit(&source, x, y, Rect(0, 0, SPRITE, SPRITE), color, drawMode);
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * SPRITE * SPRITE);
    Kolvi::SetPixelKernelLevel(Kolvi::BestPixelKernelLevel());
}

void BM_Sprite_Normal_Ours(benchmark::State& state)
{
    OursSprites(state, SPRITE_NORMAL);
}
void BM_Sprite_Colourised_Ours(benchmark::State& state)
{
    OursSprites(state, SPRITE_COLOURISED);
}
void BM_Sprite_Additive_Ours(benchmark::State& state)
{
    OursSprites(state, SPRITE_ADDITIVE);
}
// Argument: kernel level (0 scalar, 1 SSE2, 2 AVX2).
BENCHMARK(BM_Sprite_Normal_Ours)->DenseRange(0, Kolvi::BestPixelKernelLevel());
BENCHMARK(BM_Sprite_Colourised_Ours)->DenseRange(0, Kolvi::BestPixelKernelLevel());
BENCHMARK(BM_Sprite_Additive_Ours)->DenseRange(0, Kolvi::BestPixelKernelLevel());

void BM_Layer_Ours(benchmark::State& state)
{
    Kolvi::SetPixelKernelLevel(static_cast<Kolvi::PixelKernelLevel>(state.range(0)));
    std::vector<uint32_t> screen = Screen(), layer = TranslucentLayer();
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(layer.data(), SCREEN_W, SCREEN_H, true);
    for (auto _ : state) {
        dest.Blit(&source, 0, 0, Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0);
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(SCREEN_W) * SCREEN_H);
    Kolvi::SetPixelKernelLevel(Kolvi::BestPixelKernelLevel());
}
BENCHMARK(BM_Layer_Ours)->DenseRange(0, Kolvi::BestPixelKernelLevel());

// Stretch cases: a 400 x 300 picture of sprites, half of it doubled or all
// of it halved.
struct StretchCase {
    Rect mSource;
    Rect mDest;
};

StretchCase Stretch(bool up)
{
    return up ? StretchCase { Rect(0, 0, 200, 150), Rect(0, 0, 400, 300) }
              : StretchCase { Rect(0, 0, 400, 300), Rect(0, 0, 200, 150) };
}

std::vector<uint32_t> StretchSource()
{
    std::vector<uint32_t> sprite = SpritePixels(50, 3), pixels(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            pixels[y * 400 + x] = sprite[(y % 50) * 50 + x % 50];
    return pixels;
}

void BM_Stretch_Ours(benchmark::State& state)
{
    bool up = state.range(0) != 0, fast = state.range(1) != 0;
    StretchCase c = Stretch(up);
    std::vector<uint32_t> screen = Screen(), picture = StretchSource();
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(picture.data(), 400, 300, true);
    for (auto _ : state) {
        dest.BlitStretched(
            &source, c.mDest, c.mSource, Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0, fast);
        benchmark::DoNotOptimize(dest.mBits.get());
    }
    SetPixelRate(state, int64_t(c.mDest.mWidth) * c.mDest.mHeight);
}
// Arguments: enlarging (1) or shrinking (0), fast (1) or filtered (0).
BENCHMARK(BM_Stretch_Ours)->ArgsProduct({ { 1, 0 }, { 1, 0 } });

void BM_Rotated_Ours(benchmark::State& state)
{
    int size = static_cast<int>(state.range(0));
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(size, 5);
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(sprite.data(), size, size, true);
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
BENCHMARK(BM_Rotated_Ours)->Arg(36)->Arg(128);

constexpr float MATRIX_SCALE = 1.5f;

void BM_Matrix_Ours(benchmark::State& state)
{
    constexpr int size = 36;
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(size, 6);
    MemoryImage dest, source;
    dest.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
    source.SetBits(sprite.data(), size, size, true);
    auto positions = Positions(SPRITES_PER_FRAME, size * 3);
    auto angles = Angles(SPRITES_PER_FRAME);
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
BENCHMARK(BM_Matrix_Ours);

// ---- pixman -------------------------------------------------------------

#ifdef KOLVI_HAVE_PIXMAN

std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels)
{
    for (uint32_t& p : pixels) {
        uint32_t a = p >> 24;
        auto ch = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
        p = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return pixels;
}

struct PixmanImage {
    pixman_image_t* mImage = nullptr;
    PixmanImage(std::vector<uint32_t>& pixels, int width, int height)
        : mImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(), width * 4))
    {
    }
    explicit PixmanImage(pixman_image_t* image)
        : mImage(image)
    {
    }
    ~PixmanImage() { pixman_image_unref(mImage); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

void PixmanSprites(benchmark::State& state, SpriteMode mode)
{
    std::vector<uint32_t> screen = Screen(), sprite = Premultiplied(SpritePixels(SPRITE, 1));
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(sprite, SPRITE, SPRITE);
    pixman_color_t half = { 0, 0, 0, 0x8080 };
    PixmanImage mask(pixman_image_create_solid_fill(&half));
    auto positions = Positions(SPRITES_PER_FRAME, SPRITE);
    pixman_op_t op = mode == SPRITE_ADDITIVE ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    pixman_image_t* maskImage = mode == SPRITE_COLOURISED ? mask.mImage : nullptr;
    for (auto _ : state) {
        for (auto [x, y] : positions)
            pixman_image_composite32(
                op, source.mImage, maskImage, dest.mImage, 0, 0, 0, 0, x, y, SPRITE, SPRITE);
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * SPRITE * SPRITE);
}

void BM_Sprite_Normal_Pixman(benchmark::State& state)
{
    PixmanSprites(state, SPRITE_NORMAL);
}
void BM_Sprite_Colourised_Pixman(benchmark::State& state)
{
    PixmanSprites(state, SPRITE_COLOURISED);
}
void BM_Sprite_Additive_Pixman(benchmark::State& state)
{
    PixmanSprites(state, SPRITE_ADDITIVE);
}
BENCHMARK(BM_Sprite_Normal_Pixman);
BENCHMARK(BM_Sprite_Colourised_Pixman);
BENCHMARK(BM_Sprite_Additive_Pixman);

void BM_Layer_Pixman(benchmark::State& state)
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
BENCHMARK(BM_Layer_Pixman);

void SetAffine(pixman_image_t* image, double scale, double angle, double cx, double cy, double x, double y)
{
    // Destination to source: undo the placement, the turn and the scale.
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -x, -y);
    pixman_f_transform_rotate(&f, nullptr, std::cos(-angle), std::sin(-angle));
    pixman_f_transform_scale(&f, nullptr, 1 / scale, 1 / scale);
    pixman_f_transform_translate(&f, nullptr, cx, cy);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(image, &t);
}

void BM_Stretch_Pixman(benchmark::State& state)
{
    bool up = state.range(0) != 0, fast = state.range(1) != 0;
    StretchCase c = Stretch(up);
    std::vector<uint32_t> screen = Screen(), picture = Premultiplied(StretchSource());
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(picture, 400, 300);
    pixman_transform t;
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
BENCHMARK(BM_Stretch_Pixman)->ArgsProduct({ { 1, 0 }, { 1, 0 } });

void PixmanTurned(benchmark::State& state, int size, double scale, uint32_t seed)
{
    std::vector<uint32_t> screen = Screen(), sprite = Premultiplied(SpritePixels(size, seed));
    PixmanImage dest(screen, SCREEN_W, SCREEN_H), source(sprite, size, size);
    pixman_image_set_filter(source.mImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    int reach = static_cast<int>(std::ceil(size * scale * 1.5));
    auto positions = Positions(SPRITES_PER_FRAME, reach);
    auto angles = Angles(SPRITES_PER_FRAME);
    // The box a turned piece can cover, around its centre.
    int box = static_cast<int>(std::ceil(size * scale * std::numbers::sqrt2)) + 2;
    for (auto _ : state) {
        for (int i = 0; i < SPRITES_PER_FRAME; ++i) {
            double cx = positions[i].first + reach / 2.0, cy = positions[i].second + reach / 2.0;
            int left = static_cast<int>(cx) - box / 2, top = static_cast<int>(cy) - box / 2;
            SetAffine(source.mImage, scale, angles[i], size / 2.0, size / 2.0, cx - left, cy - top);
            pixman_image_composite32(
                PIXMAN_OP_OVER, source.mImage, nullptr, dest.mImage, 0, 0, 0, 0, left, top, box, box);
        }
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, static_cast<int64_t>(SPRITES_PER_FRAME * size * size * scale * scale));
}

void BM_Rotated_Pixman(benchmark::State& state)
{
    PixmanTurned(state, static_cast<int>(state.range(0)), 1.0, 5);
}
BENCHMARK(BM_Rotated_Pixman)->Arg(36)->Arg(128);

void BM_Matrix_Pixman(benchmark::State& state)
{
    PixmanTurned(state, 36, MATRIX_SCALE, 6);
}
BENCHMARK(BM_Matrix_Pixman);

#endif

// ---- SDL2 ---------------------------------------------------------------

#ifdef KOLVI_HAVE_SDL2

struct SdlSurface {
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

void SdlSprites(benchmark::State& state, SpriteMode mode)
{
    std::vector<uint32_t> screen = Screen(), sprite = SpritePixels(SPRITE, 1);
    SdlSurface dest(screen, SCREEN_W, SCREEN_H), source(sprite, SPRITE, SPRITE);
    SDL_SetSurfaceBlendMode(
        source.mSurface, mode == SPRITE_ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (mode == SPRITE_COLOURISED)
        SDL_SetSurfaceAlphaMod(source.mSurface, 128);
    auto positions = Positions(SPRITES_PER_FRAME, SPRITE);
    for (auto _ : state) {
        for (auto [x, y] : positions) {
            SDL_Rect to { x, y, SPRITE, SPRITE };
            SDL_BlitSurface(source.mSurface, nullptr, dest.mSurface, &to);
        }
        benchmark::DoNotOptimize(screen.data());
    }
    SetPixelRate(state, int64_t(SPRITES_PER_FRAME) * SPRITE * SPRITE);
}

void BM_Sprite_Normal_SDL(benchmark::State& state)
{
    SdlSprites(state, SPRITE_NORMAL);
}
void BM_Sprite_Colourised_SDL(benchmark::State& state)
{
    SdlSprites(state, SPRITE_COLOURISED);
}
void BM_Sprite_Additive_SDL(benchmark::State& state)
{
    SdlSprites(state, SPRITE_ADDITIVE);
}
BENCHMARK(BM_Sprite_Normal_SDL);
BENCHMARK(BM_Sprite_Colourised_SDL);
BENCHMARK(BM_Sprite_Additive_SDL);

void BM_Layer_SDL(benchmark::State& state)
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
BENCHMARK(BM_Layer_SDL);

// Fast: SDL_BlitScaled with blending. Filtered: SDL_SoftStretchLinear, which
// copies without blending (SDL has no filtered blend of surfaces).
void BM_Stretch_SDL(benchmark::State& state)
{
    bool up = state.range(0) != 0, fast = state.range(1) != 0;
    StretchCase c = Stretch(up);
    std::vector<uint32_t> screen = Screen(), picture = StretchSource();
    SdlSurface dest(screen, SCREEN_W, SCREEN_H), source(picture, 400, 300);
    SDL_SetSurfaceBlendMode(source.mSurface, fast ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect from { c.mSource.mX, c.mSource.mY, c.mSource.mWidth, c.mSource.mHeight };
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
BENCHMARK(BM_Stretch_SDL)->ArgsProduct({ { 1, 0 }, { 1, 0 } });

#endif

} // namespace
