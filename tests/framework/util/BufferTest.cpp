/*
 * Pins down the bit stream that Buffer writes and reads, both as exact bytes and as positions.
 * Bits fill each byte from the lowest upwards, and values follow one another without alignment, so
 * a byte may straddle two. Writing and reading keep separate positions in one buffer, which lets a
 * test write and then read back without rewinding. Two helpers turn a buffer into a byte vector
 * and back, and the later tests use them to feed in short or malformed data.
 */
#include "framework/util/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

using Kolvi::Buffer;

namespace {

std::vector<uint8_t> Bytes(const Buffer& buffer)
{
    const uint8_t* data = buffer.GetData();
    // An empty buffer returns null data, which must not go into pointer arithmetic.
    if (data == nullptr)
        return {};
    return std::vector<uint8_t>(data, data + buffer.GetDataLength());
}

Buffer FromBytes(std::vector<uint8_t> bytes)
{
    Buffer buffer;
    // The vector ends with this call, so the tests rely on the buffer not needing it afterwards.
    buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
    return buffer;
}

} // namespace

TEST(Buffer, EmptyBufferHasNoData)
{
    Buffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetDataLength(), 0);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, Int32IsLittleEndian)
{
    Buffer buffer;
    buffer.WriteInt32(0x12345678);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t> { 0x78, 0x56, 0x34, 0x12 }));
    EXPECT_EQ(buffer.ReadInt32(), 0x12345678);
}

TEST(Buffer, Int32AndBits32ProduceTheSameBitsAtAnyPosition)
{
    Buffer a;
    Buffer b;
    // Three leading bits push the 32-bit value off the byte boundary, so each of its bytes is
    // split across two.
    a.WriteBits(1, 3);
    b.WriteBits(1, 3);
    a.WriteInt32(static_cast<int>(0xCAFEBABEu));
    b.WriteBits(static_cast<int>(0xCAFEBABEu), 32);
    EXPECT_EQ(Bytes(a), Bytes(b));
    EXPECT_EQ(a.mBitLength, 35);
    a.ReadBits(3, false);
    EXPECT_EQ(static_cast<uint32_t>(a.ReadInt32()), 0xCAFEBABEu);
}

TEST(Buffer, BooleanIsAWholeByte)
{
    Buffer buffer;
    buffer.WriteBoolean(true);
    buffer.WriteBits(1, 1);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t> { 0x01, 0x01 }));
    EXPECT_TRUE(buffer.ReadBoolean());
    EXPECT_EQ(buffer.ReadBits(1, false), 1);
}

TEST(Buffer, StringIsLengthThenBytes)
{
    Buffer buffer;
    buffer.WriteString("abc");
    // The length is a 16-bit little-endian count, here 3, with no terminating zero after the text.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t> { 0x03, 0x00, 0x61, 0x62, 0x63 }));
    EXPECT_EQ(buffer.ReadString(), "abc");

    Buffer empty;
    empty.WriteString("");
    EXPECT_EQ(Bytes(empty), (std::vector<uint8_t> { 0x00, 0x00 }));
    EXPECT_EQ(empty.ReadString(), "");
}

TEST(Buffer, ByteAfterThreeBitsStraddlesTwoBytes)
{
    Buffer buffer;
    buffer.WriteBits(5, 3);
    buffer.WriteByte(0xFF);
    // 5 is 101 and takes bits 0 to 2. Five ones of 0xFF fill the rest, giving 11111101 or 0xFD,
    // and the other three ones become 0x07.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t> { 0xFD, 0x07 }));
    EXPECT_EQ(buffer.mBitLength, 11);
    EXPECT_EQ(buffer.mWriteBit, 11);
    EXPECT_EQ(buffer.ReadBits(3, false), 5);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    EXPECT_TRUE(buffer.AtEnd());
}

TEST(Buffer, ReadBitsSignExtendsFromTheLastBitRead)
{
    // Bits first to last: 1,0,1,1 -> 0b1101; 1,0,1,0 -> 0b0101.
    Buffer negative = FromBytes({ 0x0D });
    // The fourth bit read is 1 and counts as the sign: 13 - 16 = -3.
    EXPECT_EQ(negative.ReadBits(4, true), -3);
    Buffer positive = FromBytes({ 0x05 });
    EXPECT_EQ(positive.ReadBits(4, true), 5);
    Buffer unsignedRead = FromBytes({ 0x0D });
    EXPECT_EQ(unsignedRead.ReadBits(4, false), 13);
}

