/*
 * Turns data file headers, text entries and layout entries into their stored bytes and back. Each
 * record has one Code template whose sequence of calls is the stored format, and the public
 * functions run it with a ByteReader over a fixed number of bytes or with a ByteWriter that
 * appends to the caller's string.
 */
#include "game/foundation/DataRecords.h"

#include "game/foundation/ByteStream.h"

namespace Kolvi {

namespace {

// One description of each record for both directions: with a ByteReader the
// fields are read, with a ByteWriter (const records) written.

template <typename S, typename H> void CodeHeader(S& s, H& h)
{
    s.I32(h.mWidth);
    s.I32(h.mHeight);
    s.Text(h.mProductName);
    s.Text(h.mSubtitle);
    s.Text(h.mKeyPrefix);
    s.Text(h.mTextTableName);
}

template <typename S, typename E> void CodeText(S& s, E& e)
{
    s.Text(e.mKey);
    s.Text(e.mText);
}

template <typename S, typename E> void CodeLayout(S& s, E& e)
{
    // These four bytes count towards the record: 4 + 24 + 4 + 16 + 68 + 4 + 4 = 124, which is
    // kLayoutEntrySize.
    s.Skip(4);
    s.Text(e.mKey);
    s.I32(e.mAnimMode);
    s.I32(e.mRect.mX);
    s.I32(e.mRect.mWidth);
    s.I32(e.mRect.mY);
    s.I32(e.mRect.mHeight);
    s.Text(e.mImagePath);
    s.I32(e.mFrameCount);
    s.I32(e.mFramePeriod);
}

template <typename R, size_t Size, typename Code> R Decode(const uint8_t* bytes, Code code)
{
    // Size must cover all fields the template reads; a field beyond it would fail to read and keep
    // its default without any report.
    ByteReader in(bytes, Size);
    R record;
    code(in, record);
    return record;
}

} // namespace

DataFileHeader DecodeDataFileHeader(const uint8_t* bytes)
{
    return Decode<DataFileHeader, kDataFileHeaderSize>(bytes, CodeHeader<ByteReader, DataFileHeader>);
}

TextEntry DecodeTextEntry(const uint8_t* bytes)
{
    return Decode<TextEntry, kTextEntrySize>(bytes, CodeText<ByteReader, TextEntry>);
}

LayoutEntry DecodeLayoutEntry(const uint8_t* bytes)
{
    return Decode<LayoutEntry, kLayoutEntrySize>(bytes, CodeLayout<ByteReader, LayoutEntry>);
}

void EncodeDataFileHeader(const DataFileHeader& header, std::string& out)
{
    ByteWriter w(out);
    CodeHeader(w, header);
}

void EncodeTextEntry(const TextEntry& entry, std::string& out)
{
    ByteWriter w(out);
    CodeText(w, entry);
}

void EncodeLayoutEntry(const LayoutEntry& entry, std::string& out)
{
    ByteWriter w(out);
    CodeLayout(w, entry);
}

} // namespace Kolvi
