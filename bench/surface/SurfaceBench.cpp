// Drawing on locked 16- and 32-bit surfaces against pixman and SDL2 doing the
// same work on x8r8g8b8 / r5g6b5 destinations: an opaque full-screen copy,
// 64 x 64 run-length sprites (about 40% clear and 15% translucent rim) plain,
// colourised and additive, a translucent full-screen fill, fast and filtered
// stretches to twice and half the size, and rotated 36 x 36 and 128 x 128
// pieces. items/s reads as pixels per second; scripts/bench-ratios.sh pairs
// the cases. The 32-bit copy also stands beside the C library's memcpy of
// the same rows. On 16-bit screens our sprites come from the copy in the
// display's format that images keep, while the peers convert their 32-bit
// source on every call (neither has a prepared 16-bit source with alpha).
// Additive is pixman's ADD onto a8r8g8b8 on 32-bit screens: its ADD onto
// x8r8g8b8 runs at half the speed and gives the same colour bytes.
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/util/Random.h"
#include "pairs/Pairs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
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
using Kolvi::Rect;
using Kolvi::RectD;

// SPRITE and ROTATED need telling apart from SPRITES: SPRITE is the side of a sprite in pixels,
// while SPRITES and ROTATED say how many pieces one call draws. A sprite call thus covers 64 x 64
// x 64 = 262,144 pixels, against 480,000 for a full-screen one.
constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
constexpr int SPRITE = 64;
constexpr int SPRITES = 64;
constexpr int ROTATED = 64;

enum FormatId {
    FORMAT_888 = 0,
    FORMAT_565 = 1,
    FORMAT_555 = 2,
};

// The result becomes the tail of a benchmark's name. Any value other than the first two formats
// reads as 555.
const char* FormatName(int format)
{
    return format == FORMAT_888 ? "32" : (format == FORMAT_565 ? "565" : "555");
}

// One piece of work, drawn once per call; mPixels is what one call draws.
struct Work {
    // The callable holds a shared pointer to its surfaces, so they live as long as the Work does,
    // and the setup stays out of what is timed. mPixels is nominal: it counts a sprite's whole
    // square, clear pixels included, so that ours and the peers divide by the same number.
    std::function<void()> mDraw;
    int64_t mPixels = 0;
};

// ---- material --------------------------------------------------------------

// A ball: about 40% of the square clear, 15% a translucent rim, the rest
// opaque and noisy.
std::vector<uint32_t> SpritePixels(int size, uint32_t seed)
{
    Kolvi::MersenneTwister random;
    random.Seed(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    // The factors fix the shares: a disc of radius 0.437 of the side covers pi x 0.437 squared =
    // 60% of the square, and the inner disc of 0.3785 covers 45%. That leaves 40% clear and 15%
    // rim at any size, apart from rounding to whole pixels.
    double radius = size * 0.437, rim = size * 0.0585;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            // Distance is taken from the pixel's centre. Between the two radii the value runs from
            // just under 254 down to just over 1 and is cut to 1..253, so a rim pixel is never
            // fully clear or fully opaque. Halfway through the rim it is 1 + 126.5, cut to 127.
            uint32_t alpha = d <= radius - rim
                ? 255
                : (d >= radius ? 0 : static_cast<uint32_t>(1 + 253 * (radius - d) / rim));
            // Drawn for clear pixels too, so the noise at a place depends only on seed and size,
            // not on the shape. A clear pixel is then stored as plain zero, without colour.
            uint32_t rgb = static_cast<uint32_t>(random.Next()) & 0xFFFFFF;
            pixels[static_cast<size_t>(y) * size + x] = alpha == 0 ? 0 : (alpha << 24) | rgb;
        }
    }
    return pixels;
}

std::vector<uint32_t> ScreenPixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(SCREEN_W) * SCREEN_H);
    // A multiplicative hash of the index gives noise without a generator. The shift binds before
    // the mask, so bits 8 to 31 of the product become the colour: index 1 gives 0x9E3779 and index
    // 0 gives black. Alpha is full everywhere, which makes the picture fit for plain copies.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF);
    return pixels;
}

// The seed is fixed, so our code and each peer draw at the same places in the same order. The
// modulus leaves room for a piece of the given size: at 64, x stays below 736 and y below 536.
// Braces evaluate left to right, so x takes the first number of each pair.
std::vector<std::pair<int, int>> Positions(int count, int size)
{
    Kolvi::MersenneTwister random;
    random.Seed(42);
    std::vector<std::pair<int, int>> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back({ random.Next() % (SCREEN_W - size), random.Next() % (SCREEN_H - size) });
    return positions;
}

