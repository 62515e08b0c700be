// Fill rate of the software rasteriser on a large rotated textured quad, its
// per-triangle cost, and pixman on the same geometry as the peer, with the
// destination's memset/memcpy as the memory limit.

#include "framework/raster/RasterFillTable.h"
#include "framework/raster/RasterKernel.h"
#include "framework/raster/Rasterizer.h"
#include "pairs/Pairs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#if KOLVI_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace Kolvi;

constexpr int DEST_WIDTH = 800;
constexpr int DEST_HEIGHT = 600;
constexpr int TEXTURE_SIZE = 512;
constexpr double ANGLE = 10.0 * 3.14159265358979323846 / 180.0;
constexpr double QUAD_PIXELS = double(TEXTURE_SIZE) * TEXTURE_SIZE;

const int FORMAT_CODES[4]
    = { RASTER_FORMAT_ARGB8888, RASTER_FORMAT_RGB888, RASTER_FORMAT_RGB565, RASTER_FORMAT_RGB555 };
const char* const FORMAT_NAMES[4] = { "argb8888", "rgb888", "rgb565", "rgb555" };

enum TextureKind { TEXTURE_OPAQUE = 0, TEXTURE_TRANSLUCENT = 1 };

// Straight-alpha texture: a colour pattern, opaque or with an alpha ramp
// that has transparent, translucent and opaque areas.
std::vector<uint32_t> MakeTexels(TextureKind kind)
{
    std::vector<uint32_t> texels(size_t(TEXTURE_SIZE) * TEXTURE_SIZE);
    for (int y = 0; y < TEXTURE_SIZE; ++y) {
        for (int x = 0; x < TEXTURE_SIZE; ++x) {
            uint32_t r = uint32_t(x / 2), g = uint32_t(y / 2), b = uint32_t((x ^ y) & 0xFF);
            uint32_t a = 255;
            if (kind == TEXTURE_TRANSLUCENT) {
                int dx = x - TEXTURE_SIZE / 2, dy = y - TEXTURE_SIZE / 2;
                int d = int(std::sqrt(double(dx * dx + dy * dy)));
                a = uint32_t(std::clamp(300 - d, 0, 255));
            }
            texels[size_t(y) * TEXTURE_SIZE + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return texels;
}

// The texture as an image hands it to the rasteriser.
const RasterTextureView& Texture(TextureKind kind)
{
    static std::vector<uint32_t> texels[2];
    static RasterTextureView views[2];
    if (texels[kind].empty()) {
        texels[kind] = MakeTexels(kind);
        views[kind].mBits = texels[kind].data();
        views[kind].mWidth = TEXTURE_SIZE;
        views[kind].mHeight = TEXTURE_SIZE;
        views[kind].mHasAlpha = kind == TEXTURE_TRANSLUCENT;
    }
    return views[kind];
}

// The texture drawn rotated about the destination's centre, as a strip
// TL, TR, BL, BR.
std::vector<TriVertex> RotatedQuad()
{
    const double c = std::cos(ANGLE), s = std::sin(ANGLE);
    std::vector<TriVertex> strip;
    for (int corner = 0; corner < 4; ++corner) {
        double u = corner & 1, v = corner >> 1;
        double x = (u - 0.5) * TEXTURE_SIZE, y = (v - 0.5) * TEXTURE_SIZE;
        TriVertex t;
        t.x = float(DEST_WIDTH / 2 + c * x - s * y);
        t.y = float(DEST_HEIGHT / 2 + s * x + c * y);
        t.u = float(u);
        t.v = float(v);
        const uint32_t colours[4] = { 0xFFFFFFFFu, 0xF0FF8040u, 0xC040FFFFu, 0xFFFFFF80u };
        t.color = colours[corner];
        strip.push_back(t);
    }
    return strip;
}

struct Destination {
    std::vector<uint8_t> mBytes;
    int mPitch;

    explicit Destination(int format)
    {
        const int bytesPerPixel = format <= 1 ? 4 : 2;
        mPitch = DEST_WIDTH * bytesPerPixel;
        mBytes.assign(size_t(mPitch) * DEST_HEIGHT, 0);
        for (size_t i = 0; i < mBytes.size(); ++i)
            mBytes[i] = uint8_t(i * 7 + (i >> 11));
        if (format == 0)
            for (size_t i = 3; i < mBytes.size(); i += 4)
                mBytes[i] = 0xFF; // an opaque ARGB background
    }
};

// items/s reads as pixels per second. (No counters: the ratio report reads
// these cases as CSV, which wants the same columns in every row.)
void SetPixelRate(benchmark::State& state, double pixels)
{
    state.SetItemsProcessed(int64_t(pixels * double(state.iterations())));
}

void RasterFill(benchmark::State& state, int variant, int format, TextureKind kind)
{
    InitRasterFillTable();
    const bool textured = variant & RASTER_VARIANT_TEXTURED;
    const bool filter = variant & RASTER_VARIANT_FILTER;
    const bool vertexColours = variant & RASTER_VARIANT_VERTEX_COLORS;
    const Color colour = (variant & RASTER_VARIANT_MODULATE) ? Color(255, 200, 150, 230) : Color::White;
    const RasterTextureView* texture = textured ? &Texture(kind) : nullptr;
    Destination destination(format);
    const std::vector<TriVertex> quad = RotatedQuad();
    const Rect clip(0, 0, DEST_WIDTH, DEST_HEIGHT);
    state.SetLabel(std::string(FORMAT_NAMES[format]) + (kind == TEXTURE_OPAQUE ? " opaque" : " translucent"));
    for (auto _ : state) {
        RasterizeTriangles(quad.data(), 4, texture, colour, 0, clip, destination.mBytes.data(),
            destination.mPitch, FORMAT_CODES[format], filter, vertexColours);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, QUAD_PIXELS);
}

// Args: variant (low five index bits), destination format 0..3, texture kind.
void BM_RasterFill(benchmark::State& state)
{
    RasterFill(state, int(state.range(0)), int(state.range(1)), TextureKind(state.range(2)));
}

void FillArguments(benchmark::internal::Benchmark* b)
{
    // Every variant RasterizeTriangles can choose: the filter comes with
    // blending. Blended variants get the translucent texture, the others the
    // opaque one; the blended filtered fill also runs on the opaque texture
    // (a rotated opaque image).
    const int variants[]
        = { 0x04, 0x06, 0x10, 0x12, 0x14, 0x16, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F };
    for (int format = 0; format < 4; ++format) {
        for (int variant : variants) {
            b->Args({ variant, format,
                (variant & RASTER_VARIANT_BLENDED) ? TEXTURE_TRANSLUCENT : TEXTURE_OPAQUE });
            if (variant == 0x19)
                b->Args({ variant, format, TEXTURE_OPAQUE });
        }
    }
}
BENCHMARK(BM_RasterFill)->Apply(FillArguments)->ArgNames({ "variant", "format", "texture" });

// Triangles of minArea to maxArea square pixels at random places and angles.
std::vector<TriVertex> SmallTriangles(bool crossClip, const Rect& clip, float minArea = 16, float maxArea = 64)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<TriVertex> vertices;
    for (int i = 0; i < 4096; ++i) {
        float area = minArea + (maxArea - minArea) * unit(random);
        float leg = std::sqrt(2 * area);
        float angle = 6.2831853f * unit(random);
        float cx, cy;
        if (crossClip) {
            // On one of the clip rectangle's sides.
            int side = i & 3;
            cx = side < 2 ? float(clip.mX + (side ? clip.mWidth : 0)) : clip.mX + unit(random) * clip.mWidth;
            cy = side >= 2 ? float(clip.mY + (side == 3 ? clip.mHeight : 0))
                           : clip.mY + unit(random) * clip.mHeight;
        } else {
            cx = clip.mX + 10 + unit(random) * (clip.mWidth - 20);
            cy = clip.mY + 10 + unit(random) * (clip.mHeight - 20);
        }
        float c = std::cos(angle), s = std::sin(angle);
        // About one texel per pixel, somewhere in the texture.
        const float u0 = unit(random) * 0.9f, v0 = unit(random) * 0.9f;
        const float corners[3][2] = { { 0, 0 }, { leg, 0 }, { 0, leg } };
        for (const auto& corner : corners) {
            TriVertex t;
            t.x = cx + c * (corner[0] - leg / 3) - s * (corner[1] - leg / 3);
            t.y = cy + s * (corner[0] - leg / 3) + c * (corner[1] - leg / 3);
            t.u = u0 + corner[0] / TEXTURE_SIZE;
            t.v = v0 + corner[1] / TEXTURE_SIZE;
            t.color = 0xFFFFFFFFu;
            vertices.push_back(t);
        }
    }
    return vertices;
}

void BM_RasterTriangles(benchmark::State& state)
{
    InitRasterFillTable();
    const bool crossClip = state.range(0) != 0;
    const RasterKernel kernel = RasterKernel(state.range(1));
    if (kernel > GetBestRasterKernel()) {
        state.SkipWithError("kernel not available");
        return;
    }
    SetRasterKernel(kernel);
    const Rect clip(100, 100, 600, 400);
    const std::vector<TriVertex> vertices = SmallTriangles(crossClip, clip);
    Destination destination(0);
    const RasterTextureView& texture = Texture(TEXTURE_TRANSLUCENT);
    const size_t count = vertices.size() / 3;
    state.SetLabel(crossClip ? "16-64 px2, crossing the clip" : "16-64 px2, inside");
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i)
            RasterizeTriangles(&vertices[i * 3], 3, &texture, Color::White, 0, clip,
                destination.mBytes.data(), destination.mPitch, RASTER_FORMAT_ARGB8888, true, false);
        benchmark::ClobberMemory();
    }
    SetRasterKernel(GetBestRasterKernel());
    state.SetItemsProcessed(int64_t(count) * state.iterations());
    state.counters["triangles/s"]
        = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RasterTriangles)
    ->ArgsProduct({ { 0, 1 }, { RASTER_KERNEL_SCALAR, RASTER_KERNEL_SSE2, RASTER_KERNEL_AVX2 } })
    ->ArgNames({ "crossClip", "kernel" });

