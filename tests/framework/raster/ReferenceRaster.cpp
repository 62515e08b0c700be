/*
 * Draws one triangle into a 32-bit or 16-bit pixel buffer, in fixed point with 16 fraction bits.
 * Fill reads the format and the shading variant from the bits of its index, sorts the vertices by
 * y, and derives slopes for the edges and for the interpolated attributes. It then walks the rows
 * of the upper half and the lower half, and both halves share the running state of the long edge.
 * Each pixel gets a source colour and an alpha, then is skipped, written as opaque, or mixed by
 * the blend function for its format. Table wraps Fill in one plain function per index.
 */
#include "ReferenceRaster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

using Kolvi::RasterDrawColor;
using Kolvi::RasterFixedVertex;
using Kolvi::RasterTexture;

namespace RefRaster {

namespace {

using i128 = __int128;

// The cast goes through unsigned types so that a result outside 32 bits wraps modulo 2^32. Plus,
// Minus and Product rely on this, as plain int32_t arithmetic would be undefined on overflow.
int32_t Low32(i128 value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned __int128>(value)));
}
int64_t Low64(i128 value)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<unsigned __int128>(value)));
}
int32_t Plus(int32_t a, int32_t b)
{
    return Low32(i128(a) + i128(b));
}
int32_t Minus(int32_t a, int32_t b)
{
    return Low32(i128(a) - i128(b));
}

// 2^48 / d, a signed 64-bit division.
int64_t Reciprocal(int32_t d)
{
    // The divisor must not be zero, and the early returns and row tests in Fill ensure that. For a
    // height of 2.0 (0x20000) this gives 2^31; Product(0x40000, 2^31, 32) then gives 0x20000,
    // which is 4.0 / 2.0 = 2.0.
    return (int64_t(1) << 48) / int64_t(d);
}

// The 64-bit product of a and b (its low 64 bits), shifted right
// arithmetically, low 32 bits kept.
int32_t Product(int64_t a, int64_t b, int shift)
{
    return Low32(Low64(i128(a) * i128(b)) >> shift);
}

// Tells whether Product would lose high bits for the same factors. With d = 1, Reciprocal gives
// 2^48, and a difference of 1.0 (2^16) makes 2^64, far beyond 64 bits. Fill uses the answer to
// clamp edges whose slope is then meaningless.
bool ProductOverflows(int64_t a, int64_t b)
{
    i128 p = i128(a) * i128(b);
    return p > i128(INT64_MAX) || p < i128(INT64_MIN);
}

uint32_t Channel(uint32_t c, int shift)
{
    return (c >> shift) & 0xFF;
}

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

// Expects each source entry already multiplied by a and scaled by 256. L is the combined alpha
// plus one, and dividing by it turns the weighted sum back into a straight colour. With dA = 0, a
// = 128 and a straight channel of 255, the source is 127 * 256 = 32512, L is 128, and the channel
// becomes 254 with alpha 127.
uint32_t ComposeArgb(uint32_t d, uint32_t a, const uint32_t source[3])
{
    uint32_t dA = d >> 24;
    uint32_t L = 256 - (((256 - dA) * (256 - a)) >> 8);
    // L is zero when both alphas are zero; returning here avoids the division by zero below.
    if (L == 0)
        return d;
    uint32_t result = (L - 1) << 24;
    for (int i = 0; i < 3; ++i) {
        int shift = 16 - 8 * i;
        uint32_t destination = ((Channel(d, shift) * dA) >> 8) * (256 - a);
        result |= (((destination + source[i]) / L) & 0xFF) << shift;
    }
    return result;
}

uint32_t Field(uint32_t pixel, int shift, uint32_t mask)
{
    return (pixel >> shift) & mask;
}

} // namespace

