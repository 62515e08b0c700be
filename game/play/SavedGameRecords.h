#pragma once

#include "game/play/Vorn.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kolvi {

class ByteReader;
class ByteWriter;
struct EyeMarker;
struct FallingGem;
struct TickTimer;
struct LayoutRect;

// Sizes of the saved game's records and blocks, in bytes.
constexpr int32_t kSaveHeaderWords = 32;
constexpr int32_t kSaveHeaderSize = 4 * kSaveHeaderWords;
constexpr int32_t kGlobalsBlockSize = 274;
constexpr int32_t kSavedPieceSize = 148;
constexpr int32_t kPieceImageSize = 168;
constexpr int32_t kGunBlockFixedSize = 69;
constexpr int32_t kFieldFixedSize = 353;
constexpr int32_t kSavedChainHeaderSize = 24;
constexpr int32_t kLastSegmentBytes = 80;
constexpr int32_t kEyeRecordSize = 84;
constexpr int32_t kGemRecordSize = 36;
constexpr int32_t kChainSlotWords = 20;

// Header word indexes.
enum SaveHeaderWord : int32_t {
    SAVE_GLOBALS = 0,
    SAVE_FLOCK = 1,
    SAVE_GUN = 2,
    SAVE_FIELD = 3,
    SAVE_CHAIN0 = 4,
    SAVE_EYES = 24,
    SAVE_GEMS = 25,
    SAVE_SHOTS = 26,
    SAVE_GRID_ROWS = 27,
    SAVE_GRID_CELLS = 28,
    SAVE_COLORS_PRESENT = 29,
    SAVE_PREFERRED_COLORS = 30,
    SAVE_FENIX = 31,
};

struct SaveHeader {
    int32_t mWords[kSaveHeaderWords] = {};
};

// The XOR of the length / 4 little-endian words at data.
int32_t XorChecksum(const uint8_t* data, uint32_t length);
// Pads the payload to whole words and appends the check word that makes the
// XOR of all its words zero.
void AppendCheckWord(std::string& payload);

constexpr int32_t SavedPieceSize() { return kSavedPieceSize; }

// A piece without its track pointer and list positions (148 bytes).
void WriteSavedPiece(ByteWriter& out, const Piece& piece);
// The piece's fields from the record; its track pointer, links and carried
// copy are left alone.
void ReadSavedPiece(ByteReader& in, Piece& piece);
// The whole piece (168 bytes): the pointer and list positions as zeros.
void WritePieceImage(ByteWriter& out, const Piece& piece);
void ReadPieceImage(ByteReader& in, Piece& piece);

void WriteTimer(ByteWriter& out, const TickTimer& timer);
void ReadTimer(ByteReader& in, TickTimer& timer);
void WriteRect(ByteWriter& out, const LayoutRect& rect);
void ReadRect(ByteReader& in, LayoutRect& rect);

// The eye marker's record with chainId in place of its segment.
void WriteEyeRecord(ByteWriter& out, const EyeMarker& marker, int32_t chainId);
// Every field but the watched segment; mChainId takes the stored id.
void ReadEyeRecord(ByteReader& in, EyeMarker& marker);
void WriteGemRecord(ByteWriter& out, const FallingGem& gem);
// Every field but the image.
void ReadGemRecord(ByteReader& in, FallingGem& gem);

} // namespace Kolvi
