#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Kolvi {

// A file read as raw bytes, with the little- and big-endian numbers of sound
// file headers. Every read reports whether all its bytes were there.
class ByteFile {
public:
    explicit ByteFile(const std::string& fileName);
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    bool IsOpen() const { return mFile != nullptr; }
    uint64_t Size() const { return mSize; }
    uint64_t Tell() const;
    bool Seek(uint64_t position);

    bool Read(void* bytes, size_t count);
    // Whether the next four bytes are the tag.
    bool ReadTag(const char* tag);
    bool ReadLE16(uint16_t& value);
    bool ReadLE32(uint32_t& value);
    bool ReadBE32(uint32_t& value);

private:
    FILE* mFile = nullptr;
    uint64_t mSize = 0;
};

} // namespace Kolvi