// Seeded like the positions, so the same turns go to both sides. The division by 2 to the 31st
// maps the generator's number to a share of a full turn: 2 to the 30th gives half a turn, pi.
std::vector<double> Angles(int count)
{
    Kolvi::MersenneTwister random;
    random.Seed(7);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back(random.Next() / 2147483648.0 * 2 * std::numbers::pi);
    return angles;
}

// Repeats one 50-pixel ball from the top left corner; 400 x 300 holds exactly 8 x 6 of them. Pixel
// (120, 70) comes from (20, 20) of the ball. A stretch therefore meets clear, translucent and
// opaque pixels throughout.
std::vector<uint32_t> TileSource(int width, int height)
{
    std::vector<uint32_t> sprite = SpritePixels(50, 3), pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = sprite[(y % 50) * 50 + x % 50];
    return pixels;
}

// ---- our surfaces ------------------------------------------------------------

// An 800 x 600 surface of one format with a padded pitch, the display tables
// and its target.
struct OurScreen {
    Kolvi::NativeDisplay mDisplay;
    std::vector<uint8_t> mBytes;
    // One table per channel, in the order red, green, blue, that caps the sum of two channel
    // values at the channel's maximum.
    std::vector<int> mTables[3];
    Kolvi::SurfaceTarget mTarget;

    // The order of the steps matters. The format comes first, because the pixel size, pitch and
    // table sizes are read from it; the bytes and tables are filled next, because mTarget is built
    // from raw pointers to them. Neither may be resized afterwards, and a copied OurScreen would
    // still draw into the first one's bytes.
    explicit OurScreen(int format)
    {
        if (format == FORMAT_888)
            mDisplay.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
        else if (format == FORMAT_565)
            mDisplay.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
        else
            mDisplay.SetPixelFormat(16, 0x7C00, 0x03E0, 0x001F);
        int n = static_cast<int>(mDisplay.mRGBBitCount / 8);
        // Sixteen spare pixels end each row: 3,264 bytes at 32-bit and 1,632 at 16-bit, against
        // 3,200 and 1,600 of visible pixels. Code that takes the width for the pitch would go
        // wrong here.
        int pitch = (SCREEN_W + 16) * n;
        mBytes.assign(static_cast<size_t>(pitch) * SCREEN_H, 0);
        int bits[3] = { mDisplay.mRedBits, mDisplay.mGreenBits, mDisplay.mBlueBits };
        for (int ch = 0; ch < 3; ++ch) {
            int top = (1 << bits[ch]) - 1;
            // Two channel values add up to at most twice the top, so the table has 2 x top + 1
            // entries. For five bits that is 63 entries, and index 40 gives 31.
            for (int i = 0; i < 2 * top + 1; ++i)
                mTables[ch].push_back(std::min(i, top));
        }
        Kolvi::SurfacePixels pixels;
        pixels.mBits = mBytes.data();
        pixels.mPitch = pitch;
        pixels.mWidth = SCREEN_W;
        pixels.mHeight = SCREEN_H;
        pixels.mBitsPerPixel = static_cast<int>(mDisplay.mRGBBitCount);
        pixels.mRedMask = mDisplay.mRedMask;
        pixels.mGreenMask = mDisplay.mGreenMask;
        pixels.mBlueMask = mDisplay.mBlueMask;
        mTarget = Kolvi::MakeSurfaceTarget(
            pixels, mDisplay, mTables[0].data(), mTables[1].data(), mTables[2].data());
        // A busy opaque background.
        std::vector<uint32_t> screen = ScreenPixels();
        // The noise is put down by our own opaque copy, which also converts it to the screen's
        // format, so later blends read varied colours. The image is needed only for this one blit.
        Kolvi::MemoryImage image;
        image.SetBits(screen.data(), SCREEN_W, SCREEN_H, true);
        Kolvi::SurfaceBlitCopy(mTarget, Native(image, false), 0, 0, Rect(0, 0, SCREEN_W, SCREEN_H), false);
    }

    // The result holds raw pointers into the image, so the image must outlive it and keep its
    // data. The words are requested for this screen's display and are therefore not for use on a
    // screen of another format. Additive drawing needs its own runs, made for the display; the
    // other blits use the alpha runs.
    Kolvi::NativeSource Native(Kolvi::MemoryImage& image, bool additiveRuns)
    {
        Kolvi::NativeSource source;
        source.mWords = image.GetNativeAlphaData(&mDisplay);
        source.mIndices = image.mPaletteIndices.get();
        source.mRuns = additiveRuns ? image.GetRLAdditiveData(&mDisplay) : image.GetRLAlphaData();
        source.mWidth = image.mWidth;
        source.mHeight = image.mHeight;
        return source;
    }
};

