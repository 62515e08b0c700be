// The tracked-module loader: the bytes go to a file of this process's own,
// which the music decoder loads; a module that loads plays a little, from the
// start and from a later order, looping and not.

#include "FuzzFile.h"
#include "framework/sound/MusicDecoders.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("module", data, size);
    if (path.empty())
        return 0;
    auto decoder = Kolvi::OpenModuleDecoder(path);
    if (!decoder)
        return 0;
    // A few buffers only: a module may play for hours, and the loader is
    // what is under test.
    std::vector<int16_t> frames(2 * 512);
    for (int round = 0; round < 8 && decoder->Read(frames.data(), 512, round % 2 == 0) > 0; ++round) { }
    if (decoder->Seek(1))
        decoder->Read(frames.data(), 512, false);
    return 0;
}
