/*
 * Packs values into a byte vector bit by bit and takes them out again in the same order. Writes
 * append at the end of mBytes, with mWriteBit giving the bit offset in the last byte; reads move
 * through mBytes by mReadBit. The larger types are built on WriteByte and ReadByte, so they work
 * at any bit offset. Neither types nor widths are recorded, so a reader has to repeat the writer's
 * sequence of calls.
 */
#include "framework/util/Buffer.h"

namespace Kolvi {

void Buffer::Clear()
{
    mBytes.clear();
    mBitLength = 0;
    mReadBit = 0;
    mWriteBit = 0;
}

void Buffer::SetData(const uint8_t* bytes, int count)
{
    if (bytes == nullptr || count < 0)
        count = 0;
    // With a null pointer the count is 0 by now, so the range is empty and the old bytes are just
    // dropped.
    mBytes.assign(bytes, bytes + count);
    mBitLength = count * 8;
}

const uint8_t* Buffer::GetData() const
{
    return mBytes.empty() ? nullptr : mBytes.data();
}

void Buffer::AdvanceWrite(int bits)
{
    mWriteBit += bits;
    if (mBitLength < mWriteBit)
        mBitLength = mWriteBit;
}

void Buffer::WriteByte(int value)
{
    const unsigned byte = static_cast<unsigned>(value) & 0xFF;
    const int shift = mWriteBit % 8;
    if (shift == 0) {
        mBytes.push_back(static_cast<uint8_t>(byte));
    } else {
        // The partial byte is the last one; it can only be missing when
        // SetData replaced the bytes under a stream being written.
        if (mBytes.empty())
            mBytes.push_back(0);
        // With the 3 bits 101 already written, the last byte is 0x05; writing 0xFF turns it into
        // 0xFD and adds 0x07.
        mBytes.back() = static_cast<uint8_t>(mBytes.back() | ((byte << shift) & 0xFF));
        mBytes.push_back(static_cast<uint8_t>(byte >> (8 - shift)));
    }
    AdvanceWrite(8);
}

void Buffer::WriteBits(int value, int count)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    if (count > 32)
        count = 32;
    for (int i = 0; i < count; ++i) {
        const int shift = mWriteBit % 8;
        if (shift == 0 || mBytes.empty())
            mBytes.push_back(0);
        if ((bits >> i) & 1u)
            mBytes.back() = static_cast<uint8_t>(mBytes.back() | (1u << shift));
        AdvanceWrite(1);
    }
}

void Buffer::WriteBoolean(bool value)
{
    WriteByte(value ? 1 : 0);
}

void Buffer::WriteInt16(int value)
{
    WriteByte(value);
    WriteByte(value >> 8);
}

void Buffer::WriteInt32(int value)
{
    WriteByte(value);
    WriteByte(value >> 8);
    WriteByte(value >> 16);
    WriteByte(value >> 24);
}

void Buffer::WriteString(const std::string& text)
{
    WriteInt16(static_cast<int>(text.size()));
    for (char c : text)
        WriteByte(static_cast<uint8_t>(c));
}

void Buffer::WriteBytes(const uint8_t* bytes, int count)
{
    if (bytes == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        WriteByte(bytes[i]);
}

uint8_t Buffer::ReadByte()
{
    const size_t size = mBytes.size();
    const size_t index = static_cast<size_t>(mReadBit) / 8;
    const int shift = mReadBit % 8;
    // The read needs the byte at index, and the next one too when unaligned.
    const size_t needed = index + (shift != 0 ? 1 : 0);
    // All or nothing: with fewer than 8 bits left in mBytes the result is 0 and mReadBit stays, so
    // ReadBits can still fetch the rest.
    if (mReadBit < 0 || needed >= size)
        return 0;
    unsigned value = mBytes[index];
    // Joins what WriteByte split: from bit 3 of 0xFD 0x07, the parts 0x1F and 0xE0 give 0xFF.
    if (shift != 0)
        value = (value >> shift) | (static_cast<unsigned>(mBytes[index + 1]) << (8 - shift));
    mReadBit += 8;
    return static_cast<uint8_t>(value & 0xFF);
}

int Buffer::ReadBits(int count, bool signExtend)
{
    if (count > 32)
        count = 32;
    uint32_t value = 0;
    uint32_t lastBit = 0;
    for (int i = 0; i < count; ++i) {
        if (mReadBit < 0)
            break;
        const size_t index = static_cast<size_t>(mReadBit) / 8;
        if (index >= mBytes.size())
            break;
        lastBit = (static_cast<uint32_t>(mBytes[index]) >> (mReadBit % 8)) & 1u;
        value |= lastBit << i;
        ++mReadBit;
    }
    // The last bit read is the sign: 101 read as 3 bits gives 5, or -3 when extended. A count of
    // 32 has no bits to fill, and a shift by 32 would be undefined.
    if (signExtend && lastBit != 0 && count < 32)
        value |= ~0u << count;
    return static_cast<int>(value);
}

bool Buffer::ReadBoolean()
{
    return ReadByte() != 0;
}

int16_t Buffer::ReadInt16()
{
    // Two statements fix the order of the reads; within one expression it would be left open.
    const unsigned low = ReadByte();
    const unsigned high = ReadByte();
    return static_cast<int16_t>(low | (high << 8));
}

int Buffer::ReadInt32()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(ReadByte()) << (8 * i);
    return static_cast<int>(value);
}

void Buffer::ReadBytes(uint8_t* dest, int count)
{
    if (dest == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        dest[i] = ReadByte();
}

std::string Buffer::ReadString()
{
    const int length = ReadInt16();
    std::string text;
    // A stored length of 32,768 or more reads back negative and gives an empty text.
    if (length <= 0)
        return text;
    text.reserve(static_cast<size_t>(length));
    // Data that ends early still gives the full length, filled up with zero characters.
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char>(ReadByte()));
    return text;
}

} // namespace Kolvi
