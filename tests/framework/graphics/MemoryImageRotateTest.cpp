#include "DrawTestSupport.h"

#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImageRotate.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cmath>
#include <numbers>

using Kolvi::Color;
using Kolvi::MemoryImage;
using Kolvi::Rect;
using Kolvi::RectD;
using namespace DrawReference;
using namespace DrawTest;

namespace {

Pixels Rotate(const Pixels& source, const Pixels& start, float x, float y, double angle,
    const Color& c = Color::White, int drawMode = 0)
{
    MemoryImage src, dest;
    Load(src, source);
    Load(dest, start);
    dest.BlitRotated(&src, x, y, Rect(0, 0, source.mWidth, source.mHeight),
        Rect(0, 0, start.mWidth, start.mHeight), c, drawMode, angle, 0, 0);
    return Read(dest);
}

} // namespace

TEST(RotatedBounds, BoxOfTheTurnedCornersCutByTheClip)
{
    RectD bounds;
    ASSERT_TRUE(Kolvi::ComputeRotatedBounds(3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 100, 100), 0, bounds, 0, 0));
    EXPECT_EQ(bounds, RectD(3, 2, 5, 4));
    ASSERT_TRUE(Kolvi::ComputeRotatedBounds(3, 2, Rect(0, 0, 5, 4), Rect(0, 0, 6, 100), 0, bounds, 0, 0));
    EXPECT_EQ(bounds, RectD(3, 2, 3, 4));
    EXPECT_FALSE(Kolvi::ComputeRotatedBounds(30, 2, Rect(0, 0, 5, 4), Rect(0, 0, 6, 6), 0, bounds, 0, 0));
    // A quarter turn about the corner stands the rectangle up above it.
    ASSERT_TRUE(Kolvi::ComputeRotatedBounds(
        10, 10, Rect(0, 0, 4, 3), Rect(0, 0, 100, 100), std::numbers::pi / 2, bounds, 0, 0));
    EXPECT_NEAR(bounds.mX, 10, 1e-5);
    EXPECT_NEAR(bounds.mY, 6, 1e-5);
    EXPECT_NEAR(bounds.mWidth, 3, 1e-5);
    EXPECT_NEAR(bounds.mHeight, 4, 1e-5);
}

TEST(MemoryImageRotate, IntegerPositionLosesTheFirstColumnAndDims)
{
    Pixels got = Rotate(Uniform(5, 4, 0xFFFFFFFF), Uniform(12, 10, 0), 3, 2, 0);
    Pixels want = Uniform(12, 10, 0);
    // Columns x + 1 .. x + W - 2, rows y .. y + H - 2; 255 * 254 / 256 -> 253.
    for (int y = 2; y <= 4; ++y)
        for (int x = 4; x <= 6; ++x)
            want.At(x, y) = 0xFFFDFDFD;
    EXPECT_EQ(FirstDifference(got, want), "");
}

TEST(MemoryImageRotate, HalfPixelPositionMixesTwoColumns)
{
    Pixels source = Uniform(5, 3, 0xFFFFFFFF);
    for (int y = 0; y < 3; ++y)
        source.At(0, y) = 0xFF000000;
    Pixels got = Rotate(source, Uniform(12, 10, 0), 3.5f, 2, 0);
    // u = 0.5: weights 32766 and 32768 give coverage 127 from each column.
    EXPECT_EQ(got.At(4, 2), 0xFF7E7E7Eu);
    EXPECT_EQ(got.At(3, 2), 0u);
    EXPECT_EQ(got.At(5, 2), 0xFFFDFDFDu);
}

TEST(MemoryImageRotate, QuarterTurnSkipsRowsOutsideTheSource)
{
    Pixels source = Uniform(4, 3, 0);
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 4; ++u)
            source.At(u, v) = Join(255, 10 + 40 * u, 20 + 60 * v, 200);
    Pixels got = Rotate(source, Uniform(20, 20, 0), 10, 10, std::numbers::pi / 2);
    // cos16 = 0 and sin16 = 65536: rows 6 and 7 start at u = 4 and 3, at least
    // W - 1, and are skipped; rows 8 and 9 sample u = 2 and 1, column 11 v = 1.
    Pixels want = Uniform(20, 20, 0);
    auto dim = [](uint32_t p) {
        Argb a = Split(p);
        return Join(255, a.r * 254 / 256, a.g * 254 / 256, a.b * 254 / 256);
    };
    want.At(11, 8) = dim(source.At(2, 1));
    want.At(11, 9) = dim(source.At(1, 1));
    EXPECT_EQ(FirstDifference(got, want), "");
}