uint32_t BlendStraightArgb(uint32_t d, uint32_t s, uint32_t a)
{
    const uint32_t source[3] = { ((Channel(s, 16) * a) >> 8) * 256, ((Channel(s, 8) * a) >> 8) * 256,
        ((Channel(s, 0) * a) >> 8) * 256 };
    return ComposeArgb(d, a, source);
}

// The colour in p already carries its alpha, so it is only scaled by 256. Multiplying by a again
// would darken it twice.
uint32_t BlendPremultipliedArgb(uint32_t d, uint32_t p, uint32_t a)
{
    const uint32_t source[3] = { Channel(p, 16) * 256, Channel(p, 8) * 256, Channel(p, 0) * 256 };
    return ComposeArgb(d, a, source);
}

uint32_t BlendGouraudArgb(uint32_t d, uint32_t R, uint32_t G, uint32_t B, uint32_t a)
{
    // The channels drop their fraction bits at different points, so equal inputs can give unequal
    // results. With a = 129 and 0x1FFFF in each channel, red and green come to 1 but blue to 0.
    // Making the three terms alike would change pixels.
    const uint32_t source[3]
        = { ((a * R) >> 24) * 256, (((G >> 8) * a) >> 16) * 256, (((B >> 16) * a) >> 8) * 256 };
    return ComposeArgb(d, a, source);
}

// The top byte of the result is zero, so callers add their own. Even a = 0 darkens a little: 255 *
// 255 >> 8 is 254.
uint32_t Fade888(uint32_t d, uint32_t a)
{
    uint32_t k = 255 - a;
    return Rgb((Channel(d, 16) * k) >> 8, (Channel(d, 8) * k) >> 8, (Channel(d, 0) * k) >> 8);
}

uint32_t Blend888(uint32_t d, uint32_t s, uint32_t a)
{
    uint32_t fade = Fade888(d, a);
    return 0xFF000000u
        | Rgb(((Channel(s, 16) * a) >> 8) + Channel(fade, 16), ((Channel(s, 8) * a) >> 8) + Channel(fade, 8),
            ((Channel(s, 0) * a) >> 8) + Channel(fade, 0));
}

uint32_t BlendPremultiplied888(uint32_t d, uint32_t p, uint32_t a)
{
    uint32_t fade = Fade888(d, a);
    // A sum above 255 wraps inside its own byte, because Rgb masks each channel. For p = 255, a =
    // 10 and d = 255 the sum is 255 + 244 = 499, stored as 243.
    return 0xFF000000u
        | Rgb(Channel(p, 16) + Channel(fade, 16), Channel(p, 8) + Channel(fade, 8),
            Channel(p, 0) + Channel(fade, 0));
}

uint32_t Pack565(uint32_t c)
{
    return (Channel(c, 16) >> 3) << 11 | (Channel(c, 8) >> 2) << 5 | (Channel(c, 0) >> 3);
}

uint32_t Fade565(uint32_t d, uint32_t a)
{
    // The weight is cut to five bits before it is used. For a = 128, k is 15, so a full red field
    // of 31 fades to 14 and a full green field of 63 to 29.
    uint32_t k = (255 - a) >> 3;
    return ((Field(d, 11, 31) * k) >> 5) << 11 | ((Field(d, 5, 63) * k) >> 5) << 5
        | ((Field(d, 0, 31) * k) >> 5);
}

uint32_t Blend565(uint32_t d, uint32_t s, uint32_t a)
{
    // Each shift takes the 16-bit product straight to its field width: 11 leaves five bits, 10
    // leaves six. For 255 at a = 128 this gives 15 for red and 31 for green.
    uint32_t source
        = ((Channel(s, 16) * a) >> 11) << 11 | ((Channel(s, 8) * a) >> 10) << 5 | ((Channel(s, 0) * a) >> 11);
    return (Fade565(d, a) + source) & 0xFFFF;
}

uint32_t BlendPremultiplied565(uint32_t d, uint32_t p, uint32_t a)
{
    // The words are added whole, so a field that exceeds its range carries into the field above
    // it, unlike the 888 form. The mask drops just what leaves bit 15.
    return (Fade565(d, a) + Pack565(p)) & 0xFFFF;
}

