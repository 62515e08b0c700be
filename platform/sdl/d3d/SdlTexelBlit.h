#pragma once

#include "platform/gfx/DDTypes.h"

#include <cstdint>
#include <vector>

// Blits of a texture one texel to one pixel, for the 3D device over SDL's
// renderer: what a texture's rows hold, and how such a blit splits into
// texels copied as they are and texels drawn (blended). Plain geometry: no
// SDL here.

namespace Kolvi {

// What a texture row holds, for cutting blits to the texels that matter:
// the columns first..end (exclusive) between its first and last texel that
// is not clear (empty when the row is all clear), and its longest run of
// opaque texels (alpha 255; empty when it has none).
struct SdlTexelRow {
    int16_t mFirst = 0;
    int16_t mEnd = 0;
    int16_t mOpaqueFirst = 0;
    int16_t mOpaqueEnd = 0;
};

// The row's spans, from its ARGB texels.
SdlTexelRow MeasureTexelRow(const uint32_t* texels, int width);

// Rows of a texture taken together when a blit is cut to its texels: each
// band of rows is cut to the columns its texels need.
constexpr int kTexelBandRows = 16;

// The columns [left, right) of a texture width x height texels big that rows
// top..bottom and margin rows around them hold texels that are not clear in;
// left >= right when they hold none.
void TexelBandColumns(
    const SdlTexelRow* rows, int width, int height, int top, int bottom, int margin, int& left, int& right);

// The pixels of both rectangles (empty when they do not meet).
DDRect IntersectRects(const DDRect& a, const DDRect& b);

// A texture drawn one texel to one pixel onto whole pixels: the pixels
// [mPixels] show the texels from (mTexelX, mTexelY) on, rows and columns in
// the same direction.
struct SdlTexelBlit {
    DDRect mPixels;
    int mTexelX = 0;
    int mTexelY = 0;
};

// How such a blit is drawn: copies of texels put in place as they are, and
// the rest drawn as before (blended); the pixels left out would blend
// nothing in.
struct SdlTexelBlitPlan {
    std::vector<SdlTexelBlit> mCopies; // cut to the clip rectangle
    std::vector<SdlTexelBlit> mDrawn;
};

// Plans a blit of a texture of width x height texels, rows as measured.
// Opaque: the draw writes the texels whatever their alpha (no blending);
// otherwise they are blended over the target and only opaque texels are
// copied, the rest drawn with a margin of texels around what is not clear
// (for filtering). Copies narrower than a few pixels are drawn instead.
// False, with nothing planned, when the blit does not lie inside the
// texture.
bool PlanTexelBlit(const SdlTexelBlit& blit, int width, int height, const SdlTexelRow* rows, bool opaque,
    int margin, const DDRect& clip, SdlTexelBlitPlan& plan);

} // namespace Kolvi
