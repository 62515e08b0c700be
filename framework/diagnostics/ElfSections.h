#pragma once

#include <cstdint>

namespace Kolvi {

// The loaded sections of a 64-bit ELF file, read from the file with plain
// reads into fixed storage (no heap). Logical addresses are made from it: the
// section is the section's number in the file's section table (the first real
// section is 1), the offset is measured from the section's start.
// Reads exactly length bytes at offset of an open file; false when the file
// ends or fails first.
bool ReadFileAt(int fd, uint64_t offset, void* out, uint64_t length);

class ElfSections {
public:
    struct Section {
        int mNumber;
        uint64_t mAddress;
        uint64_t mSize;
    };

    static constexpr int kMaxSections = 256;

    // Reads the file's tables; false for a file that cannot be read or is no
    // 64-bit ELF file, or whose tables lie outside it.
    bool Read(const char* path);
    // The same from bytes already in memory (tests, the map-file tool).
    bool ReadBytes(const uint8_t* bytes, uint64_t length);

    // The first section in table order that holds rva, its end included:
    // false when none does.
    bool Find(uint64_t rva, int& section, uint32_t& offset) const;
    // The address the lowest loadable segment asks for, page-aligned: a
    // loaded module's relative addresses are taken against its load address
    // less this.
    uint64_t LoadBase() const { return mLoadBase; }

    int Count() const { return mCount; }
    const Section& At(int index) const { return mSections[index]; }

private:
    template <typename Reader> bool ReadWith(Reader& reader);

    Section mSections[kMaxSections];
    int mCount = 0;
    uint64_t mLoadBase = 0;
};

} // namespace Kolvi
