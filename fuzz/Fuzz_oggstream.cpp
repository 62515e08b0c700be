// The Ogg Vorbis stream decoder of the music libraries: the bytes go to a
// file of this process's own, which the decoder plays a piece at a time,
// seeks in and plays again.

#include "FuzzFile.h"
#include "framework/sound/MusicDecoders.h"

#include "StreamPlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("stream.ogg", data, size);
    if (!path.empty())
        PlayStream(Kolvi::OpenOggDecoder(path));
    return 0;
}