TEST(MemoryImageRotate, Values)
{
    // Coverage 128 (alpha 129) onto a transparent pixel: D = 128, alpha 127,
    // channel 2 * floor(128 * 201 / 256).
    EXPECT_EQ(Rotate(Uniform(3, 2, 0x81C9C9C9), Uniform(4, 4, 0), 0, 0, 0).At(1, 0), 0x7FC8C8C8u);
    // Clear taps leave the destination alone.
    EXPECT_EQ(Rotate(Uniform(3, 2, 0x00FFFFFF), Uniform(4, 4, 0x12345678), 0, 0, 0.3).mWords,
        Uniform(4, 4, 0x12345678).mWords);
    // Additive: 0x10 + floor(254 * 128 / 256) = 0x8F, alpha kept.
    EXPECT_EQ(Rotate(Uniform(3, 2, 0xFF808080), Uniform(4, 4, 0x40101010), 0, 0, 0, Color::White, 1).At(1, 0),
        0x408F8F8Fu);
}

TEST(MemoryImageRotate, NothingToDrawCountsNoChange)
{
    MemoryImage src, dest;
    Load(src, Uniform(4, 4, 0xFFFFFFFF));
    Load(dest, Uniform(8, 8, 0));
    Kolvi::Image notMemory;
    int before = dest.mChangeCount;
    dest.BlitRotated(&notMemory, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, 0.5, 2, 2);
    dest.BlitRotated(&src, 20, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, 0.5, 2, 2);
    dest.BlitRotated(&src, 1, 1, Rect(1, 1, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, 0.5, 2, 2);
    dest.BlitRotated(&src, 1, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, std::nan(""), 2, 2);
    EXPECT_EQ(dest.mChangeCount, before);
    dest.BlitSubpixel(&src, 1.25f, 1, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0);
    EXPECT_EQ(dest.mChangeCount, before + 1);
}

TEST(MemoryImageRotate, SubpixelIsAnUnturnedRotation)
{
    Material material(3);
    Pixels source = material.Picture(7, 6), start = material.Picture(12, 12);
    MemoryImage src, a, b;
    Load(src, source);
    Load(a, start);
    Load(b, start);
    a.BlitSubpixel(&src, 2.3f, 1.7f, Rect(0, 0, 7, 6), Rect(0, 0, 12, 12), Color(90, 80, 70, 60), 1);
    b.BlitRotated(&src, 2.3f, 1.7f, Rect(0, 0, 7, 6), Rect(0, 0, 12, 12), Color(90, 80, 70, 60), 1, 0, 0, 0);
    EXPECT_EQ(Read(a).mWords, Read(b).mWords);
}

// Random sources, angles, centres, positions, clips, colours and modes; the
// plain version also checks that no visited pixel reads outside the source
// rectangle.
TEST(MemoryImageRotate, MatchesThePlainRules)
{
    Material material(99);
    const double special[]
        = { 0, std::numbers::pi / 2, std::numbers::pi, -std::numbers::pi / 2, 1e-7, std::numbers::pi / 4 };
    int drawn = 0;
    auto levels = KernelLevels();
    for (int round = 0; round < 1000; ++round) {
        // Every kernel level in turn (the AVX2 level has a loop of its own).
        KernelLevelScope scope(levels[static_cast<size_t>(round / 4) % levels.size()]);
        bool palette = round % 4 == 0;
        Pixels source = palette ? material.FewColours(material.Between(1, 24), material.Between(1, 24), 40)
                                : material.Picture(material.Between(1, 24), material.Between(1, 24));
        Pixels start = material.Picture(material.Between(4, 40), material.Between(4, 40));
        Rect sourceRect = material.Part(source.mWidth, source.mHeight);
        Rect clip = material.Next(10) < 6 ? Rect(0, 0, start.mWidth, start.mHeight)
                                          : material.Part(start.mWidth, start.mHeight);
        double angle = material.Next(3) == 0 ? special[material.Next(6)] : (material.Unit() - 0.5) * 14;
        float cx = static_cast<float>(material.Unit() * sourceRect.mWidth);
        float cy = static_cast<float>(material.Unit() * sourceRect.mHeight);
        // The centre of the turn lands somewhere in the clip, so that the
        // turned part mostly overlaps it; half the time on whole pixels.
        bool whole = material.Next(2) == 0;
        float x = static_cast<float>(
            clip.mX + material.Next(clip.mWidth + 1) - cx + (whole ? 0 : material.Unit()));
        float y = static_cast<float>(
            clip.mY + material.Next(clip.mHeight + 1) - cy + (whole ? 0 : material.Unit()));
        if (whole) {
            x = std::floor(x);
            y = std::floor(y);
        }
        Color c = material.Next(2) ? Color::White : material.Colour();
        int mode = material.Next(2);

        MemoryImage src, dest;
        Load(src, source);
        if (palette) {
            ASSERT_TRUE(src.Palettize());
        }
        Load(dest, start);
        dest.BlitRotated(&src, x, y, sourceRect, clip, c, mode, angle, cx, cy);
        Pixels want = start;
        ASSERT_TRUE(Rotated(want, source, x, y, sourceRect, clip, c, mode, angle, cx, cy))
            << "round " << round;
        ASSERT_EQ(FirstDifference(Read(dest), want), "")
            << "round " << round << " at " << LevelName(Kolvi::GetPixelKernelLevel());
        drawn += want.mWords != start.mWords;
        if (palette) {
            ASSERT_EQ(src.mBits, nullptr);
        }
    }
    // Many rounds draw something (thin or clear parts draw nothing).
    EXPECT_GT(drawn, 350);
}

// Larger sources turned through many angles: the clipped spans never leave
// the source, so the plain version never finds a tap outside.
TEST(MemoryImageRotate, SpansStayInsideTheSource)
{
    Material material(7);
    Pixels source = material.Picture(37, 29);
    for (int step = 0; step < 180; ++step) {
        double angle = step * std::numbers::pi / 90 + (step % 3) * 1e-9;
        Pixels dest = Uniform(64, 64, 0);
        ASSERT_TRUE(Rotated(dest, source, 12.5f + step % 7 * 0.1f, 14, Rect(0, 0, 37, 29), Rect(0, 0, 64, 64),
            Color::White, 0, angle, 18.5f, 14.5f))
            << "step " << step;
    }
}

// Long spans (whole groups of eight and a masked rest) through every rule at
// every kernel level, against the plain rules.
TEST(MemoryImageRotate, LongSpansMatchThePlainRulesAtEveryLevel)
{
    Material material(41);
    Pixels source = material.Picture(37, 29), start = material.Picture(70, 64);
    const Color colours[] = { Color::White, Color(200, 90, 30, 170) };
    const double angles[] = { 0, 0.05, std::numbers::pi / 6, 2.5, -1.1 };
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        for (double angle : angles) {
            for (int mode = 0; mode < 2; ++mode) {
                for (const Color& c : colours) {
                    MemoryImage src, dest;
                    Load(src, source);
                    Load(dest, start);
                    Rect clip(2, 3, 65, 58);
                    dest.BlitRotated(&src, 14.3f, 17.6f, Rect(0, 0, 37, 29), clip, c, mode, angle, 18.5f, 14.5f);
                    Pixels want = start;
                    ASSERT_TRUE(
                        Rotated(want, source, 14.3f, 17.6f, Rect(0, 0, 37, 29), clip, c, mode, angle, 18.5f, 14.5f));
                    ASSERT_NE(want.mWords, start.mWords);
                    ASSERT_EQ(FirstDifference(Read(dest), want), "")
                        << LevelName(level) << " angle " << angle << " mode " << mode << " colour "
                        << (c == Color::White ? "white" : "tinted");
                }
            }
        }
    }
}

