#pragma once

#include "game/foundation/FileLayer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Kolvi {

// The player's own files ("profile.dat", "highscore.dat") are never lost to a
// save: a save replaces the file whole or not at all, and a file that was
// present but refused when read, or that held more than its reader took, is
// moved aside before the first save.
class PlayerFile {
public:
    // Remembers path in name (left empty when it is too long for a path),
    // forgets an earlier refusal and reads the whole file into buffer. False
    // for a missing, unreadable or empty file, and for one larger than
    // maxSize, which is not read at all; a present file that could not be
    // read is then kept by the next save.
    bool Read(const char* path, char (&name)[kFilePathBytes], FileBuffer& buffer, int32_t maxSize);
    // Frees the buffer of a file that was read but refused; the file is kept
    // by the next save.
    void Refuse(FileBuffer& buffer);
    // Frees the buffer of a file whose first used bytes were read. One that
    // holds more (records beyond the count that names them, whatever the
    // count lost) is kept by the next save as a refused one is.
    void Accept(FileBuffer& buffer, size_t used);

    // Writes the pieces, in order, as the whole new file. A file to keep still
    // waiting is first renamed to path + ".bak" (never copied: it may be of
    // any size); when that fails nothing is written. False when the file was
    // not replaced.
    bool Save(const char* path, const std::vector<std::string>& pieces);

private:
    void NoteKept();

    std::string mPath;
    bool mKeepOriginal = false;
};

} // namespace Kolvi
