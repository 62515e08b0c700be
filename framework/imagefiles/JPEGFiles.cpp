/*
 * Decodes JPEG files into opaque 0xAARRGGBB images and encodes such images as RGB JPEGs through
 * libjpeg. An entry point installs the error handlers, runs the decode or encode function, and
 * destroys the library object whether that succeeded or not. A fatal library error jumps to the
 * setjmp in the decode or encode function, which then returns false. Whatever needs a destructor
 * therefore sits in a state struct in the entry point's frame, which the jump does not skip.
 */
#include "framework/imagefiles/FileStream.h"
#include "framework/imagefiles/ImageLib.h"
#include "platform/Files.h"
#include "platform/Platform.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi::ImageLib {

namespace {

// mManager must stay the first member: the library hands back only a jpeg_error_mgr pointer, and
// ErrorExit casts that to the whole struct to reach mJump.
struct JpegErrorManager {
    jpeg_error_mgr mManager;
    std::jmp_buf mJump;
};

// The library's messages (warnings such as a file cut short, and the error
// that ends a read) go to the debug output instead of stderr.
void OutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    WriteDebugOutput(std::string("libjpeg: ") + text + "\r\n");
}

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // The library does not expect error_exit to return, so control leaves through the jump buffer
    // that DecodeJpeg or EncodeJpeg filled.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->mJump, 1);
}

void SetUpErrors(JpegErrorManager& error)
{
    jpeg_std_error(&error.mManager);
    error.mManager.error_exit = ErrorExit;
    error.mManager.output_message = OutputMessage;
}

uint8_t Byte(int value)
{
    return static_cast<uint8_t>(value);
}

// One decoded scanline to 0xAARRGGBB words.
void ConvertRow(
    const JSAMPLE* samples, uint32_t* out, int width, int components, bool cmyk, bool adobeInverted)
{
    for (int x = 0; x < width; ++x) {
        const JSAMPLE* s = samples + static_cast<size_t>(x) * components;
        uint32_t red, green, blue;
        if (components == 1) {
            red = green = blue = s[0];
        } else if (cmyk) {
            // Adobe writers store the inks inverted (255 = no ink).
            int c = s[0], m = s[1], y = s[2], k = s[3];
            if (!adobeInverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            // With inverted inks each colour is ink times black over 255: c = 200 and k = 128 give
            // 25600 / 255 = 100, and k = 0 (full black) gives 0.
            red = Byte(c * k / 255);
            green = Byte(m * k / 255);
            blue = Byte(y * k / 255);
        } else {
            red = s[0];
            green = s[1];
            blue = s[2];
        }
        out[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
}

struct JpegReadState {
    // Zeroed, so that jpeg_destroy_decompress finds no memory manager to release if creation
    // itself fails.
    jpeg_decompress_struct mInfo {};
    JpegErrorManager mError {};
    std::unique_ptr<Image> mImage;
};

// Library errors long-jump back here, so only trivially destructible locals
// may live in this frame; the result is kept in the caller's state.
bool DecodeJpeg(JpegReadState& state, std::FILE* file)
{
    jpeg_decompress_struct& info = state.mInfo;
    if (setjmp(state.mError.mJump))
        return false;

    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Tested on the header alone, before jpeg_start_decompress allocates working memory for the
    // image.
    if (!IsAcceptableSize(static_cast<long>(info.image_width), static_cast<long>(info.image_height)))
        return false;
    // libjpeg converts YCCK to CMYK but neither of them to RGB, so both are requested as CMYK and
    // ConvertRow does the last step.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);

    int components = info.output_components;
    if (components != 1 && components != 3 && components != 4)
        return false;
    int width = static_cast<int>(info.output_width);
    int height = static_cast<int>(info.output_height);
    if (!IsAcceptableSize(width, height))
        return false;

    // The row comes from the library's image pool, which jpeg_destroy_decompress frees even after
    // a jump; a vector in this frame would not be cleaned up.
    JSAMPARRAY buffer = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, static_cast<JDIMENSION>(width * components), 1);
    state.mImage = std::make_unique<Image>(width, height);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        size_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, buffer, 1) != 1)
            return false;
        ConvertRow(buffer[0], state.mImage->mPixels + y * width, width, components, cmyk,
            info.saw_Adobe_marker != 0);
    }
    jpeg_finish_decompress(&info);
    return true;
}

struct JpegWriteState {
    jpeg_compress_struct mInfo {};
    JpegErrorManager mError {};
    std::vector<JSAMPLE> mRow;
};

bool EncodeJpeg(JpegWriteState& state, std::FILE* file, const Image& image)
{
    jpeg_compress_struct& info = state.mInfo;
    if (setjmp(state.mError.mJump))
        return false;

    jpeg_create_compress(&info);
    info.image_width = static_cast<JDIMENSION>(image.mWidth);
    info.image_height = static_cast<JDIMENSION>(image.mHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_stdio_dest(&info, file);
    jpeg_start_compress(&info, TRUE);
    JSAMPLE* row = state.mRow.data();
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const uint32_t* pixels = image.mPixels + static_cast<size_t>(info.next_scanline) * image.mWidth;
        for (int x = 0; x < image.mWidth; ++x) {
            // Alpha is dropped, not blended: 0x00FF0000 is written as full red.
            row[x * 3] = Byte((pixels[x] >> 16) & 0xFF);
            row[x * 3 + 1] = Byte((pixels[x] >> 8) & 0xFF);
            row[x * 3 + 2] = Byte(pixels[x] & 0xFF);
        }
        JSAMPROW rows[1] = { row };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

Image* ReadJPEGStream(std::FILE* file)
{
    JpegReadState state;
    SetUpErrors(state.mError);
    // Must be set before jpeg_create_decompress, which keeps this pointer and may already report
    // an error through it.
    state.mInfo.err = &state.mError.mManager;
    bool ok = DecodeJpeg(state, file);
    jpeg_destroy_decompress(&state.mInfo);
    return ok ? state.mImage.release() : nullptr;
}

Image* ReadJPEG(const std::string& fileName)
{
    FileStream file(fileName, "rb");
    if (!file.Get())
        return nullptr;
    return ReadJPEGStream(file.Get());
}

bool WriteJPEG(const std::string& fileName, Image* image)
{
    // Refused before the file is opened, so an unusable image leaves an existing file untouched.
    if (!image || !image->mPixels || image->mWidth <= 0 || image->mHeight <= 0)
        return false;
    FileStream file(fileName, "wb");
    if (!file.Get())
        return false;

    JpegWriteState state;
    // Sized here so that the vector's allocation and destructor stay outside the frame that the
    // library jumps back into.
    state.mRow.resize(static_cast<size_t>(image->mWidth) * 3);
    SetUpErrors(state.mError);
    state.mInfo.err = &state.mError.mManager;
    bool ok = EncodeJpeg(state, file.Get(), *image);
    jpeg_destroy_compress(&state.mInfo);
    // A file that could not be finished is not left behind half written.
    ok = file.Close() && ok;
    // Close stands first in the condition above, so the stream is closed even after a failed
    // encode and before the file is removed.
    if (!ok)
        GetFiles().RemoveFile(fileName);
    return ok;
}

} // namespace Kolvi::ImageLib