uint32_t Pack555(uint32_t c)
{
    return (Channel(c, 16) >> 3) << 10 | (Channel(c, 8) >> 3) << 5 | (Channel(c, 0) >> 3);
}

uint32_t Fade555(uint32_t d, uint32_t a)
{
    uint32_t k = (255 - a) >> 3;
    return ((Field(d, 10, 31) * k) >> 5) << 10 | ((Field(d, 5, 31) * k) >> 5) << 5
        | ((Field(d, 0, 31) * k) >> 5);
}

uint32_t Blend555(uint32_t d, uint32_t s, uint32_t a)
{
    uint32_t source
        = ((Channel(s, 16) * a) >> 11) << 10 | ((Channel(s, 8) * a) >> 11) << 5 | ((Channel(s, 0) * a) >> 11);
    return (Fade555(d, a) + source) & 0xFFFF;
}

uint32_t BlendPremultiplied555(uint32_t d, uint32_t p, uint32_t a)
{
    return (Fade555(d, a) + Pack555(p)) & 0xFFFF;
}

// Mixes the four texels around the point, weighting each by its alpha as well, so the result is
// premultiplied. The premultiplied blends rely on that.
uint32_t Filter(const RasterTexture& texture, int32_t su, int32_t sv)
{
    int32_t uf = static_cast<int32_t>(static_cast<uint32_t>(su) & 0xFFFF0000u);
    int32_t vf = static_cast<int32_t>(static_cast<uint32_t>(sv) & 0xFFFF0000u);
    int32_t i = Low32(i128(vf >> 16) * texture.width + (uf >> 16));
    auto texel = [&](int32_t index) -> uint32_t {
        // Only the linear index is checked. A negative index becomes a huge unsigned one and reads
        // as transparent black, while a neighbour past the right edge comes from the next row.
        uint32_t unsignedIndex = static_cast<uint32_t>(index);
        return unsignedIndex < texture.texelCount ? texture.bits[unsignedIndex] : 0u;
    };
    const uint32_t t[4] = { texel(i), texel(Plus(i, 1)), texel(Plus(i, texture.width)),
        texel(Plus(Plus(i, texture.width), 1)) };
    // Forcing the fraction to be odd keeps it and its complement within 1 to 0xFFFF, so the
    // products below fit in 32 bits. A fraction of zero would otherwise give 0x10000 * 0x10000,
    // which wraps to zero.
    uint32_t fu = (static_cast<uint32_t>(Minus(su, uf)) & 0xFFFE) + 1;
    uint32_t fv = (static_cast<uint32_t>(Minus(sv, vf)) & 0xFFFE) + 1;
    const uint32_t w[4] = { ((0x10000 - fu) * (0x10000 - fv)) >> 16, ((0x10000 - fv) * fu) >> 16,
        ((0x10000 - fu) * fv) >> 16, (fu * fv) >> 16 };
    uint32_t sumR = 0, sumG = 0, sumB = 0, alpha = 0;
    for (int k = 0; k < 4; ++k) {
        // Each weight is rounded down separately, so opaque texels lose a little alpha. Halfway
        // between four of them each weight is 63, and the alpha totals 252.
        uint32_t weight = (w[k] * (t[k] >> 24)) >> 16;
        sumR += (t[k] & 0xFF0000) * weight;
        sumG += (t[k] & 0xFF00) * weight;
        sumB += (t[k] & 0xFF) * weight;
        alpha += weight;
    }
    return (alpha & 0xFF) << 24 | (sumR >> 24) << 16 | ((sumG >> 16) & 0xFF) << 8 | ((sumB >> 8) & 0xFF);
}

namespace {

// Gives access to one row by column. Formats up to 0x20 use four bytes per pixel and the others
// two; mRow points into the caller's buffer.
struct Pixels {
    unsigned mFormat;
    char* mRow;

