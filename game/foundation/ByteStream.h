#pragma once

#include "game/foundation/FixedText.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Kolvi {

// Reads little-endian fields from a block of bytes. A read past the end
// fails, leaves its destination alone and makes every later read fail too, so
// a parser may check once at the end of a record.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }

    bool IsGood() const { return !mFailed; }
    // Makes this and every later read fail.
    void Fail() { mFailed = true; }
    size_t Position() const { return mPos; }
    size_t Remaining() const { return mSize - mPos; }
    // Whether count records of recordSize bytes still fit.
    bool Holds(uint64_t count, uint64_t recordSize) const
    {
        return !mFailed && (recordSize == 0 || count <= Remaining() / recordSize);
    }

    bool Bytes(void* out, size_t count)
    {
        if (!Take(count))
            return false;
        std::memcpy(out, mData + mPos - count, count);
        return true;
    }
    bool Skip(uint64_t count) { return Take(count); }
    // A fixed text field; its last byte is made zero.
    template <size_t N> bool Text(char (&field)[N])
    {
        if (!Take(N))
            return false;
        ReadFixedText(field, N, mData + mPos - N);
        return true;
    }
    bool U8(uint8_t& out) { return Bytes(&out, 1); }
    bool U32(uint32_t& out)
    {
        if (!Take(4))
            return false;
        const uint8_t* p = mData + mPos - 4;
        out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
            | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        return true;
    }
    bool I32(int32_t& out)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        out = static_cast<int32_t>(bits);
        return true;
    }
    bool F32(float& out)
    {
        uint32_t bits = 0;
        if (!U32(bits))
            return false;
        out = std::bit_cast<float>(bits);
        return true;
    }

private:
    bool Take(uint64_t count)
    {
        if (mFailed || count > Remaining()) {
            mFailed = true;
            return false;
        }
        mPos += static_cast<size_t>(count);
        return true;
    }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    bool mFailed = false;
};

// Appends little-endian fields to a byte string.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out)
        : mOut(out)
    {
    }

    void Bytes(const void* data, size_t count) { mOut.append(static_cast<const char*>(data), count); }
    void Zeros(size_t count) { mOut.append(count, '\0'); }
    // Bytes a reader skips are written as zeros.
    void Skip(size_t count) { Zeros(count); }
    // A fixed text field: the text, then zeros up to the field's end.
    template <size_t N> void Text(const char (&field)[N])
    {
        const std::string_view text = FixedTextView(field, N);
        Bytes(text.data(), text.size());
        Zeros(N - text.size());
    }
    void U8(uint8_t value) { mOut.push_back(static_cast<char>(value)); }
    void U32(uint32_t value)
    {
        const char bytes[4] = { static_cast<char>(value), static_cast<char>(value >> 8),
            static_cast<char>(value >> 16), static_cast<char>(value >> 24) };
        mOut.append(bytes, 4);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }

private:
    std::string& mOut;
};

} // namespace Kolvi
