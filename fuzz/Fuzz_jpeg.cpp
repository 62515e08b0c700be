/*
 * Runs the JPEG stream reader on each non-empty input, opened as an in-memory file.
 */
#include "FuzzStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReader(Kolvi::ImageLib::ReadJPEGStream, data, size);
}
