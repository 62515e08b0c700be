#pragma once

#include <string>

namespace Kolvi {

// The characters typed on the game screen, kept until a code word matches.
extern std::string gKeyBuffer;

void KeyBufferAppend(char c);
// True when the buffer ends with word (exact case); the buffer is then
// emptied. Otherwise it is left as it is. An empty word never matches.
bool KeyBufferMatch(const char* word);

} // namespace Kolvi
