#include "game/foundation/DataRecords.h"

#include "game/foundation/ByteStream.h"

namespace Kolvi {

DataFileHeader DecodeDataFileHeader(const uint8_t* bytes)
{
    ByteReader in(bytes, kDataFileHeaderSize);
    DataFileHeader header;
    in.I32(header.mWidth);
    in.I32(header.mHeight);
    in.Text(header.mProductName);
    in.Text(header.mSubtitle);
    in.Text(header.mKeyPrefix);
    in.Text(header.mTextTableName);
    return header;
}

TextEntry DecodeTextEntry(const uint8_t* bytes)
{
    ByteReader in(bytes, kTextEntrySize);
    TextEntry entry;
    in.Text(entry.mKey);
    in.Text(entry.mText);
    return entry;
}

LayoutEntry DecodeLayoutEntry(const uint8_t* bytes)
{
    ByteReader in(bytes, kLayoutEntrySize);
    LayoutEntry entry;
    in.Skip(4);
    in.Text(entry.mKey);
    in.I32(entry.mAnimMode);
    in.I32(entry.mRect.mX);
    in.I32(entry.mRect.mWidth);
    in.I32(entry.mRect.mY);
    in.I32(entry.mRect.mHeight);
    in.Text(entry.mImagePath);
    in.I32(entry.mFrameCount);
    in.I32(entry.mFramePeriod);
    return entry;
}

void EncodeDataFileHeader(const DataFileHeader& header, std::string& out)
{
    ByteWriter w(out);
    w.I32(header.mWidth);
    w.I32(header.mHeight);
    w.Text(header.mProductName);
    w.Text(header.mSubtitle);
    w.Text(header.mKeyPrefix);
    w.Text(header.mTextTableName);
}

void EncodeTextEntry(const TextEntry& entry, std::string& out)
{
    ByteWriter w(out);
    w.Text(entry.mKey);
    w.Text(entry.mText);
}

void EncodeLayoutEntry(const LayoutEntry& entry, std::string& out)
{
    ByteWriter w(out);
    w.Zeros(4);
    w.Text(entry.mKey);
    w.I32(entry.mAnimMode);
    w.I32(entry.mRect.mX);
    w.I32(entry.mRect.mWidth);
    w.I32(entry.mRect.mY);
    w.I32(entry.mRect.mHeight);
    w.Text(entry.mImagePath);
    w.I32(entry.mFrameCount);
    w.I32(entry.mFramePeriod);
}

} // namespace Kolvi