struct OurCase {
    // Declared before the image so that it is destroyed after it: the image's native data was
    // requested with a pointer to this screen's display.
    std::unique_ptr<OurScreen> mScreen;
    std::unique_ptr<Kolvi::MemoryImage> mImage;
};

std::shared_ptr<OurCase> MakeOurCase(int format, const std::vector<uint32_t>& pixels, int width, int height)
{
    auto c = std::make_shared<OurCase>();
    c->mScreen = std::make_unique<OurScreen>(format);
    c->mImage = std::make_unique<Kolvi::MemoryImage>();
    c->mImage->SetBits(pixels.data(), width, height, true);
    return c;
}

enum SpriteMode {
    SPRITE_NORMAL = 0,
    SPRITE_COLOURISED = 1,
    SPRITE_ADDITIVE = 2,
};

// Used by our sprites and by both peers, so that they tint alike. Its alpha of 160 means that
// colour and opacity are both scaled.
const Color COLOURISE(255, 200, 100, 160);

Work OursCopy(int format)
{
    std::vector<uint32_t> screen = ScreenPixels();
    auto c = MakeOurCase(format, screen, SCREEN_W, SCREEN_H);
    // Asked for here, outside the callable, so converting the picture to the display's format is
    // not part of the timed copy. The captured case keeps the words alive that the captured source
    // points to.
    Kolvi::NativeSource source = c->mScreen->Native(*c->mImage, false);
    return { [c, source] {
                Kolvi::SurfaceBlitCopy(
                    c->mScreen->mTarget, source, 0, 0, Rect(0, 0, SCREEN_W, SCREEN_H), false);
            },
        int64_t(SCREEN_W) * SCREEN_H };
}

// The C library's copy of the same rows: memcpy per row from the words our
// copy reads onto a surface like ours (32-bit only).
Work MemcpyCopy()
{
    std::vector<uint32_t> screen = ScreenPixels();
    auto c = MakeOurCase(FORMAT_888, screen, SCREEN_W, SCREEN_H);
    const uint32_t* words = c->mScreen->Native(*c->mImage, false).mWords;
    return { [c, words] {
                const Kolvi::SurfacePixels& pixels = c->mScreen->mTarget.mPixels;
                // Source rows lie end to end, 3,200 bytes each, while the surface's rows start
                // 3,264 bytes apart. One memcpy over the whole picture would therefore put the
                // rows in the wrong places.
                for (int y = 0; y < SCREEN_H; ++y)
                    std::memcpy(
                        static_cast<uint8_t*>(pixels.mBits) + static_cast<ptrdiff_t>(y) * pixels.mPitch,
                        words + static_cast<size_t>(y) * SCREEN_W, SCREEN_W * sizeof(uint32_t));
            },
        int64_t(SCREEN_W) * SCREEN_H };
}

// The mode must agree in two places: it picks the runs when the source is made and the blit when
// it is drawn, since additive blits read additive runs. White stands for no tint, so plain and
// colourised sprites differ only in the colour passed.
Work OursSprites(int format, int mode)
{
    auto c = MakeOurCase(format, SpritePixels(SPRITE, 1), SPRITE, SPRITE);
    Kolvi::NativeSource source = c->mScreen->Native(*c->mImage, mode == SPRITE_ADDITIVE);
    auto positions = Positions(SPRITES, SPRITE);
    return { [c, source, positions, mode] {
                for (auto [x, y] : positions) {
                    if (mode == SPRITE_ADDITIVE)
                        Kolvi::SurfaceBlitAdditiveRuns(c->mScreen->mTarget, source, x, y,
                            Rect(0, 0, SPRITE, SPRITE), Color::White, false);
                    else
                        Kolvi::SurfaceBlitRuns(c->mScreen->mTarget, source, x, y, Rect(0, 0, SPRITE, SPRITE),
                            mode == SPRITE_COLOURISED ? COLOURISE : Color::White, false);
                }
            },
        int64_t(SPRITES) * SPRITE * SPRITE };
}

Work OursFill(int format)
{
    auto screen = std::make_shared<OurScreen>(format);
    return { [screen] {
                // Each call darkens what the one before left, so the screen tends to black over a
                // run. The peers fill their one screen again and again in the same way, with the
                // same alpha of 128.
                Kolvi::SurfaceFillRect(screen->mTarget, Rect(0, 0, SCREEN_W, SCREEN_H), Color(0, 0, 0, 128));
            },
        int64_t(SCREEN_W) * SCREEN_H };
}

