// The sound file readers take file names: the bytes go to a file of this
// process's own, and every reader reads it.

#include "FuzzFile.h"
#include "framework/sound/SoundFiles.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("sound", data, size);
    if (path.empty())
        return 0;
    Kolvi::DecodedSound sound;
    for (bool (*read)(const std::string&, Kolvi::DecodedSound&) :
        { &Kolvi::ReadWavSound, &Kolvi::ReadAuSound, &Kolvi::ReadOggSound }) {
        if (read(path, sound) && !sound.mPcm.empty()) {
            volatile uint8_t last = sound.mPcm.back(); // a short buffer shows
            (void)last;
        }
    }
    return 0;
}