namespace {

// A host whose additive drawing saturates at 200 instead of 255.
class LowCeilingHost : public Kolvi::ImageHost {
public:
    LowCeilingHost()
    {
        for (int i = 0; i < 512; ++i)
            mTable[i] = static_cast<uint8_t>(std::min(i, 200));
    }
    const uint8_t* GetSaturationTable() const override { return mTable; }

private:
    uint8_t mTable[512];
};

} // namespace

TEST(MemoryImageRotate, AdditiveKeepsTheHostsOwnSaturationAtEveryLevel)
{
    LowCeilingHost host;
    Pixels source = Uniform(20, 12, 0xFFC0C0C0), start = Uniform(30, 24, 0xFF808080);
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        MemoryImage src, dest(&host);
        Load(src, source);
        Load(dest, start);
        dest.BlitRotated(&src, 3, 4, Rect(0, 0, 20, 12), Rect(0, 0, 30, 24), Color::White, 1, 0.0, 0, 0);
        // A covered pixel: 0x80 + 0xBF held to 200 (0xC8).
        EXPECT_EQ(Read(dest).At(8, 8), 0xFFC8C8C8u) << LevelName(level);
        EXPECT_EQ(Read(dest).At(0, 0), 0xFF808080u) << LevelName(level);
    }
}