// Right triangles of one size inside the clip, filtered and blended from
// the translucent texture onto ARGB: items/s reads as triangles per second.
void SmallTriangleFill(benchmark::State& state, float area)
{
    InitRasterFillTable();
    const Rect clip(100, 100, 600, 400);
    const std::vector<TriVertex> vertices = SmallTriangles(false, clip, area, area);
    Destination destination(0);
    const RasterTextureView& texture = Texture(TEXTURE_TRANSLUCENT);
    const size_t count = vertices.size() / 3;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i)
            RasterizeTriangles(&vertices[i * 3], 3, &texture, Color::White, 0, clip, destination.mBytes.data(),
                destination.mPitch, RASTER_FORMAT_ARGB8888, true, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(count) * state.iterations());
}

// The memory limit: every destination byte written, or read and written.
void BM_DestinationMemset(benchmark::State& state)
{
    Destination destination(0);
    for (auto _ : state) {
        std::memset(destination.mBytes.data(), int(state.iterations() & 0xFF), destination.mBytes.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(DEST_WIDTH) * DEST_HEIGHT * state.iterations());
    state.counters["Mpix/s"] = benchmark::Counter(
        double(DEST_WIDTH) * DEST_HEIGHT * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DestinationMemset);

void BM_DestinationMemcpy(benchmark::State& state)
{
    Destination from(0), to(0);
    for (auto _ : state) {
        std::memcpy(to.mBytes.data(), from.mBytes.data(), to.mBytes.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(DEST_WIDTH) * DEST_HEIGHT * state.iterations());
    state.counters["Mpix/s"] = benchmark::Counter(
        double(DEST_WIDTH) * DEST_HEIGHT * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DestinationMemcpy);

#if KOLVI_HAVE_PIXMAN
// The texture as pixman takes it: premultiplied colours.
std::vector<uint32_t> PremultipliedTexels(TextureKind kind)
{
    std::vector<uint32_t> texels = MakeTexels(kind);
    for (uint32_t& t : texels) {
        uint32_t a = t >> 24;
        t = a << 24 | ((t >> 16 & 0xFF) * a / 255) << 16 | ((t >> 8 & 0xFF) * a / 255) << 8
            | ((t & 0xFF) * a / 255);
    }
    return texels;
}

// pixman draws the same rotated quad: its transform maps destination
// coordinates to texture coordinates. It composites the quad's bounding box
// with no clip (a clip region of one box per row costs it 10-14%), and is
// credited with every pixel of the box, the transparent corners included.
// A fill that blends is OVER; one that copies is SRC.
void PixmanFill(benchmark::State& state, bool bilinear, bool blended, int format, TextureKind kind)
{
    std::vector<uint32_t> texels = PremultipliedTexels(kind);
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, TEXTURE_SIZE, TEXTURE_SIZE, texels.data(), TEXTURE_SIZE * 4);
    const pixman_format_code_t formats[4]
        = { PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, PIXMAN_r5g6b5, PIXMAN_x1r5g5b5 };
    Destination destination(format);
    pixman_image_t* target = pixman_image_create_bits(formats[format], DEST_WIDTH, DEST_HEIGHT,
        reinterpret_cast<uint32_t*>(destination.mBytes.data()), destination.mPitch);

    const double c = std::cos(ANGLE), s = std::sin(ANGLE);
    const double cx = DEST_WIDTH / 2.0, cy = DEST_HEIGHT / 2.0, half = TEXTURE_SIZE / 2.0;
    // texture = R(-angle) (dest - centre) + half
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = pixman_double_to_fixed(c);
    transform.matrix[0][1] = pixman_double_to_fixed(s);
    transform.matrix[0][2] = pixman_double_to_fixed(-c * cx - s * cy + half);
    transform.matrix[1][0] = pixman_double_to_fixed(-s);
    transform.matrix[1][1] = pixman_double_to_fixed(c);
    transform.matrix[1][2] = pixman_double_to_fixed(s * cx - c * cy + half);
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);

    const int extent = int(std::ceil(TEXTURE_SIZE * (c + s)));
    const int x0 = int(cx) - extent / 2, y0 = int(cy) - extent / 2;
    state.SetLabel(std::string(FORMAT_NAMES[format]) + (bilinear ? " bilinear" : " nearest")
        + (kind == TEXTURE_OPAQUE ? " opaque" : " translucent"));
    const pixman_op_t op = blended ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    for (auto _ : state) {
        pixman_image_composite32(op, source, nullptr, target, x0, y0, 0, 0, x0, y0, extent, extent);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state, double(extent) * extent);
    pixman_image_unref(target);
    pixman_image_unref(source);
}


// pixman draws the same small triangles: each one's own transform maps
// destination pixels to texels, and its triangle compositor makes an a8
// mask of the triangle's box and composites the bilinear source through it
// with OVER. The transforms are made before the timed loop.
void PixmanSmallTriangles(benchmark::State& state, float area)
{
    std::vector<uint32_t> texels = PremultipliedTexels(TEXTURE_TRANSLUCENT);
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, TEXTURE_SIZE, TEXTURE_SIZE, texels.data(), TEXTURE_SIZE * 4);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    Destination destination(0);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, DEST_WIDTH, DEST_HEIGHT,
        reinterpret_cast<uint32_t*>(destination.mBytes.data()), destination.mPitch);
    const std::vector<TriVertex> vertices = SmallTriangles(false, Rect(100, 100, 600, 400), area, area);
    const size_t count = vertices.size() / 3;
    std::vector<pixman_triangle_t> triangles(count);
    std::vector<pixman_transform_t> transforms(count);
    for (size_t i = 0; i < count; ++i) {
        const TriVertex* t = &vertices[i * 3];
        pixman_point_fixed_t* points[3] = { &triangles[i].p1, &triangles[i].p2, &triangles[i].p3 };
        for (int k = 0; k < 3; ++k)
            *points[k] = { pixman_double_to_fixed(t[k].x), pixman_double_to_fixed(t[k].y) };
        // The affine map from (x, y) to texels through the three corners.
        const double x1 = t[1].x - t[0].x, y1 = t[1].y - t[0].y, x2 = t[2].x - t[0].x, y2 = t[2].y - t[0].y;
        const double u1 = (t[1].u - t[0].u) * TEXTURE_SIZE, v1 = (t[1].v - t[0].v) * TEXTURE_SIZE;
        const double u2 = (t[2].u - t[0].u) * TEXTURE_SIZE, v2 = (t[2].v - t[0].v) * TEXTURE_SIZE;
        const double det = x1 * y2 - x2 * y1;
        const double a = (u1 * y2 - u2 * y1) / det, b = (u2 * x1 - u1 * x2) / det;
        const double c = (v1 * y2 - v2 * y1) / det, d = (v2 * x1 - v1 * x2) / det;
        pixman_transform_t& m = transforms[i];
        pixman_transform_init_identity(&m);
        m.matrix[0][0] = pixman_double_to_fixed(a);
        m.matrix[0][1] = pixman_double_to_fixed(b);
        m.matrix[0][2] = pixman_double_to_fixed(t[0].u * TEXTURE_SIZE - a * t[0].x - b * t[0].y);
        m.matrix[1][0] = pixman_double_to_fixed(c);
        m.matrix[1][1] = pixman_double_to_fixed(d);
        m.matrix[1][2] = pixman_double_to_fixed(t[0].v * TEXTURE_SIZE - c * t[0].x - d * t[0].y);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            pixman_image_set_transform(source, &transforms[i]);
            pixman_composite_triangles(PIXMAN_OP_OVER, source, target, PIXMAN_a8, 0, 0, 0, 0, 1, &triangles[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(count) * state.iterations());
    pixman_image_unref(target);
    pixman_image_unref(source);
}
#endif

// The pairs: ours and pixman on the same quad, destination and texture.
const int gRegistered = [] {
    struct FillPair {
        int mVariant;
        TextureKind mKind;
        const char* mName;
    };
    const FillPair pairs[] = {
        { 0x10, TEXTURE_OPAQUE, "nearest copy" },
        { 0x18, TEXTURE_TRANSLUCENT, "nearest blend" },
        { 0x19, TEXTURE_TRANSLUCENT, "bilinear blend" },
        { 0x19, TEXTURE_OPAQUE, "bilinear blend of an opaque texture" },
    };
    for (int format = 0; format < 4; ++format) {
        for (const FillPair& p : pairs) {
            std::string name = std::string("raster ") + FORMAT_NAMES[format] + " " + p.mName;
            KolviBench::RegisterOurs(
                name, [=](benchmark::State& state) { RasterFill(state, p.mVariant, format, p.mKind); });
#if KOLVI_HAVE_PIXMAN
            const bool bilinear = p.mVariant & RASTER_VARIANT_FILTER;
            const bool blended = p.mVariant & RASTER_VARIANT_BLENDED;
            KolviBench::RegisterPeer(name, "pixman", [=](benchmark::State& state) {
                PixmanFill(state, bilinear, blended, format, p.mKind);
            });
#endif
        }
    }
    for (float area : { 16.0f, 64.0f }) {
        std::string name = "raster triangles of " + std::to_string(int(area)) + " px2";
        KolviBench::RegisterOurs(name, [=](benchmark::State& state) { SmallTriangleFill(state, area); });
#if KOLVI_HAVE_PIXMAN
        KolviBench::RegisterPeer(
            name, "pixman", [=](benchmark::State& state) { PixmanSmallTriangles(state, area); });
#endif
    }
    return 0;
}();

} // namespace