    uint32_t Read(int column) const
    {
        if (mFormat <= 0x20)
            return reinterpret_cast<uint32_t*>(mRow)[column];
        return reinterpret_cast<uint16_t*>(mRow)[column];
    }
    void Write(int column, uint32_t value) const
    {
        if (mFormat <= 0x20)
            reinterpret_cast<uint32_t*>(mRow)[column] = value;
        else
            reinterpret_cast<uint16_t*>(mRow)[column] = static_cast<uint16_t>(value);
    }
};

// Converts a source colour for writing without a blend. Format 0x00 forces the alpha byte to 255,
// while 0x20 stores the top byte as it comes.
uint32_t Opaque(unsigned format, uint32_t source)
{
    switch (format) {
    case 0x00:
        return source | 0xFF000000u;
    case 0x20:
        return source;
    case 0x40:
        return Pack565(source);
    default:
        return Pack555(source);
    }
}

uint32_t Blend(unsigned format, bool premultiplied, uint32_t d, uint32_t source, uint32_t a)
{
    switch (format) {
    case 0x00:
        return premultiplied ? BlendPremultipliedArgb(d, source, a) : BlendStraightArgb(d, source, a);
    case 0x20:
        return premultiplied ? BlendPremultiplied888(d, source, a) : Blend888(d, source, a);
    case 0x40:
        return premultiplied ? BlendPremultiplied565(d, source, a) : Blend565(d, source, a);
    default:
        return premultiplied ? BlendPremultiplied555(d, source, a) : Blend555(d, source, a);
    }
}

// Untextured gouraud pixel; returns whether the pixel is written.
bool Gouraud(unsigned format, uint32_t d, uint32_t A, uint32_t R, uint32_t G, uint32_t B, uint32_t& out)
{
    uint32_t colour = Rgb(R >> 16, G >> 16, B >> 16);
    // Alpha above 240.0 counts as opaque, and alpha of 8.0 or less leaves the pixel alone. Exactly
    // 0xF00000 still blends. The comparison is unsigned, so an interpolated value that has gone
    // below zero lands in the opaque branch.
    if (A > 0xF00000u) {
        switch (format) {
        case 0x00:
            out = 0xFF000000u | (R & 0xFFFF0000u) | ((G >> 8) & 0xFF00u) | ((B >> 16) & 0xFFu);
            break;
        case 0x20:
            out = 0xFF000000u | colour;
            break;
        case 0x40:
            out = ((R >> 8) & 0xF800) | ((G >> 13) & 0x07E0) | ((B >> 19) & 0x001F);
            break;
        default:
            out = ((R >> 9) & 0x7C00) | ((G >> 14) & 0x03E0) | ((B >> 19) & 0x001F);
            break;
        }
        return true;
    }
    if (A > 0x80000u) {
        uint32_t a = A >> 16;
        switch (format) {
        case 0x00:
            out = BlendGouraudArgb(d, R, G, B, a);
            break;
        case 0x20: {
            // Blend888 is not used here because it sets the top byte to 0xFF, whereas this path
            // leaves it zero.
            uint32_t fade = Fade888(d, a);
            out = Rgb(((Channel(colour, 16) * a) >> 8) + Channel(fade, 16),
                ((Channel(colour, 8) * a) >> 8) + Channel(fade, 8),
                ((Channel(colour, 0) * a) >> 8) + Channel(fade, 0));
            break;
        }
        case 0x40:
            out = Blend565(d, colour, a);
            break;
        default:
            out = Blend555(d, colour, a);
            break;
        }
        return true;
    }
    return false;
}

// Clears the top byte, so callers must carry alpha separately. A factor of 255 is not neutral: 255
// * 255 >> 8 is 254.
uint32_t TimesColour(uint32_t c, uint32_t red, uint32_t green, uint32_t blue)
{
    return Rgb((Channel(c, 16) * red) >> 8, (Channel(c, 8) * green) >> 8, (Channel(c, 0) * blue) >> 8);
}

// Filtered texels are premultiplied by texel alpha alone; this scales them by the remaining alpha
// before a premultiplied blend.
uint32_t TimesAlpha(uint32_t c, uint32_t alpha)
{
    return TimesColour(c, alpha, alpha, alpha);
}

// The order fixes the meaning of each slot in carried, dLong, dkdx, kLong and k. The pixel loop
// reads slots 0 to 3 as alpha and colour and slots 4 and 5 as texture coordinates by number.
int32_t RasterFixedVertex::*const ATTRIBUTES[6] = { &RasterFixedVertex::a, &RasterFixedVertex::r,
    &RasterFixedVertex::g, &RasterFixedVertex::b, &RasterFixedVertex::u, &RasterFixedVertex::v };

} // namespace

