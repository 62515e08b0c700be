#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/PixelBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using Kolvi::ChannelBits;
using Kolvi::NarrowChannel;
using Kolvi::WidenChannel;

namespace {

// Pixels that exercise every bit of a word: walking ones, walking zeros and
// a spread of mixed words.
uint32_t TestPixel(int i)
{
    if (i < 32)
        return 1u << i;
    if (i < 64)
        return ~(1u << (i - 32));
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
    return x ^ (x >> 13) ^ (x << 7);
}

} // namespace

// Every contiguous mask (each width at each place), the empty one and a few
// broken ones: the worked-out channel gives the per-pixel answers.
TEST(ChannelBits, MatchesThePerPixelChannelsForEveryMask)
{
    std::vector<uint32_t> masks = { 0, 0x00F0F000u, 0x80000001u, 0x00000505u, 0xF0F0F0F0u, 0x00101010u };
    for (int width = 1; width <= 32; ++width)
        for (int shift = 0; shift + width <= 32; ++shift)
            masks.push_back(static_cast<uint32_t>((width == 32 ? ~0ull : ((1ull << width) - 1)) << shift));
    for (uint32_t mask : masks) {
        const ChannelBits channel(mask);
        for (int i = 0; i < 600; ++i) {
            const uint32_t pixel = TestPixel(i);
            ASSERT_EQ(channel.Widen(pixel), WidenChannel(pixel, mask)) << std::hex << mask << " " << pixel;
        }
        for (uint32_t value = 0; value < 256; ++value)
            ASSERT_EQ(channel.Narrow(value), NarrowChannel(value, mask)) << std::hex << mask << " " << value;
    }
}

TEST(ChannelBits, WidensAndNarrowsTheUsualFormats)
{
    struct Case {
        uint32_t mask;
        uint32_t pixel;
        uint32_t widened;
        uint32_t byte;
        uint32_t narrowed;
    };
    const Case cases[] = {
        { 0xF800, 0xF800, 0xFF, 0x84, 0x8000 }, // 565 red: 10000 -> 0x84
        { 0x07E0, 0x0420, 0x86, 0x84, 0x0420 }, // 565 green: 100001 -> 10000110
        { 0x001F, 0x0011, 0x8C, 0x8C, 0x0011 }, // 10001 -> 10001100
        { 0x7C00, 0x0400, 0x08, 0x08, 0x0400 }, // 555 red: 00001 -> 00001000
        { 0x0F00, 0x0A00, 0xAA, 0xAA, 0x0A00 }, // 4-bit: nibble repeated
        { 0xFF0000, 0x123456, 0x12, 0x12, 0x120000 },
        { 0x3FF00000, 0x3FF00000, 0xFF, 0x80, 0x20000000 }, // 10 bits: the top eight
    };
    for (const Case& c : cases) {
        const ChannelBits channel(c.mask);
        EXPECT_EQ(channel.Widen(c.pixel), c.widened) << std::hex << c.mask;
        EXPECT_EQ(channel.Narrow(c.byte), c.narrowed) << std::hex << c.mask;
    }
}

// Each texture format's texels read channel by channel, the plain way.
TEST(TexelConverter, MatchesThePlainChannels)
{
    const Kolvi::DDPixelFormat formats[]
        = { Kolvi::TextureFormatA8R8G8B8(), Kolvi::TextureFormatA4R4G4B4(), Kolvi::TextureFormatR5G6B5() };
    for (const Kolvi::DDPixelFormat& format : formats) {
        const Kolvi::TexelConverter convert(format);
        for (int i = 0; i < 600; ++i) {
            uint8_t texel[4];
            const uint32_t pixel = TestPixel(i);
            std::memcpy(texel, &pixel, 4);
            const uint32_t raw = format.mBitCount == 16 ? (pixel & 0xFFFF) : pixel;
            const uint32_t alpha = format.mAlphaMask != 0 ? WidenChannel(raw, format.mAlphaMask) : 0xFF;
            const uint32_t want = alpha << 24 | WidenChannel(raw, format.mRedMask) << 16
                | WidenChannel(raw, format.mGreenMask) << 8 | WidenChannel(raw, format.mBlueMask);
            ASSERT_EQ(convert(texel), want) << format.mBitCount << " " << i;
        }
    }
    uint8_t texel[4] = { 0x11, 0x84, 0, 0 }; // 0x8411 in R5G6B5: 10000 100000 10001
    EXPECT_EQ(Kolvi::TexelConverter(Kolvi::TextureFormatR5G6B5())(texel), 0xFF84828Cu);
}
