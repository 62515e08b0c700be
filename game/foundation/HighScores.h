#pragma once

#include "game/foundation/FileLayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

constexpr size_t kScoreEntrySize = 16;
constexpr size_t kHighScoreFileHeaderSize = 12;
constexpr size_t kHighScoreTableSize = 10;
// The largest "highscore.dat" that is read: 4,000 entries, where the game
// itself writes at most 30.
constexpr int32_t kMaxHighScoreFileSize = 64 * 1024;

struct ScoreEntry {
    char mName[12] = {};
    int32_t mScore = 0;
};

// Highest score first, at most 10 entries.
using HighScoreTable = std::vector<ScoreEntry>;

// One table per game mode: 0 adventure, 1 arcade, 2 action.
extern std::vector<HighScoreTable> gHighScores;

// Reads the tables ("highscore.dat" in the user's data folder,
// PlayerFiles.h); false with three empty tables for a missing file or one
// that is refused (larger than kMaxHighScoreFileSize, shorter than its
// counts, a negative count, or counts that promise more entries than it
// holds). A refused file, and one holding bytes beyond the entries its counts
// name (which are read), is moved to "highscore.dat.bak" by the next save.
bool LoadHighScores();
// Writes the counts and the entries, replacing the file whole or not at all;
// nothing is reported.
void SaveHighScores();
// Enters the current profile's score of the mode below every equal score;
// returns the place 1 to 10, or 0 when nothing was entered. Saves at once.
int32_t AddHighScore(int mode);
// The value with gDigitSeparator between groups of three digits ("-1,234"),
// cut to fit outSize bytes with its terminator.
void FormatDigitGroups(int32_t value, char* out, int32_t outSize);

void EncodeScoreEntry(const ScoreEntry& entry, std::string& out);

} // namespace Kolvi