// Bits 0x60 of index select the format, 0x10 texturing, 0x08 texel alpha, 0x04 vertex colours,
// 0x02 the draw colour and 0x01 filtering. The records must hold three vertices, texture is needed
// when texturing, and colour is needed for an untextured triangle with 0x02. Nothing is clipped,
// so the triangle must already lie within the buffer.
void Fill(unsigned index, const RasterFixedVertex* records, void* bits, int pitch,
    const RasterTexture* texture, const RasterDrawColor* colour)
{
    const unsigned format = index & 0x60;
    const bool textured = index & 0x10;
    const bool vertexColours = index & 0x04;
    if (!textured && !vertexColours)
        return;

    // Works on copies, because the scaling below must not alter the caller's records. Textured
    // variants apply the draw colour per pixel instead.
    RasterFixedVertex v[3] = { records[0], records[1], records[2] };
    if (!textured && (index & 0x02)) {
        for (RasterFixedVertex& r : v) {
            r.a = static_cast<int32_t>((uint32_t(r.a) * uint32_t(colour->a)) >> 8);
            r.r = static_cast<int32_t>((uint32_t(r.r) * uint32_t(colour->r)) >> 8);
            r.g = static_cast<int32_t>((uint32_t(r.g) * uint32_t(colour->g)) >> 8);
            r.b = static_cast<int32_t>((uint32_t(r.b) * uint32_t(colour->b)) >> 8);
        }
    }
    bool carried[6] = { vertexColours, vertexColours, vertexColours, vertexColours, textured, textured };

    // Vertex order.
    const RasterFixedVertex* top = &v[0];
    const RasterFixedVertex* mid = &v[1];
    const RasterFixedVertex* bottom = nullptr;
    if (top->y > mid->y)
        std::swap(top, mid);
    if (mid->y > v[2].y) {
        bottom = mid;
        mid = &v[2];
    } else {
        bottom = &v[2];
    }
    // The third vertex may have moved into the middle and still be above top. For y values 2, 3, 1
    // the earlier steps leave top = 2 and mid = 1, and this swap puts them right.
    if (top->y > mid->y)
        std::swap(top, mid);

    // Rounds up to the first row at or below the vertex: 1.5 gives 2, and 2.0 stays 2. The bottom
    // row is excluded, so triangles that meet at a y do not both draw that row.
    const int32_t topRow = Plus(top->y, 0xFFFF) >> 16;
    const int32_t midRow = Plus(mid->y, 0xFFFF) >> 16;
    const int32_t bottomRow = Plus(bottom->y, 0xFFFF) >> 16;
    // Besides skipping triangles that cover no row, this guarantees that top and bottom differ in
    // y before the division that follows.
    if (topRow == bottomRow)
        return;

    const int64_t invLong = Reciprocal(Minus(bottom->y, top->y));
    const int32_t dxLong = Product(Minus(bottom->x, top->x), invLong, 32);
    const bool longWild = ProductOverflows(Minus(bottom->x, top->x), invLong);
    int32_t dLong[6] = {};
    for (int k = 0; k < 6; ++k)
        if (carried[k])
            dLong[k] = Product(Minus(bottom->*ATTRIBUTES[k], top->*ATTRIBUTES[k]), invLong, 32);

    // Where the long edge passes the height of the middle vertex. If the two coincide, the
    // triangle has no width and the reciprocal below would divide by zero.
    const int32_t xAtMid = Plus(top->x, Product(dxLong, Minus(mid->y, top->y), 16));
    if (xAtMid == mid->x)
        return;
    const bool longOnLeft = xAtMid < mid->x;

    const int64_t invWidth = Reciprocal(Minus(mid->x, xAtMid));
    int32_t dkdx[6] = {};
    for (int k = 0; k < 6; ++k) {
        if (!carried[k])
            continue;
        // Compares the middle vertex with the long edge at the same height. If an attribute rises
        // by 10.0 from top to mid while the long edge gains 2.0 per row over 3 rows, the change is
        // 4.0; across 8 pixels that is 0.5 per pixel. A negative width flips both signs, so the
        // step still points right.
        int64_t alongLong = Low64(i128(dLong[k]) * i128(Minus(mid->y, top->y))) >> 16;
        int64_t change = int64_t(mid->*ATTRIBUTES[k]) - int64_t(top->*ATTRIBUTES[k]) - alongLong;
        dkdx[k] = Product(change, invWidth, 32);
    }

    // Distance from the top vertex down to the first drawn row. For y = 1.25 that row is 2 and the
    // distance 0.75, and the edge values are advanced by it so that sampling starts on the row
    // itself.
    const int32_t yPre = Minus(Low32(i128(topRow) * 65536), top->y);
    int32_t xLong = Plus(top->x, Product(dxLong, yPre, 16));
    int32_t kLong[6] = {};
    for (int k = 0; k < 6; ++k)
        if (carried[k])
            kLong[k] = Plus(top->*ATTRIBUTES[k], Product(dLong[k], yPre, 16));

    const bool wide = format <= 0x20;
    // The pitch is in bytes and is rounded down to whole pixels: 10 bytes at four per pixel give a
    // step of 8. A negative pitch that is a multiple of the pixel size survives, because the
    // multiplication wraps back to it.
    const int32_t pixelsPerRow = static_cast<int32_t>(static_cast<uint32_t>(pitch) >> (wide ? 2 : 1));
    const int32_t rowBytes = Low32(i128(pixelsPerRow) * (wide ? 4 : 2));
    char* row = static_cast<char*>(bits) + ptrdiff_t(topRow) * rowBytes;

    const RasterDrawColor d = colour ? *colour : RasterDrawColor();
    const unsigned variant = index & 0x0F;

    // An edge whose slope overflowed is held between the x values of its two ends; other edges
    // pass unchanged.
    auto clampEdge = [](bool wild, int32_t x, int32_t from, int32_t to) {
        return wild ? std::clamp(x, std::min(from, to), std::max(from, to)) : x;
    };

    // Draws the rows between the long edge and one short edge. It advances xLong, kLong and row by
    // reference, so the upper half must run first and the lower half carries on from where it
    // stopped.
    auto halfRows = [&](int32_t rows, int32_t xShort, int32_t dxShort, bool shortWild, int32_t shortFrom,
                        int32_t shortTo) {
        for (int32_t n = 0; n < rows; ++n) {
            int32_t longX = clampEdge(longWild, xLong, top->x, bottom->x);
            int32_t shortX = clampEdge(shortWild, xShort, shortFrom, shortTo);
            int32_t xLeft = longOnLeft ? longX : shortX;
            int32_t xRight = longOnLeft ? shortX : longX;
            // Both ends round up, and the right one is excluded. A span from 2.25 to 5.0 covers
            // columns 3 and 4, and a count of zero or less draws nothing.
            int32_t first = static_cast<int32_t>(static_cast<uint32_t>(Plus(xLeft, 0xFFFF)) & 0xFFFF0000u);
            int32_t last = static_cast<int32_t>(static_cast<uint32_t>(Plus(xRight, 0xFFFF)) & 0xFFFF0000u);
            int32_t count = Minus(last, first) >> 16;
            int32_t k[6] = {};
            // The attributes are known on the long edge, so the offset is measured from longX even
            // when that edge is on the right; the distance is then negative.
            for (int j = 0; j < 6; ++j)
                if (carried[j])
                    k[j] = Plus(kLong[j], Product(dkdx[j], Minus(first, longX), 16));
            Pixels pixels { format, row };
            // Only Filter uses the coordinates moved back by half a texel; the unfiltered lookup
            // truncates k[4] and k[5] as they are.
            int32_t su = Minus(k[4], 0x8000);
            int32_t sv = Minus(k[5], 0x8000);
            for (int32_t i = 0; i < count; ++i) {
                int column = (first >> 16) + i;
                uint32_t A = uint32_t(k[0]), R = uint32_t(k[1]), G = uint32_t(k[2]), B = uint32_t(k[3]);
                if (!textured) {
                    uint32_t out = 0;
                    if (Gouraud(format, pixels.Read(column), A, R, G, B, out))
                        pixels.Write(column, out);
                } else {
                    uint32_t T = 0, F = 0;
                    if (variant & 0x01) {
                        F = Filter(*texture, su, sv);
                    } else {
                        uint32_t texelIndex
                            = (uint32_t(k[5]) >> 16) * uint32_t(texture->width) + (uint32_t(k[4]) >> 16);
                        T = texelIndex < texture->texelCount ? texture->bits[texelIndex] : 0;
                    }
                    uint32_t t = T >> 24, fa = F >> 24;
                    uint32_t Rv = R >> 16, Gv = G >> 16, Bv = B >> 16, Av = A >> 16;
                    uint32_t mr = (uint32_t(d.r) * R) >> 24, mg = (uint32_t(d.g) * G) >> 24,
                             mb = (uint32_t(d.b) * B) >> 24, ma = (uint32_t(d.a) * A) >> 24;
                    uint32_t Da = uint32_t(d.a);
                    uint32_t source = 0, alpha = 0;
                    bool skip = false, always = false;
                    // Odd variants take the filtered colour and scale it by alpha where one
                    // applies, to keep it premultiplied. Variants below 0x8 ignore texel alpha and
                    // use 255 in its place, so a draw alpha of 128 gives 127. From 0x8 on, texel
                    // alpha counts, and 8 or less skips the pixel.
                    switch (variant) {
                    case 0x0:
                        source = T, always = true;
                        break;
                    case 0x1:
                        source = F, always = true;
                        break;
                    case 0x2:
                        source = TimesColour(T, d.r, d.g, d.b), alpha = (Da * 255) >> 8;
                        break;
                    case 0x3:
                        source = TimesAlpha(TimesColour(F, d.r, d.g, d.b), Da), alpha = (Da * 255) >> 8;
                        break;
                    case 0x4:
                        source = TimesColour(T, Rv, Gv, Bv), alpha = (Av * 255) >> 8;
                        break;
                    case 0x5:
                        source = TimesAlpha(TimesColour(F, Rv, Gv, Bv), Av), alpha = (Av * 255) >> 8;
                        break;
                    case 0x6:
                        source = TimesColour(T, mr, mg, mb), alpha = (ma * 255) >> 8;
                        break;
                    case 0x7:
                        source = TimesAlpha(TimesColour(F, mr, mg, mb), ma), alpha = (ma * 255) >> 8;
                        break;
                    case 0x8:
                        source = T, alpha = t, skip = t <= 8;
                        break;
                    case 0x9:
                        source = F, alpha = fa, skip = fa <= 8;
                        break;
                    case 0xA:
                        source = TimesColour(T, d.r, d.g, d.b), alpha = (Da * t) >> 8, skip = t <= 8;
                        break;
                    case 0xB:
                        source = TimesAlpha(TimesColour(F, d.r, d.g, d.b), Da), alpha = (Da * fa) >> 8,
                        skip = fa <= 8;
                        break;
                    case 0xC:
                        source = TimesColour(T, Rv, Gv, Bv), alpha = (Av * t) >> 8, skip = t <= 8;
                        break;
                    case 0xD:
                        source = TimesAlpha(TimesColour(F, Rv, Gv, Bv), Av), alpha = (Av * fa) >> 8,
                        skip = fa <= 8;
                        break;
                    case 0xE:
                        source = TimesColour(T, mr, mg, mb), alpha = (ma * t) >> 8, skip = t <= 8;
                        break;
                    default:
                        source = TimesAlpha(TimesColour(F, mr, mg, mb), ma), alpha = (ma * fa) >> 8,
                        skip = fa <= 8;
                        break;
                    }
                    if (!skip) {
                        // Alpha from 240 up is written without reading the destination. The
                        // untextured path differs slightly, as it needs more than 240.0.
                        if (always || alpha >= 240)
                            pixels.Write(column, Opaque(format, source));
                        else
                            pixels.Write(
                                column, Blend(format, variant & 0x01, pixels.Read(column), source, alpha));
                    }
                }
                for (int j = 0; j < 6; ++j)
                    if (carried[j])
                        k[j] = Plus(k[j], dkdx[j]);
                su = Plus(su, dkdx[4]);
                sv = Plus(sv, dkdx[5]);
            }
            xLong = Plus(xLong, dxLong);
            for (int j = 0; j < 6; ++j)
                if (carried[j])
                    kLong[j] = Plus(kLong[j], dLong[j]);
            xShort = Plus(xShort, dxShort);
            row += rowBytes;
        }
    };

    // A flat top has no rows here and is skipped, which also keeps its zero height out of
    // Reciprocal.
    if (midRow > topRow) {
        int64_t inv = Reciprocal(Minus(mid->y, top->y));
        int32_t dxShort = Product(Minus(mid->x, top->x), inv, 32);
        bool wild = ProductOverflows(Minus(mid->x, top->x), inv);
        halfRows(midRow - topRow, Plus(top->x, Product(dxShort, yPre, 16)), dxShort, wild, top->x, mid->x);
    }
    if (bottomRow > midRow) {
        int64_t inv = Reciprocal(Minus(bottom->y, mid->y));
        int32_t dxShort = Product(Minus(bottom->x, mid->x), inv, 32);
        bool wild = ProductOverflows(Minus(bottom->x, mid->x), inv);
        // The second short edge starts at mid, so it needs its own distance to the first row below
        // that vertex.
        int32_t pre = Minus(Low32(i128(midRow) * 65536), mid->y);
        halfRows(
            bottomRow - midRow, Plus(mid->x, Product(dxShort, pre, 16)), dxShort, wild, mid->x, bottom->x);
    }
}

namespace {

// Turns the index into a template argument, because a table of plain function pointers cannot
// carry it as data.
template <unsigned Index>
void Entry(const RasterFixedVertex* records, void* bits, int pitch, const RasterTexture* texture,
    const RasterDrawColor* colour)
{
    Fill(Index, records, bits, pitch, texture, colour);
}

template <size_t... I>
constexpr std::array<Kolvi::RasterFillFunction, sizeof...(I)> MakeTable(std::index_sequence<I...>)
{
    return { &Entry<I>... };
}

} // namespace

const Kolvi::RasterFillFunction* Table()
{
    // Built once on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const auto table = MakeTable(std::make_index_sequence<Kolvi::RASTER_VARIANT_COUNT>());
    return table.data();
}

} // namespace RefRaster
