#pragma once

#include "platform/audio/AudioCodecs.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Plays an opened stream as the mixer would: its format must be one the
// mixer takes, each read no more than asked; then back to the start, to a
// frame past the end and to one inside, reading after each.
inline void PlayStream(std::unique_ptr<Kolvi::AudioDecoder> decoder)
{
    if (!decoder)
        return;
    const Kolvi::AudioFormat& format = decoder->Format();
    if (format.mChannels < 1 || format.mChannels > 2 || format.mBitsPerSample != 16)
        std::abort();
    constexpr int kFrames = 1024;
    // No room past what is asked: a longer read shows.
    std::vector<int16_t> frames(static_cast<size_t>(kFrames) * format.mChannels);
    uint64_t total = 0;
    for (int round = 0; round < 64; ++round) {
        const int got = decoder->Read(frames.data(), kFrames, false);
        if (got > kFrames)
            std::abort();
        if (got <= 0)
            break;
        total += static_cast<uint64_t>(got);
    }
    for (const uint64_t frame : { uint64_t { 0 }, total + 1000000, total / 2 }) {
        decoder->Seek(frame);
        decoder->Read(frames.data(), kFrames, false);
    }
}
