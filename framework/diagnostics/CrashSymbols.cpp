#include "framework/diagnostics/CrashSymbols.h"

#include "framework/diagnostics/CrashText.h"
#include "framework/diagnostics/ElfSections.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<bool> gImageHlpFails { false };
char gProgramPath[4096];
std::atomic<bool> gProgramPathRead { false };

// The address ranges of the program's loaded segments.
constexpr int kMaxProgramSegments = 16;
struct Segment {
    uint64_t mStart;
    uint64_t mEnd;
};
Segment gProgramSegments[kMaxProgramSegments];
int gProgramSegmentCount = 0;
std::once_flag gProgramSegmentsRead;

// The loader lists the program itself first.
int TakeProgramSegments(dl_phdr_info* info, size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum && gProgramSegmentCount < kMaxProgramSegments; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const uint64_t start = info->dlpi_addr + header.p_vaddr;
        gProgramSegments[gProgramSegmentCount++] = { start, start + header.p_memsz };
    }
    return 1;
}

// Once: the crash handler's installation reads them, so that a crash only
// finds them read.
void ReadProgramSegments()
{
    std::call_once(gProgramSegmentsRead, [] { dl_iterate_phdr(TakeProgramSegments, nullptr); });
}

void CopyName(const char* from, char* to, size_t size)
{
    if (size == 0)
        return;
    size_t i = 0;
    for (; from[i] != 0 && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = 0;
}

// The module of an address: its load address and its file's path.
bool FindModule(uint64_t address, uint64_t& base, const char*& path)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fbase == nullptr)
        return false;
    base = reinterpret_cast<uint64_t>(info.dli_fbase);
    // The loader names the program itself as it was started (possibly
    // relative, or not at all): its own file is found through the system.
    // Other modules without a path (the kernel's vdso) keep their name.
    if (info.dli_fname != nullptr && info.dli_fname[0] == '/')
        path = info.dli_fname;
    else if (IsProgramAddress(address))
        path = ProgramFilePath();
    else
        path = info.dli_fname != nullptr ? info.dli_fname : "";
    return true;
}

// The function symbol of the file's symbol table that holds rva (or, when
// none holds it, the nearest one below it); its mangled name into name.
bool FindFileSymbol(const char* path, uint64_t rva, char* name, size_t nameSize, uint64_t& start)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const off_t fileSize = lseek(fd, 0, SEEK_END);
    const uint64_t size = fileSize > 0 ? static_cast<uint64_t>(fileSize) : 0;
    auto inFile = [size](uint64_t offset, uint64_t length) {
        return offset <= size && length <= size - offset;
    };
    bool found = false;
    Elf64_Ehdr header;
    if (inFile(0, sizeof(header)) && ReadFileAt(fd, 0, &header, sizeof(header))
        && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64
        && header.e_shentsize == sizeof(Elf64_Shdr)) {
        for (int i = 1; i < header.e_shnum && !found; ++i) {
            Elf64_Shdr table;
            const uint64_t at = header.e_shoff + static_cast<uint64_t>(i) * sizeof(table);
            if (!inFile(at, sizeof(table)) || !ReadFileAt(fd, at, &table, sizeof(table)))
                break;
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header.e_shnum)
                continue;
            Elf64_Shdr strings;
            const uint64_t stringsAt = header.e_shoff + static_cast<uint64_t>(table.sh_link) * sizeof(strings);
            if (!inFile(stringsAt, sizeof(strings)) || !ReadFileAt(fd, stringsAt, &strings, sizeof(strings)))
                break;
            if (!inFile(table.sh_offset, table.sh_size) || !inFile(strings.sh_offset, strings.sh_size))
                break;
            const uint64_t count = table.sh_size / sizeof(Elf64_Sym);
            Elf64_Sym chunk[128];
            bool haveBest = false;
            bool bestHolds = false;
            Elf64_Sym best {};
            for (uint64_t first = 0; first < count; first += 128) {
                const uint64_t n = count - first < 128 ? count - first : 128;
                if (!ReadFileAt(fd, table.sh_offset + first * sizeof(Elf64_Sym), chunk, n * sizeof(Elf64_Sym)))
                    break;
                for (uint64_t k = 0; k < n; ++k) {
                    const Elf64_Sym& s = chunk[k];
                    if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_shndx == SHN_UNDEF || s.st_value > rva)
                        continue;
                    const bool holds = rva < s.st_value + s.st_size;
                    if (!haveBest || (holds && !bestHolds) || (holds == bestHolds && s.st_value > best.st_value)) {
                        best = s;
                        bestHolds = holds;
                        haveBest = true;
                    }
                }
            }
            if (haveBest && best.st_name < strings.sh_size && nameSize > 0) {
                const uint64_t room = strings.sh_size - best.st_name;
                const uint64_t length = room < nameSize - 1 ? room : nameSize - 1;
                if (ReadFileAt(fd, strings.sh_offset + best.st_name, name, length)) {
                    name[length] = 0;
                    start = best.st_value;
                    found = true;
                }
            }
        }
    }
    close(fd);
    return found;
}

} // namespace