struct StretchCase {
    Rect mSource;
    Rect mDest;
};

// Doubling reads only the top left quarter of the 400 x 300 picture and writes 400 x 300; halving
// reads all of it and writes 200 x 150. The pixel count follows the destination: 120,000 against
// 30,000.
StretchCase StretchOf(bool up)
{
    return up ? StretchCase { Rect(0, 0, 200, 150), Rect(0, 0, 400, 300) }
              : StretchCase { Rect(0, 0, 400, 300), Rect(0, 0, 200, 150) };
}

Work OursStretch(int format, bool up, bool fast)
{
    StretchCase sc = StretchOf(up);
    auto c = MakeOurCase(format, TileSource(400, 300), 400, 300);
    Kolvi::NativeSource source = c->mScreen->Native(*c->mImage, false);
    RectD srcPart;
    Rect destClip;
    // The destination lies wholly on the screen, so the call serves to produce the fractional
    // source part and the clip that the stretches expect. It runs once, outside the timed work.
    Kolvi::ClipStretchRects(sc.mSource, Rect(0, 0, SCREEN_W, SCREEN_H), sc.mDest, srcPart, destClip);
    if (fast) {
        return { [c, source, srcPart, destClip] {
                    Kolvi::SurfaceStretch(
                        c->mScreen->mTarget, source, destClip, srcPart, Color::White, false, false);
                },
            int64_t(destClip.mWidth) * destClip.mHeight };
    }
    // The filtered stretch as display images draw it: rows of the filtered
    // picture blitted by their runs.
    return { [c, srcPart, destClip] {
                Kolvi::SurfaceStretchFiltered(c->mScreen->mTarget, c->mScreen->mDisplay, *c->mImage, srcPart,
                    destClip, Color::White, 0);
            },
        int64_t(destClip.mWidth) * destClip.mHeight };
}

// Positions are drawn for twice the size, and each piece is centred at its position plus size. A
// turned square reaches only 0.71 of its side from the centre, so no corner leaves the screen:
// 90.5 pixels of the 128 available for the large piece. The count takes the piece's own area, not
// its bounding box.
Work OursRotated(int format, int size)
{
    auto c = MakeOurCase(format, SpritePixels(size, 5), size, size);
    auto positions = Positions(ROTATED, size * 2);
    auto angles = Angles(ROTATED);
    return { [c, positions, angles, size] {
                Kolvi::SourcePixels pixels = Kolvi::SourcePixels::Of(*c->mImage);
                for (int i = 0; i < ROTATED; ++i) {
                    Kolvi::SurfaceBlitRotated(c->mScreen->mTarget, pixels, positions[i].first + size * 0.5f,
                        positions[i].second + size * 0.5f, Rect(0, 0, size, size),
                        Rect(0, 0, SCREEN_W, SCREEN_H), Color::White, 0, angles[i], size * 0.5f, size * 0.5f);
                }
            },
        int64_t(ROTATED) * size * size };
}

// ---- pixman ------------------------------------------------------------------

#ifdef KOLVI_HAVE_PIXMAN

std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels)
{
    for (uint32_t& p : pixels) {
        uint32_t a = p >> 24;
        // Rounds to nearest by adding 127 before dividing; the division binds before the shift. A
        // channel of 200 at alpha 128 gives 25,727 / 255 = 100. Pixman's OVER expects colours
        // already multiplied by alpha, and without this the rim would come out too bright.
        auto ch = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
        p = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return pixels;
}

struct PixmanScreen {
    // Pixman draws straight into these bytes and does not own them. The destructor's body drops
    // the image first, and the vector frees the memory after it. Copying is barred because two
    // owners would release the same image.
    std::vector<uint8_t> mBytes;
    pixman_image_t* mImage = nullptr;
    // withAlpha: a8r8g8b8 rather than x8r8g8b8 for a 32-bit screen.
    explicit PixmanScreen(int format, bool withAlpha = false)
    {
        int n = format == FORMAT_888 ? 4 : 2;
        // The same padding as on our surface. The pitch is passed in bytes and has to be a
        // multiple of four for pixman, which 816 pixels satisfy at two bytes as well as at four.
        int pitch = (SCREEN_W + 16) * n;
        mBytes.assign(static_cast<size_t>(pitch) * SCREEN_H, 0x5A);
        pixman_format_code_t code = format == FORMAT_888
            ? (withAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8)
            : (format == FORMAT_565 ? PIXMAN_r5g6b5 : PIXMAN_x1r5g5b5);
        mImage = pixman_image_create_bits(
            code, SCREEN_W, SCREEN_H, reinterpret_cast<uint32_t*>(mBytes.data()), pitch);
    }
    ~PixmanScreen() { pixman_image_unref(mImage); }
    PixmanScreen(const PixmanScreen&) = delete;
    PixmanScreen& operator=(const PixmanScreen&) = delete;
};

struct PixmanSource {
    // Must stay declared before mImage: members are initialised in this order, and the image is
    // created over the data of the vector already moved in.
    std::vector<uint32_t> mPixels;
    pixman_image_t* mImage;
    PixmanSource(std::vector<uint32_t> pixels, int width, int height)
        : mPixels(std::move(pixels))
        , mImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, mPixels.data(), width * 4))
    {
    }
    ~PixmanSource() { pixman_image_unref(mImage); }
    PixmanSource(const PixmanSource&) = delete;
    PixmanSource& operator=(const PixmanSource&) = delete;
};

