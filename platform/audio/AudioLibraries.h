#pragma once

#include "platform/Libraries.h"

namespace Kolvi {

// This program's own "bass.dll" and "fmod.dll": every export the music code
// looks up, over the sound system's device and mixer and the codecs
// installed on it (AudioSystem::SetCodecs). "bass.dll" is of the newer
// generation (it exports "BASS_SetConfig"). Each keeps one state for the
// process; unloading a library frees every handle it still holds.
LibraryDefinition MakeBassLibrary();
LibraryDefinition MakeFModLibrary();

// Defines both under their file names.
void DefineAudioLibraries(Libraries& libraries);

} // namespace Kolvi
