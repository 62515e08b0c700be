/*
 * Builds the binary files the tests read: data file, text and layout tables, levels, profiles and
 * scores. Bytes appends fields in little-endian order and returns itself, so a chain of calls
 * mirrors the order of fields on disk. The Make functions fix widths and order, and the caller's
 * recipe supplies values and counts. Bytes marked as not read or as padding get striking non-zero
 * values, so that a reader that is out of step picks up odd numbers and not harmless zeros.
 */
#include "FileFixtures.h"

#include <cstring>

namespace KolviFixtures {

Bytes& Bytes::U8(uint8_t value)
{
    mBytes.push_back(static_cast<char>(value));
    return *this;
}

// Shifting takes the low byte first on a machine of either byte order: 800, which is 0x320,
// becomes 20 03 00 00.
Bytes& Bytes::U32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        mBytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return *this;
}

Bytes& Bytes::F32(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern, as a cast would convert the number and a pointer cast would break
    // the aliasing rules.
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

// A text as long as the field or longer fills it without a closing zero, which tests use to make
// unterminated fields. Pass at most width - 1 characters for a terminated one.
Bytes& Bytes::Text(const std::string& text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return Raw(field);
}

Bytes& Bytes::Raw(const std::string& bytes)
{
    mBytes += bytes;
    return *this;
}

// The string is not grown, so offset + 4 must not exceed its size.
void PatchU32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string MakeDataFile(int32_t width, int32_t height, const std::string& name, const std::string& subtitle,
    const std::string& keyPrefix, const std::string& textTable)
{
    return Bytes()
        .Raw("VORN")
        .I32(width)
        .I32(height)
        .Text(name, 21)
        .Text(subtitle, 42)
        .Text(keyPrefix, 531)
        .Text(textTable, 22)
        .Str();
}

std::string MakeTextTable(const std::vector<std::pair<std::string, std::string>>& entries)
{
    Bytes b;
    // The count lies at offset 4, where tests patch it to disagree with the entries that follow.
    b.Raw("VORN").I32(static_cast<int32_t>(entries.size()));
    for (const auto& [key, text] : entries)
        b.Text(key, 21).Text(text, 129);
    return b.Str();
}

// One entry is 124 bytes: an unread word, a 24 byte key, the mode, four rectangle words, a 68 byte
// path and two frame words. Width comes before y.
std::string MakeLayoutEntry(const LayoutRecipe& e)
{
    return Bytes()
        .U32(0xDEADBEEF) // not read
        .Text(e.mKey, 24)
        .I32(e.mAnimMode)
        .I32(e.mX)
        .I32(e.mWidth)
        .I32(e.mY)
        .I32(e.mHeight)
        .Text(e.mImagePath, 68)
        .I32(e.mFrameCount)
        .I32(e.mFramePeriod)
        .Str();
}

// No count is written, so a reader has to work it out from the file size.
std::string MakeLayoutTable(const std::vector<LayoutRecipe>& entries)
{
    Bytes b;
    b.Raw("VORN");
    for (const LayoutRecipe& e : entries)
        b.Raw(MakeLayoutEntry(e));
    return b.Str();
}

std::string MakeLevel(const LevelRecipe& level)
{
    Bytes b;
    b.I32(level.mHeaderA).I32(level.mHeaderB);
    for (int v = 0; v < 5; ++v) {
        const VariantRecipe& r = level.mVariants[v];
        // Only variant 0 carries the number of tracks and the others store 0. The string of flags
        // needs its explicit length of 8, because it contains zero bytes that would end it early.
        b.I32(r.mScoreTarget)
            .U32(v == 0 ? static_cast<uint32_t>(level.mTracks.size()) : 0)
            .I32(r.mRackSize)
            .I32(12) // chain length
            .I32(300) // bonus interval
            .I32(r.mMirrorMode)
            .U32(r.mDecor)
            .U32(r.mSpots)
            .U32(r.mEvents)
            .Raw(std::string("\1\1\0\1\0\0\1\0", 8))
            .Raw(std::string(16, '\1'))
            .Text(r.mNameKey, 32)
            .Text(r.mTipKey, 32)
            .Raw(std::string(48, '\x5A')); // not read
        // The three lists follow their own variant directly, in the order of their counts, before
        // the next variant begins. A decoration takes 44 bytes, a spot 24 and an event 8.
        for (uint32_t i = 0; i < r.mDecor; ++i)
            b.Text(std::string("decor").append(std::to_string(i)), 32)
                .I32(i)
                .I32(2 * i)
                .U8(i % 2)
                .U8(1)
                .U8(0x77)
                .U8(0x77);
        for (uint32_t i = 0; i < r.mSpots; ++i)
            b.F32(static_cast<float>(i))
                .F32(-static_cast<float>(i))
                .I32(10 * i)
                .I32(20 * i)
                .I32(0)
                .F32(0.5f * i);
        for (uint32_t i = 0; i < r.mEvents; ++i)
            b.I32(100 + i).I32(200 + i);
    }
    for (const TrackRecipe& t : level.mTracks) {
        // The fixed part of a track is 124 bytes and holds the sizes of the lists behind it.
        // Points, items, markers, extra points and skipped bytes must follow in that same order.
        b.U32(static_cast<uint32_t>(t.mPoints.size()))
            .U32(t.mItems)
            .U32(static_cast<uint32_t>(t.mMarkers.size()))
            .U32(static_cast<uint32_t>(t.mExtraPoints.size()))
            .U32(t.mSkip)
            .I32(t.mEndX)
            .I32(t.mEndY)
            .U32(0x12345678) // not read
            .F32(t.mFirstMark)
            .F32(t.mSecondMark)
            .U32(t.mBaseSpeed)
            .Raw(std::string(80, '\x33')); // not read
        for (const auto& [x, y] : t.mPoints)
            b.F32(x).F32(y);
        for (uint32_t i = 0; i < t.mItems; ++i)
            b.Raw(std::string(12, '\x11'));
        for (const MarkerRecipe& m : t.mMarkers)
            b.F32(m.mStart).I32(m.mShape).I32(m.mConnector).I32(m.mAlternate).U32(m.mLength);
        for (const auto& [x, y] : t.mExtraPoints)
            b.I32(x).I32(y);
        b.Raw(std::string(t.mSkip, '\xEE'));
    }
    // The score is the last word of the file, so bytes put before it move it away from the end of
    // the last track.
    b.Raw(level.mBeforeScore).U32(level.mRecordScore);
    return b.Str();
}

std::string MakeProfileRecord(const std::string& name, int seed)
{
    Bytes b;
    b.Text(name, 12).U8(1).U8(0).U8(1).U8(0xA5); // options, then padding
    b.F32(0.25f * static_cast<float>(seed % 4)).F32(0.7f);
    for (int field = 0; field < 9; ++field) {
        // Each of the 27 numbers tells where it belongs: seed 2, field 3 and mode 1 give 2031.
        for (int mode = 0; mode < 3; ++mode)
            b.I32(seed * 1000 + field * 10 + mode);
    }
    b.U8(1).U8(0).U8(1); // help flags
    b.U8(0).U8(1).U8(1); // modes started
    // Only mode 1 has a save path, so a reader that shifts the three 64 byte fields finds it in
    // the wrong slot.
    for (int mode = 0; mode < 3; ++mode)
        b.Text(mode == 1 ? "save\\" + name + "0111.sav" : "", 64);
    // These two bytes bring the offset from 330 to 332, a multiple of four, for the words after
    // them. The whole record is 344 bytes.
    b.U8(0xC3).U8(0x3C); // padding
    b.I32(0).I32(1).I32(2); // difficulties
    return b.Str();
}

// The count is written as given and not taken from the records, so a test can promise more or
// fewer than follow.
std::string MakeProfileFile(
    int32_t count, const std::string& currentName, const std::vector<std::string>& records)
{
    Bytes b;
    b.I32(count).Text(currentName, 12);
    for (const std::string& record : records)
        b.Raw(record);
    return b.Str();
}

std::string MakeScoreFile(const std::vector<std::vector<std::pair<std::string, int32_t>>>& tables)
{
    Bytes b;
    // All counts come first and the rows after them, 16 bytes each. Tables of two rows and one row
    // thus make 8 + 48 = 56 bytes.
    for (const auto& table : tables)
        b.I32(static_cast<int32_t>(table.size()));
    for (const auto& table : tables) {
        for (const auto& [name, score] : table)
            b.Text(name, 12).I32(score);
    }
    return b.Str();
}

} // namespace KolviFixtures