struct PixmanCase {
    std::unique_ptr<PixmanScreen> mScreen;
    std::unique_ptr<PixmanSource> mSource;
    // Null means drawing without a mask, which pixman_image_composite32 accepts;
    // pixman_image_unref does not, hence the test in the destructor.
    pixman_image_t* mMask = nullptr;
    ~PixmanCase()
    {
        if (mMask)
            pixman_image_unref(mMask);
    }
};

Work PixmanCopy(int format)
{
    auto c = std::make_shared<PixmanCase>();
    c->mScreen = std::make_unique<PixmanScreen>(format);
    c->mSource = std::make_unique<PixmanSource>(ScreenPixels(), SCREEN_W, SCREEN_H);
    return { [c] {
                // SRC replaces the destination without blending, so the work is a plain copy at
                // 32-bit and a format conversion at 16-bit.
                pixman_image_composite32(PIXMAN_OP_SRC, c->mSource->mImage, nullptr, c->mScreen->mImage, 0, 0,
                    0, 0, 0, 0, SCREEN_W, SCREEN_H);
            },
        int64_t(SCREEN_W) * SCREEN_H };
}

Work PixmanSprites(int format, int mode)
{
    auto c = std::make_shared<PixmanCase>();
    c->mScreen = std::make_unique<PixmanScreen>(format, mode == SPRITE_ADDITIVE);
    c->mSource = std::make_unique<PixmanSource>(Premultiplied(SpritePixels(SPRITE, 1)), SPRITE, SPRITE);
    // Channels are 16-bit and premultiplied: the factor 257 widens 255 to 65,535. Here red and
    // alpha both become 41,120, green 32,250 and blue 16,125. With component alpha set, each mask
    // channel scales its own source channel; without it only the mask's alpha would count and the
    // tint would be lost.
    if (mode == SPRITE_COLOURISED) {
        // Colourising as a component-alpha mask of the colour.
        pixman_color_t colour = { static_cast<uint16_t>(COLOURISE.mRed * 257 * COLOURISE.mAlpha / 255),
            static_cast<uint16_t>(COLOURISE.mGreen * 257 * COLOURISE.mAlpha / 255),
            static_cast<uint16_t>(COLOURISE.mBlue * 257 * COLOURISE.mAlpha / 255),
            static_cast<uint16_t>(COLOURISE.mAlpha * 257) };
        c->mMask = pixman_image_create_solid_fill(&colour);
        pixman_image_set_component_alpha(c->mMask, 1);
    }
    auto positions = Positions(SPRITES, SPRITE);
    // Plain and colourised sprites both use OVER and differ only by the mask. ADD sums the
    // premultiplied source with the screen and stops at the channel's maximum.
    pixman_op_t op = mode == SPRITE_ADDITIVE ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    return { [c, positions, op] {
                for (auto [x, y] : positions)
                    pixman_image_composite32(op, c->mSource->mImage, c->mMask, c->mScreen->mImage, 0, 0, 0, 0,
                        x, y, SPRITE, SPRITE);
            },
        int64_t(SPRITES) * SPRITE * SPRITE };
}

Work PixmanFill(int format)
{
    auto c = std::make_shared<PixmanCase>();
    c->mScreen = std::make_unique<PixmanScreen>(format);
    return { [c] {
                // 0x8080 is 128 x 257, the 16-bit form of alpha 128. Premultiplied black stays
                // zero in the colour channels.
                pixman_color_t half = { 0, 0, 0, 0x8080 };
                pixman_rectangle16_t all = { 0, 0, SCREEN_W, SCREEN_H };
                pixman_image_fill_rectangles(PIXMAN_OP_OVER, c->mScreen->mImage, &half, 1, &all);
            },
        int64_t(SCREEN_W) * SCREEN_H };
}

