/*
 * Reads the section table of a 64-bit little-endian ELF image, from a file or from memory, into a
 * fixed array, then maps relative addresses to a section number and offset. Both entry points wrap
 * their source in a reader with the same bounds-checked Get and share one template parser. Find
 * and LoadBase mean something only after a read has returned true, since a failed read can leave
 * part of the table behind.
 */
#include "framework/diagnostics/ElfSections.h"

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr uint64_t kPageMask = 0xFFF;

struct FileReader {
    int mFd;
    uint64_t mSize;
    bool Get(uint64_t offset, void* out, uint64_t length)
    {
        // Comparing length with what remains, rather than adding it to offset, keeps huge values
        // from a damaged header from wrapping past the check.
        return offset <= mSize && length <= mSize - offset && ReadFileAt(mFd, offset, out, length);
    }
};

struct MemoryReader {
    const uint8_t* mBytes;
    uint64_t mSize;
    bool Get(uint64_t offset, void* out, uint64_t length)
    {
        if (offset > mSize || length > mSize - offset)
            return false;
        std::memcpy(out, mBytes + offset, length);
        return true;
    }
};

} // namespace

bool ReadFileAt(int fd, uint64_t offset, void* out, uint64_t length)
{
    auto* dest = static_cast<char*>(out);
    while (length > 0) {
        // pread may deliver less than asked, so the loop goes on from where it stopped. A result
        // of 0 is the end of the file and counts as failure here.
        const ssize_t got = pread(fd, dest, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        dest += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<uint64_t>(got);
    }
    return true;
}

bool ElfSections::Read(const char* path)
{
    mCount = 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Moving the file position does no harm, because the later reads name their own offsets.
    const off_t size = lseek(fd, 0, SEEK_END);
    FileReader reader { fd, size > 0 ? static_cast<uint64_t>(size) : 0 };
    const bool ok = size > 0 && ReadWith(reader);
    close(fd);
    return ok;
}

bool ElfSections::ReadBytes(const uint8_t* bytes, uint64_t length)
{
    mCount = 0;
    MemoryReader reader { bytes, length };
    return ReadWith(reader);
}

template <typename Reader> bool ElfSections::ReadWith(Reader& reader)
{
    mCount = 0;
    mLoadBase = 0;
    Elf64_Ehdr header;
    if (!reader.Get(0, &header, sizeof(header)))
        return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return false;
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0)
        return false;

    bool haveLoad = false;
    if (header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (int i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment;
            if (!reader.Get(header.e_phoff + static_cast<uint64_t>(i) * sizeof(segment), &segment, sizeof(segment)))
                return false;
            // haveLoad is separate because 0 is a valid lowest address and cannot stand for "none
            // yet".
            if (segment.p_type == PT_LOAD && (!haveLoad || segment.p_vaddr < mLoadBase)) {
                mLoadBase = segment.p_vaddr;
                haveLoad = true;
            }
        }
    }
    // Clears the low 12 bits: a lowest segment at 0x400123 gives a base of 0x400000.
    mLoadBase &= ~kPageMask;

    // Entry 0 of an ELF section table is reserved. The stored number is the table index i, so
    // skipped sections still leave gaps in the numbering.
    for (int i = 1; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!reader.Get(header.e_shoff + static_cast<uint64_t>(i) * sizeof(section), &section, sizeof(section)))
            return false;
        // Only what is loaded has addresses; thread-local zeroed data only
        // describes a template and overlaps other sections.
        if ((section.sh_flags & SHF_ALLOC) == 0)
            continue;
        if ((section.sh_flags & SHF_TLS) != 0 && section.sh_type == SHT_NOBITS)
            continue;
        // Sections past the fixed capacity are dropped and the read still succeeds.
        if (mCount == kMaxSections)
            break;
        mSections[mCount++] = Section { i, section.sh_addr, section.sh_size };
    }
    return true;
}

bool ElfSections::Find(uint64_t rva, int& section, uint32_t& offset) const
{
    for (int i = 0; i < mCount; ++i) {
        const Section& s = mSections[i];
        // The first test keeps the subtraction from wrapping. With a section at 0x1000 of size
        // 0x200, address 0x1200 gives offset 0x200 there, even if the next section starts at
        // 0x1200.
        if (s.mAddress <= rva && rva - s.mAddress <= s.mSize) {
            section = s.mNumber;
            offset = static_cast<uint32_t>(rva - s.mAddress);
            return true;
        }
    }
    return false;
}

} // namespace Kolvi
