#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kolvi {

// The records of the main data file, its text table and the layout tables,
// with their stored sizes. All files store them little-endian, field by field.

constexpr size_t kDataFileHeaderSize = 624;
constexpr size_t kTextEntrySize = 150;
constexpr size_t kLayoutEntrySize = 124;
// A screen layout holds at most this many entries.
constexpr int32_t kMaxLayoutEntries = 401;

// The block after the magic of the main data file. Every text field ends
// within its bounds.
struct DataFileHeader {
    int32_t mWidth = 0; // window size in pixels
    int32_t mHeight = 0;
    char mProductName[21] = {};
    char mSubtitle[42] = {};
    char mKeyPrefix[531] = {}; // settings-key prefix
    char mTextTableName[22] = {}; // base name of the text table
};

struct TextEntry {
    char mKey[21] = {};
    char mText[129] = {};
};

// A rectangle in the order of the layout tables.
struct LayoutRect {
    int32_t mX = 0;
    int32_t mWidth = 0;
    int32_t mY = 0;
    int32_t mHeight = 0;
};

enum LayoutAnimMode : int32_t {
    LAYOUT_ANIM_STILL = 1,
    LAYOUT_ANIM_LOOP = 2,
    LAYOUT_ANIM_ONCE = 3,
    LAYOUT_ANIM_BACK_AND_FORTH = 4,
};

struct LayoutEntry {
    char mKey[24] = {};
    int32_t mAnimMode = 0;
    LayoutRect mRect;
    char mImagePath[68] = {}; // relative to the program folder; empty: no image
    int32_t mFrameCount = 0; // cel rows of an animated entry's image
    int32_t mFramePeriod = 0; // update ticks per frame
};

// Decoders read exactly the record's stored size from bytes.
DataFileHeader DecodeDataFileHeader(const uint8_t* bytes);
TextEntry DecodeTextEntry(const uint8_t* bytes);
LayoutEntry DecodeLayoutEntry(const uint8_t* bytes);

// Encoders append the stored form; bytes the readers skip are zero.
void EncodeDataFileHeader(const DataFileHeader& header, std::string& out);
void EncodeTextEntry(const TextEntry& entry, std::string& out);
void EncodeLayoutEntry(const LayoutEntry& entry, std::string& out);

} // namespace Kolvi