namespace {

using namespace Kolvi::MemoryImageRotateDetail;
using Kolvi::RotatedSampling::RowSpan;

// Angles whose steps are one source pixel across and none down: the blit
// walks them as translations. 2 pi leaves a sine of about -2.4e-16, so that
// a row's u may move in its last bit from one row to the next.
const double kTranslationAngles[] = { 0.0, 1e-9, -1e-9, 2 * std::numbers::pi };

// A destination of the kind asked: all opaque, all of random alpha, or
// opaque with translucent pixels here and there.
Pixels Destination(Material& material, int width, int height, int kind)
{
    Pixels d = material.Picture(width, height);
    for (uint32_t& p : d.mWords) {
        if (kind == 0 || (kind == 2 && material.Next(9) != 0))
            p |= 0xFF000000u;
    }
    return d;
}

// The source, as picture, palette or opaque picture.
Pixels Source(Material& material, int width, int height, int kind)
{
    if (kind == 1)
        return material.FewColours(width, height, material.Between(1, 30));
    Pixels s = material.Picture(width, height);
    if (kind == 2) {
        for (uint32_t& p : s.mWords)
            p |= 0xFF000000u;
    }
    return s;
}

} // namespace

// A translation (angle nought, or near enough for the steps) at random
// fractional and whole positions, over every rule, source kind and
// destination kind, at every kernel level: the blit matches the plain rules
// of the general walk, pixel for pixel.
TEST(MemoryImageTranslate, MatchesThePlainRulesAtEveryLevel)
{
    ASSERT_TRUE(Kolvi::RotatedSampling::IsTranslation(Kolvi::RotatedSampling::StepsOf(2 * std::numbers::pi)));
    ASSERT_FALSE(Kolvi::RotatedSampling::IsTranslation(Kolvi::RotatedSampling::StepsOf(1e-6)));
    Material material(2024);
    int drawn = 0;
    const auto levels = KernelLevels();
    for (int round = 0; round < 1200; ++round) {
        KernelLevelScope scope(levels[static_cast<size_t>(round) % levels.size()]);
        const int sourceKind = material.Next(3);
        Pixels source = Source(material, material.Between(2, 40), material.Between(2, 24), sourceKind);
        Pixels start = Destination(material, material.Between(4, 90), material.Between(4, 40), material.Next(3));
        Rect sourceRect = material.Next(3) == 0 ? material.Part(source.mWidth, source.mHeight)
                                                : Rect(0, 0, source.mWidth, source.mHeight);
        Rect clip = material.Next(3) == 0 ? material.Part(start.mWidth, start.mHeight)
                                          : Rect(0, 0, start.mWidth, start.mHeight);
        float x = static_cast<float>(material.Unit() * (start.mWidth + 8) - sourceRect.mWidth / 2 - 4);
        float y = static_cast<float>(material.Unit() * (start.mHeight + 8) - sourceRect.mHeight / 2 - 4);
        switch (material.Next(4)) {
        case 0: // whole pixels
            x = std::floor(x);
            y = std::floor(y);
            break;
        case 1: // a hair from whole pixels
            x = std::floor(x) + (material.Next(2) ? 1e-4f : -1e-4f);
            y = std::floor(y) + 0.5f;
            break;
        default:
            break;
        }
        const double angle = kTranslationAngles[material.Next(4)];
        const Color c = material.Next(2) ? Color::White : material.Colour();
        const int mode = material.Next(2);

        MemoryImage src, dest;
        Load(src, source);
        if (sourceKind == 1) {
            ASSERT_TRUE(src.Palettize());
        }
        Load(dest, start);
        dest.BlitRotated(&src, x, y, sourceRect, clip, c, mode, angle, 0, 0);
        Pixels want = start;
        ASSERT_TRUE(Rotated(want, source, x, y, sourceRect, clip, c, mode, angle, 0, 0)) << "round " << round;
        ASSERT_EQ(FirstDifference(Read(dest), want), "")
            << "round " << round << " at " << LevelName(Kolvi::GetPixelKernelLevel()) << " angle " << angle
            << " mode " << mode << " source kind " << sourceKind;
        drawn += want.mWords != start.mWords;
    }
    EXPECT_GT(drawn, 600);
}

