#pragma once

#include <cstdint>

namespace Kolvi {

// A PCM wave format as sound files and buffers describe it.
struct AudioFormat {
    uint16_t mFormatTag = 1; // 1: PCM
    uint16_t mChannels = 2;
    uint32_t mSamplesPerSec = 44100;
    uint32_t mAvgBytesPerSec = 176400;
    uint16_t mBlockAlign = 4;
    uint16_t mBitsPerSample = 16;
};

constexpr uint16_t AUDIO_FORMAT_PCM = 1;
constexpr uint32_t AUDIO_FREQUENCY_MIN = 100;
constexpr uint32_t AUDIO_FREQUENCY_MAX = 100000;

// PCM with block align = channels x bits / 8 and bytes per second = rate x
// block align.
AudioFormat MakePcmFormat(int channels, uint32_t samplesPerSec, int bitsPerSample);

// Whether the mixer can play the format: PCM, 1 or 2 channels, 8-bit unsigned
// or 16-bit signed samples, a rate of 100 to 100,000 Hz and the block align
// that goes with channels and bits.
bool IsPlayableFormat(const AudioFormat& format);

} // namespace Kolvi
