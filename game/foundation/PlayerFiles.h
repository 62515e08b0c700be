#pragma once

#include "game/foundation/FileLayer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Kolvi {

// The player's own files ("profile.dat", "highscore.dat" in the user's data
// folder, platform/UserFilePaths.h) are never lost to a save: a save
// replaces the file whole or not at all, and a file that was present but
// refused when read, or that held more than its reader took, is moved aside
// before the first save. Where each lies is asked when it is read or
// written.
class PlayerFile {
public:
    // name: the file's name in the data folder.
    explicit PlayerFile(const char* name)
        : mName(name)
    {
    }

    // Forgets an earlier refusal and reads the whole file into buffer. False
    // for a missing, unreadable or empty file, and for one larger than
    // maxSize, which is not read at all; a present file that could not be
    // read is then kept by the next save.
    bool Read(FileBuffer& buffer, int32_t maxSize);
    // Frees the buffer of a file that was read but refused; the file is kept
    // by the next save.
    void Refuse(FileBuffer& buffer);
    // Frees the buffer of a file whose first used bytes were read. One that
    // holds more (records beyond the count that names them, whatever the
    // count lost) is kept by the next save as a refused one is.
    void Accept(FileBuffer& buffer, size_t used);

    // Writes the pieces, in order, as the whole new file, once the file has
    // been read this run (a save never comes before the player's file was
    // looked at) and where the data folder may be written. A file to keep
    // still waiting is first renamed to its name + ".bak" (never copied: it
    // may be of any size); when that fails nothing is written. False when
    // the file was not replaced.
    bool Save(const std::vector<std::string>& pieces);

private:
    void NoteKept();

    const char* mName;
    bool mRead = false;
    bool mKeepOriginal = false;
};

} // namespace Kolvi
