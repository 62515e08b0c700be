#pragma once

#include "tools/audiofiles/AudioFiles.h"

#include <string>

namespace Kolvi::Datagen {

// The Ogg Vorbis encoder program the generator runs (kolvi-oggencode of this
// build); tests may point it elsewhere.
std::string OggEncoderProgram();
void SetOggEncoderProgram(const std::string& program);

// Encodes the PCM through the encoder program, in a scratch folder of its
// own. False with the reason in error when the program fails or gives
// nothing; the result then holds nothing.
bool EncodeOgg(const AudioFiles::PcmAudio& audio, std::string& bytes, std::string& error);

} // namespace Kolvi::Datagen
