/*
 * Reads PNG files of any colour type into 0xAARRGGBB images and writes such images as 8-bit RGBA
 * PNGs through libpng. An entry point creates the library structs with the message handlers
 * attached, runs the decode or encode function, and destroys the structs on success and failure
 * alike. The setjmp in the decode or encode function has to be in place before the library calls
 * that follow it, since PngError jumps there.
 */
#include "framework/imagefiles/FileStream.h"
#include "framework/imagefiles/ImageLib.h"
#include "platform/Files.h"
#include "platform/Platform.h"

#include <png.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Kolvi::ImageLib {

namespace {

// The library's messages go to the debug output instead of stderr; an error
// still long-jumps back to the reader or writer.
[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    WriteDebugOutput(std::string("libpng error: ") + (message != nullptr ? message : "") + "\r\n");
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    WriteDebugOutput(std::string("libpng warning: ") + (message != nullptr ? message : "") + "\r\n");
}

struct PngReadState {
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    std::unique_ptr<Image> mImage;
};

// Library errors long-jump back here, so only trivially destructible locals
// may live in this frame; the result is kept in the caller's state.
bool DecodePng(PngReadState& state, std::FILE* file)
{
    if (setjmp(png_jmpbuf(state.mPng)))
        return false;

    png_init_io(state.mPng, file);
    // Makes png_read_info itself fail on a side over the limit; the total pixel count still needs
    // IsAcceptableSize below.
    png_set_user_limits(state.mPng, MAX_IMAGE_SIDE, MAX_IMAGE_SIDE);
    png_read_info(state.mPng, state.mInfo);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlaceType = 0;
    png_get_IHDR(
        state.mPng, state.mInfo, &width, &height, &bitDepth, &colorType, &interlaceType, nullptr, nullptr);
    if (!IsAcceptableSize(static_cast<long>(width), static_cast<long>(height)))
        return false;

    // Every kind of PNG comes out as 8-bit blue, green, red, alpha: words 0xAARRGGBB.
    png_set_expand(state.mPng);
    png_set_strip_16(state.mPng);
    // Supplies alpha 255 only where the file has no transparency; a tRNS chunk has already become
    // a real alpha channel through the expansion.
    png_set_filler(state.mPng, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(state.mPng);
    png_set_gray_to_rgb(state.mPng);
    png_set_bgr(state.mPng);
    int passes = png_set_interlace_handling(state.mPng);
    // The transformations show up in the reported row size only after this call, so it has to
    // precede the check below.
    png_read_update_info(state.mPng, state.mInfo);
    // The rows are read straight into mPixels, so each must be exactly four bytes a pixel: 400
    // bytes for a width of 100. Any other size would not fit the image's rows.
    if (png_get_rowbytes(state.mPng, state.mInfo) != static_cast<size_t>(width) * 4)
        return false;

    state.mImage = std::make_unique<Image>(static_cast<int>(width), static_cast<int>(height));
    // An interlaced file takes seven passes over the same rows, others one. Each pass fills in
    // further pixels and relies on the row still holding those of earlier passes.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row
                = reinterpret_cast<png_bytep>(state.mImage->mPixels + static_cast<size_t>(y) * width);
            png_read_rows(state.mPng, &row, nullptr, 1);
        }
    }
    // An error in the chunks after the pixels still jumps back, so even a fully read image is then
    // dropped.
    png_read_end(state.mPng, state.mInfo);
    return true;
}

struct PngWriteState {
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

bool EncodePng(PngWriteState& state, std::FILE* file, const Image& image)
{
    if (setjmp(png_jmpbuf(state.mPng)))
        return false;

    png_init_io(state.mPng, file);
    png_color_8 significant {};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.gray = 0;
    significant.alpha = 8;
    png_set_sBIT(state.mPng, state.mInfo, &significant);
    // The words lie in memory as blue, green, red, alpha, while PNG stores red first; the library
    // swaps them as it writes.
    png_set_bgr(state.mPng);
    png_set_IHDR(state.mPng, state.mInfo, static_cast<png_uint_32>(image.mWidth),
        static_cast<png_uint_32>(image.mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.mPng, state.mInfo);
    for (int y = 0; y < image.mHeight; ++y) {
        png_bytep row = reinterpret_cast<png_bytep>(image.mPixels + static_cast<size_t>(y) * image.mWidth);
        png_write_rows(state.mPng, &row, 1);
    }
    png_write_end(state.mPng, state.mInfo);
    return true;
}

} // namespace

Image* ReadPNGStream(std::FILE* file)
{
    PngReadState state;
    state.mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!state.mPng)
        return nullptr;
    state.mInfo = png_create_info_struct(state.mPng);
    if (!state.mInfo) {
        // Only the read struct exists at this point, so there is no info struct to pass.
        png_destroy_read_struct(&state.mPng, nullptr, nullptr);
        return nullptr;
    }
    bool ok = DecodePng(state, file);
    png_destroy_read_struct(&state.mPng, &state.mInfo, nullptr);
    // On failure a partly read image stays in state and is freed with it; on success ownership
    // passes to the caller.
    return ok ? state.mImage.release() : nullptr;
}

Image* ReadPNG(const std::string& fileName)
{
    FileStream file(fileName, "rb");
    if (!file.Get())
        return nullptr;
    return ReadPNGStream(file.Get());
}

bool WritePNG(const std::string& fileName, Image* image)
{
    // A 0 x 0 image gets past this, as it still owns one word; libpng then rejects the zero width
    // in png_set_IHDR and the file is removed.
    if (!image || !image->mPixels)
        return false;
    FileStream file(fileName, "wb");
    if (!file.Get())
        return false;

    PngWriteState state;
    state.mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    bool ok = state.mPng != nullptr;
    if (ok) {
        state.mInfo = png_create_info_struct(state.mPng);
        ok = state.mInfo != nullptr && EncodePng(state, file.Get(), *image);
        // Also reached when the info struct could not be created and mInfo is still null.
        png_destroy_write_struct(&state.mPng, &state.mInfo);
    }
    // A file that could not be finished is not left behind half written.
    ok = file.Close() && ok;
    if (!ok)
        GetFiles().RemoveFile(fileName);
    return ok;
}

} // namespace Kolvi::ImageLib
