/*
 * Builds TGA and GIF files in memory and writes PNG and JPEG files through libpng and libjpeg, so
 * that tests can control details an ordinary writer would hide. For a GIF, the colour indices pass
 * through EncodeLZW, which pairs codes with bit widths, then PackCodes, which makes the data
 * sub-blocks, and MakeGIF puts the headers around them. Hand-made codes can skip the first step.
 * NoiseBytes and Gradient supply repeatable picture content.
 */
#include "ImageFixtures.h"

#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <map>

namespace KolviFixtures {

namespace {

// Low byte first, the order TGA and GIF headers use. Bits above the sixteenth are dropped, so
// 65537 would come out as 1.
void PutWord(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace

// The arguments are not checked against one another: the header takes them as given, and a pixel
// takes four bytes whatever the depth says. Tests rely on this to make files whose header and data
// disagree. In the default descriptor 0x28, 0x20 means a top-left origin and 8 is the number of
// alpha bits.
std::string MakeTGA(int width, int height, const std::vector<uint32_t>& pixels, int depth, int descriptor)
{
    std::string out;
    out.push_back(0); // id length
    out.push_back(0); // colour-map type
    out.push_back(2); // uncompressed true colour
    PutWord(out, 0);
    PutWord(out, 0);
    out.push_back(0);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(static_cast<char>(depth));
    out.push_back(static_cast<char>(descriptor));
    for (uint32_t p : pixels) {
        out.push_back(static_cast<char>(p & 0xFF));
        out.push_back(static_cast<char>((p >> 8) & 0xFF));
        out.push_back(static_cast<char>((p >> 16) & 0xFF));
        out.push_back(static_cast<char>(p >> 24));
    }
    return out;
}

// Greedy LZW: the longest known run is kept in prefix, and its code is sent when the next index
// would make an unknown run. Indices have to be below 1 << minCodeSize, since the next two codes
// mean clear and end. For { 0, 1 } with size 2 the codes are 4, 0, 1, 5, all 3 bits wide. Empty
// input gives just clear and end.
std::vector<GifCode> EncodeLZW(const std::vector<uint8_t>& indices, int minCodeSize, bool deferredClear)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<GifCode> codes;

    // The decoder's view, which sets the width of every code.
    int decoderNext = clear + 2;
    int decoderWidth = minCodeSize + 1;
    bool decoderFirst = true;
    // Records the code at the current width, then updates the decoder's state, so a change of
    // width first affects the code after it.
    auto emit = [&](int code) {
        codes.push_back({ code, decoderWidth });
        if (code == clear) {
            decoderNext = clear + 2;
            decoderWidth = minCodeSize + 1;
            decoderFirst = true;
            return;
        }
        if (code == end)
            return;
        // The first code after a clear has no predecessor to join with, so the decoder adds no
        // entry. This keeps decoderNext one behind the encoder's next.
        if (decoderFirst) {
            decoderFirst = false;
            return;
        }
        if (decoderNext < 4096) {
            ++decoderNext;
            // Codes widen when the next free entry is a power of two. With size 2 it starts at 6
            // and reaches 8 on the third code after the clear, so the fourth takes 4 bits. The
            // width stops at 12, because 4096 is excluded.
            if ((decoderNext & (decoderNext - 1)) == 0 && decoderNext < 4096)
                ++decoderWidth;
        }
    };

    std::map<uint32_t, int> table;
    int next = clear + 2;
    emit(clear);
    // -1 means that no run has been started.
    int prefix = -1;
    for (uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        // A prefix code is below 4096 and an index fits in 8 bits, so each pair has a key of its
        // own.
        uint32_t key = (static_cast<uint32_t>(prefix) << 8) | index;
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        // With deferredClear a full table is left as it is: known runs are still used and codes
        // stay 12 bits wide. Otherwise a clear goes out at once, and the pending index becomes the
        // first code after it.
        if (next < 4096) {
            table[key] = next++;
            if (next == 4096 && !deferredClear) {
                emit(clear);
                table.clear();
                next = clear + 2;
            }
        }
        prefix = index;
    }
    if (prefix >= 0)
        emit(prefix);
    emit(end);
    return codes;
}

// Codes 4, 0, 1, 5 of 3 bits each add up to 0xA44, stored as 0x44 0x0A, so the result is 02 44 0A
// 00. At most 7 bits wait between codes, so a 12-bit code fits easily in the 32-bit buffer.
std::string PackCodes(const std::vector<GifCode>& codes)
{
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (const GifCode& c : codes) {
        bits |= static_cast<uint32_t>(c.mCode) << count;
        count += c.mWidth;
        while (count >= 8) {
            data.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data.push_back(static_cast<char>(bits & 0xFF));

    std::string out;
    // A sub-block's length is a single byte, hence at most 255 data bytes in each.
    for (size_t pos = 0; pos < data.size(); pos += 255) {
        size_t length = std::min<size_t>(255, data.size() - pos);
        out.push_back(static_cast<char>(length));
        out.append(data, pos, length);
    }
    out.push_back(0);
    return out;
}

std::string MakeGIF(const GifRecipe& recipe)
{
    std::string out = recipe.mSignature;
    PutWord(out, recipe.mWidth);
    PutWord(out, recipe.mHeight);

    // The header stores the table size as an exponent less one: three colours need 2 bits, giving
    // four entries, the last one black, and a size field of 1.
    int tableBits = 1;
    while ((1 << tableBits) < static_cast<int>(recipe.mColors.size()))
        ++tableBits;
    std::string table;
    for (int i = 0; i < (1 << tableBits); ++i) {
        uint32_t c = i < static_cast<int>(recipe.mColors.size()) ? recipe.mColors[i] : 0;
        table.push_back(static_cast<char>((c >> 16) & 0xFF));
        table.push_back(static_cast<char>((c >> 8) & 0xFF));
        table.push_back(static_cast<char>(c & 0xFF));
    }
    int tableFlags = 0x80 | (tableBits - 1);

    // mNoTable suppresses only the global table; a local one is written whenever mLocalTable is
    // set.
    bool global = !recipe.mNoTable && !recipe.mLocalTable;
    out.push_back(static_cast<char>(global ? tableFlags : 0));
    out.push_back(0); // background
    out.push_back(0); // aspect
    if (global)
        out += table;

    if (recipe.mCommentBefore) {
        out += "\x21\xFE";
        // The literals are split because a hex escape takes in all hex digits that follow:
        // "\x03abc" would be read as one escape.
        out += "\x05"
               "hello"
               "\x03"
               "abc";
        out.push_back(0);
    }
    if (recipe.mTransparentIndex >= 0) {
        out += "\x21\xF9\x04";
        out.push_back(1);
        PutWord(out, 0);
        out.push_back(static_cast<char>(recipe.mTransparentIndex));
        out.push_back(0);
    }

    out.push_back(',');
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, recipe.mWidth);
    PutWord(out, recipe.mHeight);
    int flags = recipe.mInterlaced ? 0x40 : 0;
    if (recipe.mLocalTable)
        flags |= tableFlags;
    out.push_back(static_cast<char>(flags));
    if (recipe.mLocalTable)
        out += table;

    out.push_back(static_cast<char>(recipe.mMinCodeSize));
    out += PackCodes(recipe.mCodes.empty()
            ? EncodeLZW(recipe.mIndices, recipe.mMinCodeSize, recipe.mDeferredClear)
            : recipe.mCodes);
    out.push_back(';');
    return out;
}

// The caller must supply mHeight rows, each long enough for the colour type and depth, as libpng
// reads them unchecked. After a libpng error the partly written file stays on disk.
bool WriteRawPNG(const std::string& path, const PngRecipe& recipe)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Palette and row pointers are built before setjmp, so a longjmp out of libpng does not skip
    // the destructors of vectors made after it.
    std::vector<png_color> palette;
    for (uint32_t c : recipe.mPalette)
        palette.push_back({ png_byte(c >> 16), png_byte(c >> 8), png_byte(c) });
    std::vector<png_bytep> rows;
    for (const auto& row : recipe.mRows)
        rows.push_back(const_cast<png_bytep>(row.data()));

    // A local changed after setjmp has a reliable value after longjmp only if it is volatile.
    volatile bool ok = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, recipe.mWidth, recipe.mHeight, recipe.mBitDepth, recipe.mColorType,
            recipe.mInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty())
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!recipe.mTransparency.empty())
            png_set_tRNS(png, info, recipe.mTransparency.data(),
                static_cast<int>(recipe.mTransparency.size()), nullptr);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

namespace {

bool WriteJpegChannels(const std::string& path, int width, int height, int components, J_COLOR_SPACE space,
    const std::vector<uint8_t>& samples)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The stock handler ends the process on a fatal error, so a false result means only that the
    // file could not be opened.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // Defaults depend on in_color_space, which must be set first, and they reset the quality,
    // which must be set afterwards. For CMYK input they also turn on the Adobe marker; the samples
    // are stored without inversion, so callers pass inverted inks.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) + info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

} // namespace

bool WriteGreyJPEG(const std::string& path, int width, int height, const std::vector<uint8_t>& samples)
{
    return WriteJpegChannels(path, width, height, 1, JCS_GRAYSCALE, samples);
}

bool WriteCMYKJPEG(const std::string& path, int width, int height, const std::vector<uint8_t>& samples)
{
    return WriteJpegChannels(path, width, height, 4, JCS_CMYK, samples);
}

// The same seed gives the same bytes, through a 32-bit generator that wraps around. Values run
// from 0 to modulo - 1; modulo must not be 0, and 256 keeps the full byte range.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed, int modulo)
{
    std::vector<uint8_t> out(count);
    uint32_t state = seed;
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>((state >> 24) % static_cast<uint32_t>(modulo));
    }
    return out;
}

std::vector<uint32_t> Gradient(int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows to the right, green downwards and blue along the diagonal. A width of 3
            // gives red 0, 127, 255. The max guards against dividing by zero when a side is 1.
            uint32_t r = static_cast<uint32_t>(x * 255 / std::max(1, width - 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, height - 1));
            uint32_t b = static_cast<uint32_t>((x + y) * 255 / std::max(1, width + height - 2));
            pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return pixels;
}

} // namespace KolviFixtures
