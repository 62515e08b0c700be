#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

// A decoder positioned in a piece of music: a stream of PCM (WAV, Ogg
// Vorbis, MP3) or a tracked module rendered by a player.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // 16-bit signed samples, 1 or 2 channels, at the decoder's own rate.
    virtual const AudioFormat& Format() const = 0;
    // Up to `frames` frames of interleaved samples; 0 at the end, below 0 on
    // an error (the end as well). A decoder that loops by itself returns 0
    // only when looping is off.
    virtual int Read(int16_t* out, int frames, bool loop) = 0;
    // A stream: to a frame of its decoded PCM. A module: to an order number.
    // False when the position does not exist; the decoder then stays where
    // it was.
    virtual bool Seek(uint64_t position) = 0;
    // Whether the decoder repeats by itself when Read is told to loop (a
    // module follows its own order list back); otherwise the reader seeks
    // to 0 at the end.
    virtual bool LoopsItself() const { return false; }
};

// The file decoders the audio libraries use. The platform knows no file
// format; the sound code above it installs these on the sound system.
class AudioCodecs {
public:
    virtual ~AudioCodecs() = default;

    // A WAV, Ogg Vorbis or MP3 file, told apart by its content; null when it
    // is none of them or damaged.
    virtual std::unique_ptr<AudioDecoder> OpenStream(const std::string& fileName) = 0;
    // A tracked module; null when the file is not one.
    virtual std::unique_ptr<AudioDecoder> OpenModule(const std::string& fileName) = 0;
    // A whole WAV, Ogg Vorbis or MP3 file as PCM (WAV may be 8-bit), or false.
    virtual bool DecodeSample(const std::string& fileName, AudioFormat& format, std::vector<uint8_t>& pcm) = 0;
};

} // namespace Kolvi
