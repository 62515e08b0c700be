/*
 * Turns frames of the primary into 32-bit colour words and blends an overlay picture over them.
 * Frame conversion works row by row into a tightly packed vector, whose layout the blend expects.
 * A separate text check tells CPU renderers by their description. The functions keep no state
 * between calls.
 */
#include "platform/gfx/DDScreen.h"

#include "platform/gfx/PixelBits.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <string_view>

namespace Kolvi {

bool IsSoftwareRasteriser(const std::string& description)
{
    // Mesa's swrast calls itself "Software Rasterizer".
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // Only the description's letters are lowered before comparing, so a name added here must be in
    // lower case. An empty description matches none of them.
    for (std::string_view name : { "llvmpipe", "softpipe", "swrast", "software", "swiftshader" }) {
        const auto found = std::search(description.begin(), description.end(), name.begin(), name.end(),
            [&](char a, char b) { return lower(a) == b; });
        if (found != description.end())
            return true;
    }
    return false;
}

uint32_t DDPixelToArgb(uint32_t pixel, const DDPixelFormat& format)
{
    if ((format.mFlags & PIXEL_FORMAT_RGB) == 0) {
        // No palette is kept: an index shows as its grey level.
        const uint32_t v = pixel & 0xFF;
        return 0xFF000000u | v << 16 | v << 8 | v;
    }
    return 0xFF000000u | WidenChannel(pixel, format.mRedMask) << 16
        | WidenChannel(pixel, format.mGreenMask) << 8 | WidenChannel(pixel, format.mBlueMask);
}

void DDFrameToArgb(const DDFrame& frame, std::vector<uint32_t>& out)
{
    // A frame without pixels still yields a buffer of the full size, filled with zero words.
    out.assign(static_cast<size_t>(frame.mWidth) * frame.mHeight, 0);
    if (frame.mPixels == nullptr)
        return;
    const DDPixelFormat& f = frame.mFormat;
    const int bytes = f.BytesPerPixel();
    const bool rgb = (f.mFlags & PIXEL_FORMAT_RGB) != 0;
    const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
    for (int y = 0; y < frame.mHeight; ++y) {
        // Source rows are a pitch apart in bytes, while output rows follow each other without
        // padding.
        const uint8_t* row = frame.mPixels + static_cast<size_t>(y) * frame.mPitch;
        uint32_t* dest = out.data() + static_cast<size_t>(y) * frame.mWidth;
        for (int x = 0; x < frame.mWidth; ++x) {
            const uint32_t raw = ReadRawPixel(row + x * bytes, bytes);
            dest[x] = rgb ? channels.OpaqueArgb(raw) : DDPixelToArgb(raw, f);
        }
    }
}

void DDComposeOverlay(const DDOverlay& overlay, std::vector<uint32_t>& frame, int width, int height)
{
    // Both buffers must cover their stated sizes, otherwise the frame is left as it was.
    if (overlay.mPixels.size() < static_cast<size_t>(overlay.mWidth) * overlay.mHeight
        || frame.size() < static_cast<size_t>(width) * height)
        return;
    for (int y = 0; y < overlay.mHeight; ++y) {
        const int fy = overlay.mY + y;
        // Parts hanging over an edge are skipped pixel by pixel, so the overlay's position may be
        // negative.
        if (fy < 0 || fy >= height)
            continue;
        for (int x = 0; x < overlay.mWidth; ++x) {
            const int fx = overlay.mX + x;
            if (fx < 0 || fx >= width)
                continue;
            const uint32_t src = overlay.mPixels[static_cast<size_t>(y) * overlay.mWidth + x];
            uint32_t& dst = frame[static_cast<size_t>(fy) * width + fx];
            const uint32_t a = src >> 24;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t s8 = (src >> shift) & 0xFF;
                const uint32_t d8 = (dst >> shift) & 0xFF;
                // Adding 127 rounds the division to nearest: 255 at alpha 128 over 0 gives (32640
                // + 127) / 255 = 128. Alpha 0 keeps the frame's value and alpha 255 takes the
                // overlay's.
                out |= ((s8 * a + d8 * (255 - a) + 127) / 255) << shift;
            }
            dst = out;
        }
    }
}

} // namespace Kolvi
