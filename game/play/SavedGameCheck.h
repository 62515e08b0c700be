#pragma once

#include <cstddef>
#include <cstdint>

namespace Kolvi {

class CGame;

// Whether the saved game's payload (the bytes after the magic) can be read
// over the freshly started level of game: every size, count, index, enum,
// float and text checked against that level, before anything is touched.
// The check word is not looked at here.
bool IsSavedGameReadable(const CGame& fresh, const uint8_t* data, size_t size);

// Whether the file at path (see SavedGamePath) begins with the magic and its
// words after the magic XOR to zero.
bool CheckSaveFile(const char* path);

} // namespace Kolvi