Work PixmanStretch(int format, bool up, bool fast)
{
    StretchCase sc = StretchOf(up);
    auto c = std::make_shared<PixmanCase>();
    c->mScreen = std::make_unique<PixmanScreen>(format);
    c->mSource = std::make_unique<PixmanSource>(Premultiplied(TileSource(400, 300)), 400, 300);
    pixman_transform t;
    // The transform leads from destination to source, so the scale is source over destination:
    // doubling uses 200 / 400 = 0.5 and halving 400 / 200 = 2. Turned round, each case would do
    // the other's work.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sc.mSource.mWidth) / sc.mDest.mWidth),
        pixman_double_to_fixed(double(sc.mSource.mHeight) / sc.mDest.mHeight));
    pixman_image_set_transform(c->mSource->mImage, &t);
    pixman_image_set_filter(
        c->mSource->mImage, fast ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    return { [c, sc] {
                pixman_image_composite32(PIXMAN_OP_OVER, c->mSource->mImage, nullptr, c->mScreen->mImage, 0,
                    0, 0, 0, sc.mDest.mX, sc.mDest.mY, sc.mDest.mWidth, sc.mDest.mHeight);
            },
        int64_t(sc.mDest.mWidth) * sc.mDest.mHeight };
}

// Built in the order it is applied to a destination point: move the pivot (x, y) to the origin,
// turn by minus the angle, then move to the source's centre (cx, cy). It is the inverse of the
// visible rotation, because pixman looks up a source position for each destination pixel.
void SetAffine(pixman_image_t* image, double angle, double cx, double cy, double x, double y)
{
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -x, -y);
    pixman_f_transform_rotate(&f, nullptr, std::cos(-angle), std::sin(-angle));
    pixman_f_transform_translate(&f, nullptr, cx, cy);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(image, &t);
}