// The translation's loops against the general walk's loops themselves, on
// the same rows: random sources, destinations and row starts with any
// fractions, every rule, both source forms, every kernel level, with the
// standard saturation table and another.
TEST(MemoryImageTranslate, RowsMatchTheGeneralRowsAtEveryLevel)
{
    Material material(77);
    uint8_t lowCeiling[512];
    for (int i = 0; i < 512; ++i)
        lowCeiling[i] = static_cast<uint8_t>(std::min(i, 200));
    const RotatedRule rules[]
        = { ROTATED_NORMAL, ROTATED_NORMAL_COLORED, ROTATED_ADDITIVE, ROTATED_ADDITIVE_COLORED };
    int changed = 0;
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        for (int round = 0; round < 400; ++round) {
            const int sourceKind = material.Next(3);
            const int sw = material.Between(2, 70), sh = material.Between(2, 12);
            Pixels source = Source(material, sw, sh, sourceKind);
            MemoryImage src;
            Load(src, source);
            if (sourceKind == 1) {
                ASSERT_TRUE(src.Palettize());
            }
            const Color c = Kolvi::PixelBlend::Clamped(material.Next(3) == 0 ? Color::White : material.Colour());
            const bool standard = material.Next(4) != 0;
            RotatedDraw draw { { Kolvi::SourcePixels::Of(src), 0, 0, static_cast<uint32_t>(c.mAlpha) }, c,
                Kolvi::PixelBlend::FactorsOf(c), standard ? Kolvi::DefaultSaturationTable() : lowCeiling };
            const RotatedRule rule = rules[material.Next(4)];
            const bool palette = draw.mTaps.mPixels.mBits == nullptr;

            // Rows of spans whose taps stay inside the source: u from 0 to
            // (W - 1 - count) pixels, v up to (H - 2) pixels and a fraction.
            const int width = material.Between(1, 80);
            Pixels start = Destination(material, width, sh, material.Next(3));
            std::vector<RowSpan> rows;
            for (int y = 0; y + 1 < sh; ++y) {
                const int count = material.Between(1, std::min(width, sw - 1));
                const int u = material.Between(0, sw - 1 - count) * 65536 + material.Next(65536);
                const int v = y * 65536 + (material.Next(4) == 0 ? 0 : material.Next(65536));
                if ((u >> 16) + count > sw - 1)
                    continue;
                rows.push_back(RowSpan { y, 0, width - count, count, u, v });
            }
            MemoryImage general, translated;
            Load(general, start);
            Load(translated, start);
            const RowTarget generalTarget { general.GetBits(), width, 65536, 0 };
            const RowTarget translatedTarget { translated.GetBits(), width, 65536, 0 };
            PickRotatedRows(rule, palette, false, level, standard)(
                draw, generalTarget, rows.data(), static_cast<int>(rows.size()));
            PickRotatedRows(rule, palette, true, level, standard)(
                draw, translatedTarget, rows.data(), static_cast<int>(rows.size()));
            ASSERT_EQ(FirstDifference(Read(translated), Read(general)), "")
                << LevelName(level) << " round " << round << " rule " << rule << " palette " << palette;
            changed += Read(general).mWords != start.mWords;
        }
    }
    EXPECT_GT(changed, 300 * static_cast<int>(KernelLevels().size()));
}

// Near nought a row's u still follows the sine: at positions a hair from
// half a pixel a tall source's rows start on both sides of the point where
// the last visited column changes, and each row keeps its own columns.
TEST(MemoryImageTranslate, RowsWhoseStartMovesKeepTheirOwnColumns)
{
    Material material(5);
    Pixels source = Source(material, 9, 120, 2);
    int drawn = 0;
    for (double angle : { 1e-8, -1e-8 }) {
        ASSERT_TRUE(Kolvi::RotatedSampling::IsTranslation(Kolvi::RotatedSampling::StepsOf(angle)));
        for (int k = -40; k <= 40; ++k) {
            float x = 10.5f;
            for (int step = 0; step < std::abs(k); ++step)
                x = std::nextafter(x, k < 0 ? 0.0f : 100.0f);
            Pixels start = Uniform(24, 130, 0xFF102030);
            MemoryImage src, dest;
            Load(src, source);
            Load(dest, start);
            dest.BlitRotated(&src, x, 2, Rect(0, 0, 9, 120), Rect(0, 0, 24, 130), Color::White, 0, angle, 0, 0);
            Pixels want = start;
            ASSERT_TRUE(Rotated(want, source, x, 2, Rect(0, 0, 9, 120), Rect(0, 0, 24, 130), Color::White, 0,
                angle, 0, 0));
            ASSERT_EQ(FirstDifference(Read(dest), want), "") << "x " << x << " angle " << angle;
            drawn += want.mWords != start.mWords;
        }
    }
    EXPECT_EQ(drawn, 162);
}