TEST(Buffer, ReadingPastTheEndGivesZeroAndStays)
{
    Buffer buffer = FromBytes({ 0xFF });
    EXPECT_EQ(buffer.ReadBits(1, false), 1);
    // Seven bits are left and a byte needs eight, so the read gives 0 and consumes nothing.
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_EQ(buffer.mReadBit, 1);

    // ReadBits stops at the first missing byte and keeps what it read.
    EXPECT_EQ(buffer.ReadBits(16, false), 0x7F);
    // The seven ones that were left gave 0x7F, and the position stops at the end of the data
    // instead of moving on by 16.
    EXPECT_EQ(buffer.mReadBit, 8);
    EXPECT_EQ(buffer.ReadBits(8, false), 0);
    EXPECT_EQ(buffer.mReadBit, 8);
    EXPECT_EQ(buffer.ReadInt32(), 0);
    EXPECT_EQ(buffer.ReadString(), "");
}

TEST(Buffer, StringCutShortReadsZeroBytes)
{
    Buffer buffer = FromBytes({ 0x04, 0x00, 'h', 'i' });
    // The explicit length 4 keeps the two zero characters, which a plain literal conversion would
    // cut off.
    EXPECT_EQ(buffer.ReadString(), std::string("hi\0\0", 4));
}

TEST(Buffer, NegativeStringLengthReadsNothingMore)
{
    // The length bytes form 0x8000, which is -32768 as a signed 16-bit value. Just those 16 bits
    // are consumed and the 'x' stays unread.
    Buffer buffer = FromBytes({ 0x00, 0x80, 'x' });
    EXPECT_EQ(buffer.ReadString(), "");
    EXPECT_EQ(buffer.mReadBit, 16);
}

TEST(Buffer, AtEndOfSetDataAfterAllBits)
{
    Buffer buffer = FromBytes({ 1, 2, 3 });
    EXPECT_EQ(buffer.GetDataLength(), 3);
    EXPECT_EQ(buffer.mBitLength, 24);
    buffer.ReadBits(23, false);
    EXPECT_FALSE(buffer.AtEnd());
    buffer.ReadBits(1, false);
    EXPECT_TRUE(buffer.AtEnd());
    buffer.RewindRead();
    EXPECT_EQ(buffer.ReadByte(), 1);
}

TEST(Buffer, ClearEmptiesEverything)
{
    Buffer buffer;
    buffer.WriteInt16(0x1234);
    // Moves the read position to 8, so that Clear has a nonzero value to reset.
    buffer.ReadByte();
    buffer.Clear();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.mBitLength, 0);
    EXPECT_EQ(buffer.mReadBit, 0);
    EXPECT_EQ(buffer.mWriteBit, 0);
}

TEST(Buffer, MixedStreamReadsBack)
{
    Buffer buffer;
    const uint8_t raw[3] = { 9, 8, 7 };
    buffer.WriteBits(0, 1);
    buffer.WriteBits(17, 5);
    buffer.WriteInt16(-2);
    buffer.WriteBits(-5, 7);
    buffer.WriteString("demo");
    buffer.WriteBytes(raw, 3);
    buffer.WriteBoolean(false);

    Buffer reader;
    // SetData takes whole bytes, so the reader's length is rounded up. The writes add up to 1 + 5
    // + 16 + 7 + 48 + 24 + 8 = 109 bits, held in 14 bytes or 112 bits.
    reader.SetData(buffer.GetData(), buffer.GetDataLength());
    EXPECT_EQ(reader.ReadBits(1, false), 0);
    EXPECT_EQ(reader.ReadBits(5, false), 17);
    EXPECT_EQ(reader.ReadInt16(), -2);
    // -5 in seven bits is 1111011, or 123. The set top bit makes it 123 - 128 = -5, so the read
    // must ask for sign extension.
    EXPECT_EQ(reader.ReadBits(7, true), -5);
    EXPECT_EQ(reader.ReadString(), "demo");
    uint8_t back[3] = {};
    reader.ReadBytes(back, 3);
    EXPECT_EQ(back[0], 9);
    EXPECT_EQ(back[2], 7);
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_FALSE(reader.AtEnd()); // the padding bits of the last byte remain
    // 112 - 109 leaves three padding bits to consume.
    reader.ReadBits(3, false);
    EXPECT_TRUE(reader.AtEnd());
}
