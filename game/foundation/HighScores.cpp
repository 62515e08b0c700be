/*
 * Keeps one score table per game mode in memory and mirrors them in a single file. The file holds
 * three counts, then the entries of each table in mode order, and loading replaces the tables only
 * after the whole file has parsed. AddHighScore places the current profile's score and saves at
 * once. FormatDigitGroups stands apart and only turns numbers into grouped text.
 */
#include "game/foundation/HighScores.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/FileLayer.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/PlayerFiles.h"
#include "game/foundation/Profiles.h"

#include <cstring>
#include <string>

namespace Kolvi {

std::vector<HighScoreTable> gHighScores(kModeCount);

namespace {

PlayerFile gHighScoreFile("highscore.dat");

// Reads the three tables, or refuses the file; used is how many of its bytes
// the tables took.
bool ParseHighScores(const uint8_t* data, size_t size, std::vector<HighScoreTable>& tables, size_t& used)
{
    ByteReader in(data, size);
    int32_t counts[kModeCount] = {};
    // Summed in 64 bits, as three large 32-bit counts would overflow an int32_t.
    uint64_t total = 0;
    for (int32_t& count : counts) {
        if (!in.I32(count) || count < 0)
            return false;
        total += static_cast<uint64_t>(count);
    }
    // Checked before the resize below, so a false count can't cause a huge allocation. Ten entries
    // in each table need 30 x 16 = 480 bytes after the counts.
    if (!in.Holds(total, kScoreEntrySize))
        return false;
    for (int m = 0; m < kModeCount; ++m) {
        tables[m].resize(static_cast<size_t>(counts[m]));
        for (ScoreEntry& entry : tables[m]) {
            in.Text(entry.mName);
            in.I32(entry.mScore);
        }
    }
    used = in.Position();
    return in.IsGood();
}

} // namespace

// Writes 12 name bytes and a 4-byte score, which must add up to kScoreEntrySize and keep the order
// ParseHighScores reads.
void EncodeScoreEntry(const ScoreEntry& entry, std::string& out)
{
    ByteWriter w(out);
    w.Bytes(entry.mName, sizeof(entry.mName));
    w.I32(entry.mScore);
}

bool LoadHighScores()
{
    // Emptied first, so both failure returns leave three empty tables.
    gHighScores.assign(kModeCount, HighScoreTable());
    FileBuffer buffer;
    if (!gHighScoreFile.Read(buffer, kMaxHighScoreFileSize))
        return false;
    std::vector<HighScoreTable> tables(kModeCount);
    size_t used = 0;
    if (!ParseHighScores(buffer.mData, static_cast<size_t>(buffer.mSize), tables, used)) {
        gHighScoreFile.Refuse(buffer);
        return false;
    }
    gHighScoreFile.Accept(buffer, used);
    gHighScores = std::move(tables);
    return true;
}

void SaveHighScores()
{
    std::vector<std::string> pieces(1);
    // All counts are written before pieces grows, because growth can move the string this writer
    // was given.
    ByteWriter counts(pieces[0]);
    for (const HighScoreTable& table : gHighScores)
        counts.I32(static_cast<int32_t>(table.size()));
    for (const HighScoreTable& table : gHighScores) {
        if (table.empty())
            continue;
        pieces.emplace_back();
        for (const ScoreEntry& entry : table)
            EncodeScoreEntry(entry, pieces.back());
    }
    gHighScoreFile.Save(pieces);
}

int32_t AddHighScore(int mode)
{
    if (mode < 0 || mode >= kModeCount || !HasCurrentProfile())
        return 0;
    if (gHighScores.size() < kModeCount)
        gHighScores.resize(kModeCount);
    const int32_t score = gCurrentProfile->mScore[mode];
    if (score == 0)
        return 0;
    ScoreEntry entry;
    std::memcpy(entry.mName, gCurrentProfile->mName, sizeof(entry.mName));
    // Ends the name even if the copied bytes hold no terminator, leaving at most 11 characters.
    entry.mName[sizeof(entry.mName) - 1] = '\0';
    entry.mScore = score;
    HighScoreTable& table = gHighScores[mode];
    if (table.empty()) {
        table.push_back(entry);
        SaveHighScores();
        return 1;
    }
    // The strict comparison passes equal scores: with 900 and 500 in the table, a new 500 is
    // appended and returns place 3.
    for (size_t i = 0; i <= kHighScoreTableSize; ++i) {
        if (i == table.size()) {
            if (table.size() >= kHighScoreTableSize)
                return 0;
            table.push_back(entry);
            SaveHighScores();
            return static_cast<int32_t>(i + 1);
        }
        if (table[i].mScore < score) {
            table.insert(table.begin() + static_cast<std::ptrdiff_t>(i), entry);
            table.resize(kHighScoreTableSize);
            SaveHighScores();
            return static_cast<int32_t>(i + 1);
        }
    }
    return 0;
}

void FormatDigitGroups(int32_t value, char* out, int32_t outSize)
{
    if (out == nullptr || outSize <= 0)
        return;
    std::string text = std::to_string(value);
    const std::string separator(FixedTextView(gDigitSeparator, sizeof(gDigitSeparator)));
    const size_t firstDigit = value < 0 ? 1 : 0;
    // Works from the right, so an insertion never shifts the positions still to come. 1234567
    // becomes "1234,567", then "1,234,567"; -123 stays whole because the sign is not counted as a
    // digit.
    for (size_t at = text.size(); at >= firstDigit + 4;) {
        at -= 3;
        text.insert(at, separator);
    }
    // Leaves room for the terminator: "1,234" with outSize 4 becomes "1,2".
    const size_t length
        = text.size() < static_cast<size_t>(outSize) ? text.size() : static_cast<size_t>(outSize) - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

} // namespace Kolvi