const char* ProgramFilePath()
{
    if (!gProgramPathRead.load()) {
        const ssize_t length = readlink("/proc/self/exe", gProgramPath, sizeof(gProgramPath) - 1);
        gProgramPath[length > 0 ? length : 0] = 0;
        gProgramPathRead = true;
    }
    return gProgramPath;
}

bool LoadImageHlp()
{
    ProgramFilePath();
    ReadProgramSegments();
    return !gImageHlpFails.load();
}

void FreeImageHlp() { }

void SetImageHlpFailure(bool fail)
{
    gImageHlpFails = fail;
}

bool GetLogicalAddress(uint64_t address, char* name, size_t nameSize, int& section, int& offset)
{
    uint64_t base = 0;
    const char* path = nullptr;
    if (!FindModule(address, base, path))
        return false;
    CopyName(path, name, nameSize);
    ElfSections sections;
    if (!sections.Read(path))
        return false;
    const uint64_t loadBias = base - sections.LoadBase();
    uint32_t sectionOffset = 0;
    if (!sections.Find(address - loadBias, section, sectionOffset))
        return false;
    offset = static_cast<int>(sectionOffset);
    return true;
}

bool FindSymbolName(uint64_t address, char* name, size_t nameSize, uint64_t& displacement)
{
    uint64_t base = 0;
    const char* path = nullptr;
    if (!FindModule(address, base, path))
        return false;
    char mangled[512];
    uint64_t start = 0;
    ElfSections sections;
    const uint64_t loadBias = sections.Read(path) ? base - sections.LoadBase() : base;
    if (FindFileSymbol(path, address - loadBias, mangled, sizeof(mangled), start)) {
        displacement = address - loadBias - start;
    } else {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr)
            return false;
        CopyName(info.dli_sname, mangled, sizeof(mangled));
        displacement = address - reinterpret_cast<uint64_t>(info.dli_saddr);
    }
    DemangleInto(mangled, name, nameSize);
    return true;
}

bool IsProgramAddress(uint64_t address)
{
    ReadProgramSegments();
    for (int i = 0; i < gProgramSegmentCount; ++i) {
        if (address >= gProgramSegments[i].mStart && address < gProgramSegments[i].mEnd)
            return true;
    }
    return false;
}

bool GetModuleOffset(uint64_t address, char* name, size_t nameSize, uint64_t& offset)
{
    uint64_t base = 0;
    const char* path = nullptr;
    if (!FindModule(address, base, path))
        return false;
    CopyName(FileNameOf(path), name, nameSize);
    offset = address - base;
    return true;
}

bool FindExportedSymbol(uint64_t address, char* name, size_t nameSize, uint64_t& displacement)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr
        || info.dli_saddr == nullptr)
        return false;
    DemangleInto(info.dli_sname, name, nameSize);
    displacement = address - reinterpret_cast<uint64_t>(info.dli_saddr);
    return true;
}

void DemangleInto(const char* mangled, char* out, size_t outSize)
{
    int status = -1;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    CopyName(status == 0 && demangled != nullptr ? demangled : mangled, out, outSize);
    std::free(demangled);
}

} // namespace Kolvi
