#pragma once

#include "platform/audio/AudioCodecs.h"

#include <memory>
#include <string>

namespace Kolvi {

// Decoders that play a file a piece at a time, for the music libraries; each
// is null when the file is not of its kind or is damaged.
std::unique_ptr<AudioDecoder> OpenOggDecoder(const std::string& fileName);
std::unique_ptr<AudioDecoder> OpenMp3Decoder(const std::string& fileName);
// A tracked module (MOD, XM, S3M, IT and the other formats libxmp reads),
// rendered as 44,100 Hz stereo. Read whole into memory (at most 128 MiB) and
// never unpacked: no music file makes the game start another program.
std::unique_ptr<AudioDecoder> OpenModuleDecoder(const std::string& fileName);
// A WAV file, read whole, then handed out a piece at a time.
std::unique_ptr<AudioDecoder> OpenWavDecoder(const std::string& fileName);

// The decoders of this program for the music libraries: streams and samples
// are told apart by their first bytes ("RIFF" WAV, "OggS" Ogg Vorbis,
// anything else MP3).
std::shared_ptr<AudioCodecs> MakeSoundCodecs();
// Puts them on the platform's sound system unless it has some already.
void InstallSoundCodecs();

} // namespace Kolvi
