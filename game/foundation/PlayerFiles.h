#pragma once

#include <string>
#include <vector>

namespace Kolvi {

// The player's own files ("profile.dat", "highscore.dat") are never lost to a
// save: a save replaces the file whole or not at all, and a file that was
// present but refused when read is kept aside before the first save.
class PlayerFile {
public:
    // After a read that failed or was refused: remembers whether the file at
    // path is present (a regular file holding bytes) and so must be kept.
    void NoteRefused(const char* path);
    void Reset() { mKeepRefused = false; }

    // Writes the pieces, in order, as the whole new file. A refused file still
    // waiting is first copied to path + ".bak" (moved there when it cannot be
    // read); when that fails nothing is written. False when the file was not
    // replaced.
    bool Save(const char* path, const std::vector<std::string>& pieces);

private:
    bool mKeepRefused = false;
};

} // namespace Kolvi
