/*
 * Collects typed characters and compares only the end of the buffer with a word, so stray keys
 * typed earlier don't prevent a match.
 */
#include "game/foundation/KeyBuffer.h"

#include <string_view>

namespace Kolvi {

std::string gKeyBuffer;

void KeyBufferAppend(char c)
{
    gKeyBuffer.push_back(c);
}

bool KeyBufferMatch(const char* word)
{
    if (word == nullptr || word[0] == 0 || !std::string_view(gKeyBuffer).ends_with(word))
        return false;
    gKeyBuffer.clear();
    return true;
}

} // namespace Kolvi