Work PixmanRotated(int format, int size)
{
    auto c = std::make_shared<PixmanCase>();
    c->mScreen = std::make_unique<PixmanScreen>(format);
    c->mSource = std::make_unique<PixmanSource>(Premultiplied(SpritePixels(size, 5)), size, size);
    pixman_image_set_filter(c->mSource->mImage, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    auto positions = Positions(ROTATED, size * 2);
    auto angles = Angles(ROTATED);
    // The side of a square that holds the piece at any angle: its diagonal rounded up, plus two
    // pixels for the filtered edge. That gives 53 for 36 and 184 for 128. Destination pixels in
    // the box that map outside the source read as clear and leave the screen as it was.
    int box = static_cast<int>(std::ceil(size * std::numbers::sqrt2)) + 2;
    return { [c, positions, angles, size, box] {
                for (int i = 0; i < ROTATED; ++i) {
                    double cx = positions[i].first + size, cy = positions[i].second + size;
                    int left = static_cast<int>(cx) - box / 2, top = static_cast<int>(cy) - box / 2;
                    // The pivot is given relative to the box: with a centre at 100 and a box of
                    // 53, left is 74 and the pivot 26. Each piece has its own angle, so setting
                    // the transform is part of the timed work.
                    SetAffine(c->mSource->mImage, angles[i], size / 2.0, size / 2.0, cx - left, cy - top);
                    pixman_image_composite32(PIXMAN_OP_OVER, c->mSource->mImage, nullptr, c->mScreen->mImage,
                        0, 0, 0, 0, left, top, box, box);
                }
            },
        int64_t(ROTATED) * size * size };
}

#endif

// ---- SDL2 --------------------------------------------------------------------

#ifdef KOLVI_HAVE_SDL2

struct SdlCase {
    // Backs mSource, which SDL creates over this memory without copying or owning it, so the
    // vector must not change while the surface exists.
    std::vector<uint32_t> mSourcePixels;
    SDL_Surface* mScreen = nullptr;
    SDL_Surface* mSource = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    ~SdlCase()
    {
        // The renderer draws on mScreen and so goes before it. SDL_FreeSurface accepts null, which
        // covers the case that has no source.
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        SDL_FreeSurface(mSource);
        SDL_FreeSurface(mScreen);
    }
};

std::shared_ptr<SdlCase> MakeSdlCase(int format, std::vector<uint32_t> pixels, int width, int height)
{
    auto c = std::make_shared<SdlCase>();
    uint32_t code = format == FORMAT_888
        ? SDL_PIXELFORMAT_RGB888
        : (format == FORMAT_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
    c->mScreen = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, format == FORMAT_888 ? 32 : 16, code);
    c->mSourcePixels = std::move(pixels);
    // A width of zero asks for a screen alone, as the fill does. The pixels were moved into the
    // case just above, so the surface points at memory that lives as long as the case.
    if (width > 0) {
        c->mSource = SDL_CreateRGBSurfaceWithFormatFrom(
            c->mSourcePixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    }
    return c;
}

Work SdlCopy(int format)
{
    auto c = MakeSdlCase(format, ScreenPixels(), SCREEN_W, SCREEN_H);
    // SDL turns blending on for a surface with an alpha channel, so it has to be switched off to
    // get a plain copy.
    SDL_SetSurfaceBlendMode(c->mSource, SDL_BLENDMODE_NONE);
    return { [c] { SDL_BlitSurface(c->mSource, nullptr, c->mScreen, nullptr); },
        int64_t(SCREEN_W) * SCREEN_H };
}

Work SdlSprites(int format, int mode)
{
    auto c = MakeSdlCase(format, SpritePixels(SPRITE, 1), SPRITE, SPRITE);
    // SDL multiplies by alpha itself while blending, so the source keeps its straight colours,
    // unlike pixman's.
    SDL_SetSurfaceBlendMode(c->mSource, mode == SPRITE_ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (mode == SPRITE_COLOURISED) {
        // The colour and alpha factors stay on the surface and apply to each later blit, so they
        // are set once outside the timed work. Each is out of 255: alpha 160 turns an opaque
        // pixel's 255 into 160.
        SDL_SetSurfaceColorMod(c->mSource, static_cast<uint8_t>(COLOURISE.mRed),
            static_cast<uint8_t>(COLOURISE.mGreen), static_cast<uint8_t>(COLOURISE.mBlue));
        SDL_SetSurfaceAlphaMod(c->mSource, static_cast<uint8_t>(COLOURISE.mAlpha));
    }
    auto positions = Positions(SPRITES, SPRITE);
    return { [c, positions] {
                for (auto [x, y] : positions) {
                    // Made anew for each blit because SDL_BlitSurface writes the clipped rectangle
                    // back into it.
                    SDL_Rect to { x, y, SPRITE, SPRITE };
                    SDL_BlitSurface(c->mSource, nullptr, c->mScreen, &to);
                }
            },
        int64_t(SPRITES) * SPRITE * SPRITE };
}

// SDL has no blended fill of surfaces: its software renderer does it.
Work SdlFill(int format)
{
    auto c = MakeSdlCase(format, {}, 0, 0);
    c->mRenderer = SDL_CreateSoftwareRenderer(c->mScreen);
    SDL_SetRenderDrawBlendMode(c->mRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(c->mRenderer, 0, 0, 0, 128);
    return { [c] {
                SDL_Rect all { 0, 0, SCREEN_W, SCREEN_H };
                SDL_RenderFillRect(c->mRenderer, &all);
            },
        int64_t(SCREEN_W) * SCREEN_H };
}

// Fast: SDL_BlitScaled with blending. Filtered: SDL_SoftStretchLinear, a copy
// without blending (SDL has no filtered blend of surfaces), into a 32-bit screen.
Work SdlStretch(int format, bool up, bool fast)
{
    StretchCase sc = StretchOf(up);
    auto c = MakeSdlCase(fast ? format : FORMAT_888, TileSource(400, 300), 400, 300);
    SDL_SetSurfaceBlendMode(c->mSource, fast ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (!fast) {
        SDL_FreeSurface(c->mScreen);
        c->mScreen = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    return { [c, sc, fast] {
                SDL_Rect from { sc.mSource.mX, sc.mSource.mY, sc.mSource.mWidth, sc.mSource.mHeight };
                SDL_Rect to { sc.mDest.mX, sc.mDest.mY, sc.mDest.mWidth, sc.mDest.mHeight };
                if (fast)
                    SDL_BlitScaled(c->mSource, &from, c->mScreen, &to);
                else
                    SDL_SoftStretchLinear(c->mSource, &from, c->mScreen, &to);
            },
        int64_t(sc.mDest.mWidth) * sc.mDest.mHeight };
}

#endif

// ---- registration ------------------------------------------------------------

using Factory = std::function<Work()>;

void RunWork(benchmark::State& state, const Factory& factory)
{
    // Surfaces and pictures are built before the loop and so are not timed. The benchmark library
    // may call this several times while it looks for an iteration count, and each call starts with
    // a fresh case. Items are nominal pixels, which makes the rate pixels per second.
    Work work = factory();
    for (auto _ : state)
        work.mDraw();
    state.SetItemsProcessed(state.iterations() * work.mPixels);
}

// An empty factory means that there is no such peer, and nothing is registered for it. Ours and
// the peers get the same name, so results can be paired by it. The last parameter hides the C
// function of that name within this body.
void Register(const std::string& name, Factory ours, Factory pixman, Factory sdl, Factory memcpy = Factory())
{
    auto run
        = [](Factory factory) { return [factory](benchmark::State& state) { RunWork(state, factory); }; };
    KolviBench::RegisterOurs("surface " + name, run(ours));
    if (pixman)
        KolviBench::RegisterPeer("surface " + name, "pixman", run(pixman));
    if (sdl)
        KolviBench::RegisterPeer("surface " + name, "sdl", run(sdl));
    if (memcpy)
        KolviBench::RegisterPeer("surface " + name, "memcpy", run(memcpy));
}

#ifdef KOLVI_HAVE_PIXMAN
// Wraps the call in a factory that copies the loop variables, so the case is built when its
// benchmark runs and not while registering.
#define KOLVI_PIXMAN(call) Factory([=] { return call; })
#else
// Without the library the argument is dropped by the preprocessor, so the functions it names need
// not exist, and the empty factory registers no peer.
#define KOLVI_PIXMAN(call) Factory()
#endif
#ifdef KOLVI_HAVE_SDL2
#define KOLVI_SDL(call) Factory([=] { return call; })
#else
#define KOLVI_SDL(call) Factory()
#endif

// A namespace-scope initialiser, so registration happens during start-up, before main; the value
// itself carries nothing. Each of the two formats adds eleven names, and the 555 sample makes 23.
const int gRegistered = [] {
    for (int f : { FORMAT_888, FORMAT_565 }) {
        std::string fn = FormatName(f);
        // The memcpy peer joins only at 32-bit, where the source words and the screen's pixels
        // have the same size.
        Register(
            "Copy800x600/" + fn, [=] { return OursCopy(f); }, KOLVI_PIXMAN(PixmanCopy(f)),
            KOLVI_SDL(SdlCopy(f)), f == FORMAT_888 ? Factory(MemcpyCopy) : Factory());
        Register(
            "Sprite64/" + fn, [=] { return OursSprites(f, SPRITE_NORMAL); },
            KOLVI_PIXMAN(PixmanSprites(f, SPRITE_NORMAL)), KOLVI_SDL(SdlSprites(f, SPRITE_NORMAL)));
        Register(
            "SpriteColourised64/" + fn, [=] { return OursSprites(f, SPRITE_COLOURISED); },
            KOLVI_PIXMAN(PixmanSprites(f, SPRITE_COLOURISED)), KOLVI_SDL(SdlSprites(f, SPRITE_COLOURISED)));
        Register(
            "SpriteAdditive64/" + fn, [=] { return OursSprites(f, SPRITE_ADDITIVE); },
            KOLVI_PIXMAN(PixmanSprites(f, SPRITE_ADDITIVE)), KOLVI_SDL(SdlSprites(f, SPRITE_ADDITIVE)));
        Register(
            "FillTranslucent/" + fn, [=] { return OursFill(f); }, KOLVI_PIXMAN(PixmanFill(f)),
            KOLVI_SDL(SdlFill(f)));
        for (bool up : { true, false }) {
            std::string scale = up ? "x2" : "x0.5";
            Register(
                "StretchFast" + scale + "/" + fn, [=] { return OursStretch(f, up, true); },
                KOLVI_PIXMAN(PixmanStretch(f, up, true)), KOLVI_SDL(SdlStretch(f, up, true)));
            Register(
                "StretchFiltered" + scale + "/" + fn, [=] { return OursStretch(f, up, false); },
                KOLVI_PIXMAN(PixmanStretch(f, up, false)), Factory());
        }
        // SDL2 has no rotating blit between surfaces, so only pixman stands beside these two
        // sizes.
        for (int size : { 36, 128 }) {
            Register(
                "Rotated" + std::to_string(size) + "/" + fn, [=] { return OursRotated(f, size); },
                KOLVI_PIXMAN(PixmanRotated(f, size)), Factory());
        }
    }
    // One 555 sample.
    Register(
        "Sprite64/555", [] { return OursSprites(FORMAT_555, SPRITE_NORMAL); },
        KOLVI_PIXMAN(PixmanSprites(FORMAT_555, SPRITE_NORMAL)),
        KOLVI_SDL(SdlSprites(FORMAT_555, SPRITE_NORMAL)));
    return 0;
}();

} // namespace
