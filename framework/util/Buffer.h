#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// A growable byte buffer read and written as one continuous stream of bits.
// Stream bit n is bit (n % 8) of byte n / 8, so every byte fills from its
// lowest bit up. Multi-bit values go least significant bit first with no
// alignment; multi-byte integers are therefore little-endian. A boolean is one
// whole byte, a string a 16-bit length followed by its bytes.
//
// Reading past the end is not an error: missing bits read as 0 and the read
// position stops where the data ends. Callers test AtEnd.
class Buffer {
public:
    std::vector<uint8_t> mBytes;
    int mBitLength = 0; // highest write position reached, or 8 x bytes after SetData
    int mReadBit = 0;
    int mWriteBit = 0;

    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    // Copies the bytes in; the read and write positions are left alone.
    void SetData(const uint8_t* bytes, int count);
    const uint8_t* GetData() const;
    int GetDataLength() const { return (mBitLength + 7) / 8; }
    void RewindRead() { mReadBit = 0; }
    bool AtEnd() const { return mReadBit >= mBitLength; }

    void WriteByte(int value);
    void WriteBits(int value, int count); // count 0..32
    void WriteBoolean(bool value);
    void WriteInt16(int value);
    void WriteInt32(int value);
    void WriteString(const std::string& text); // at most 32,767 bytes read back
    void WriteBytes(const uint8_t* bytes, int count);

    uint8_t ReadByte();
    int ReadBits(int count, bool signExtend); // count 0..32
    bool ReadBoolean();
    int16_t ReadInt16();
    int ReadInt32();
    void ReadBytes(uint8_t* dest, int count);
    std::string ReadString();

private:
    void AdvanceWrite(int bits);
};

} // namespace Kolvi
