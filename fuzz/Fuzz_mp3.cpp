// The MP3 reader, whole and as a music stream: the bytes go to a file of
// this process's own, and both read it.

#include "FuzzFile.h"
#include "framework/sound/MusicDecoders.h"
#include "framework/sound/SoundFiles.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("mp3", data, size);
    if (path.empty())
        return 0;
    Kolvi::DecodedSound sound;
    if (Kolvi::ReadMp3Sound(path, sound) && !sound.mPcm.empty()) {
        volatile uint8_t last = sound.mPcm.back(); // a short buffer shows
        (void)last;
    }
    if (auto decoder = Kolvi::OpenMp3Decoder(path)) {
        std::vector<int16_t> frames(2 * 1024);
        for (int round = 0; round < 64 && decoder->Read(frames.data(), 1024, false) > 0; ++round) {
        }
        decoder->Seek(0);
        decoder->Read(frames.data(), 1024, false);
    }
    return 0;
}
