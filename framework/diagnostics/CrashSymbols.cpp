#include "framework/diagnostics/CrashSymbols.h"

#include "framework/diagnostics/CrashText.h"
#include "framework/diagnostics/ElfSections.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<bool> gImageHlpFails { false };
char gProgramPath[4096];
std::atomic<bool> gProgramPathRead { false };

// The program as loaded, read once when the crash handler is installed, so
// that a crash only finds it read: its segments' address ranges, the page
// its file's offsets start at, what the loader added to its file's
// addresses, its file's sections (read while the file is surely the one
// that runs) and that file's identity.
constexpr int kMaxProgramSegments = 16;
struct Segment {
    uint64_t mStart;
    uint64_t mEnd;
};
Segment gProgramSegments[kMaxProgramSegments];
int gProgramSegmentCount = 0;
uint64_t gProgramBase = 0;
uint64_t gProgramBias = 0;
bool gProgramSectionsRead = false;
dev_t gProgramDevice = 0;
ino_t gProgramInode = 0;
// Set once all of the above is read: from then on a crash handler only
// loads this flag (the C library's once-only calls are not safe in a
// signal handler). The lock serves the first read alone.
std::atomic<bool> gProgramRead { false };
std::mutex gProgramReading;

// Made when first asked for: the crash handler is installed by a static
// object's constructor, possibly before this file's static objects are.
ElfSections& ProgramSections()
{
    static ElfSections sections;
    return sections;
}

// The loader lists the program itself first.
int TakeProgramSegments(dl_phdr_info* info, size_t, void*)
{
    gProgramBias = info->dlpi_addr;
    uint64_t lowest = UINT64_MAX;
    for (int i = 0; i < info->dlpi_phnum && gProgramSegmentCount < kMaxProgramSegments; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const uint64_t start = info->dlpi_addr + header.p_vaddr;
        gProgramSegments[gProgramSegmentCount++] = { start, start + header.p_memsz };
        lowest = start < lowest ? start : lowest;
    }
    const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    gProgramBase = gProgramSegmentCount > 0 ? lowest & ~(page - 1) : 0;
    return 1;
}

// Read when the crash handler is installed, before any signal can reach it.
void ReadProgram()
{
    if (gProgramRead.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock(gProgramReading);
    if (gProgramRead.load(std::memory_order_relaxed))
        return;
    dl_iterate_phdr(TakeProgramSegments, nullptr);
    const char* path = ProgramFilePath();
    gProgramSectionsRead = ProgramSections().Read(path);
    struct stat file { };
    if (stat(path, &file) == 0) {
        gProgramDevice = file.st_dev;
        gProgramInode = file.st_ino;
    }
    gProgramRead.store(true, std::memory_order_release);
}

// Whether the program's path still names the file that runs (an update
// may have replaced it since).
bool ProgramFileUnchanged()
{
    struct stat file { };
    return gProgramInode != 0 && stat(ProgramFilePath(), &file) == 0 && file.st_dev == gProgramDevice
        && file.st_ino == gProgramInode;
}

// The first length characters of from (cut to size) into to.
void CopyName(const char* from, size_t length, char* to, size_t size)
{
    if (size == 0)
        return;
    size_t i = 0;
    for (; i < length && from[i] != 0 && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = 0;
}

void CopyName(const char* from, char* to, size_t size)
{
    CopyName(from, SIZE_MAX, to, size);
}

// The kernel's mark on the path of a file deleted since it was mapped.
constexpr char kDeletedMark[] = " (deleted)";
constexpr size_t kDeletedMarkLength = sizeof(kDeletedMark) - 1;

// A module as the report names and reads it.
struct ModuleFile {
    // Where its file's offsets start in memory.
    uint64_t mBase = 0;
    const char* mPath = "";
    // Of mPath without a deleted file's mark: the module's name.
    size_t mNameLength = 0;
    // Whether mPath names the file that is loaded.
    bool mReadable = false;
    bool mProgram = false;
};

// The module of an address: the program's own as read at installation (by
// its real path: the loader knows it as it was started, possibly relative),
// any other from the memory map.
bool FindModule(const MemoryRegions& memory, uint64_t address, ModuleFile& module)
{
    if (IsProgramAddress(address)) {
        module.mBase = gProgramBase;
        module.mPath = ProgramFilePath();
        module.mNameLength = std::strlen(module.mPath);
        module.mReadable = ProgramFileUnchanged();
        module.mProgram = true;
        return true;
    }
    MemoryRegions::Module found {};
    if (!memory.FindModule(address, found))
        return false;
    module.mBase = found.mBase;
    module.mPath = found.mPath;
    module.mNameLength = std::strlen(found.mPath);
    // The vdso is no file.
    module.mReadable = found.mPath[0] == '/';
    // Whatever file has a deleted file's name now is another one; a file
    // whose own name ends so is still there.
    if (module.mNameLength > kDeletedMarkLength
        && std::strcmp(found.mPath + module.mNameLength - kDeletedMarkLength, kDeletedMark) == 0
        && access(found.mPath, F_OK) != 0) {
        module.mNameLength -= kDeletedMarkLength;
        module.mReadable = false;
    }
    return true;
}

// The module's sections and what the loader added to its file's addresses;
// null when its file cannot be read.
const ElfSections* ReadSections(const ModuleFile& module, ElfSections& storage, uint64_t& bias)
{
    if (module.mProgram) {
        bias = gProgramBias;
        return gProgramSectionsRead ? &ProgramSections() : nullptr;
    }
    if (!module.mReadable || !storage.Read(module.mPath))
        return nullptr;
    bias = module.mBase - storage.LoadBase();
    return &storage;
}

// The function symbol of the file's table of type tableType (SHT_SYMTAB,
// or SHT_DYNSYM for the exported ones) that holds rva (or, when none holds
// it and holding is not required, the nearest one below it); its mangled
// name into name.
bool FindFileSymbol(const char* path, uint32_t tableType, bool holding, uint64_t rva, char* name,
    size_t nameSize, uint64_t& start)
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
            if (table.sh_type != tableType || table.sh_link >= header.e_shnum)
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
                    if (holding && !holds)
                        continue;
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

// The function of its module's file that holds address, demangled into
// name, and the distance from its start: from the file's symbol table where
// allSymbols says so and it knows one, else from the exported ones.
bool FindFunction(const MemoryRegions& memory, uint64_t address, bool allSymbols, char* name, size_t nameSize,
    uint64_t& displacement)
{
    ModuleFile module;
    if (!FindModule(memory, address, module) || !module.mReadable)
        return false;
    ElfSections storage;
    uint64_t bias = 0;
    if (ReadSections(module, storage, bias) == nullptr)
        return false;
    char mangled[512];
    uint64_t start = 0;
    const uint64_t rva = address - bias;
    if (!(allSymbols && FindFileSymbol(module.mPath, SHT_SYMTAB, false, rva, mangled, sizeof(mangled), start))
        && !FindFileSymbol(module.mPath, SHT_DYNSYM, true, rva, mangled, sizeof(mangled), start))
        return false;
    displacement = rva - start;
    DemangleInto(mangled, name, nameSize);
    return true;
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
    ReadProgram();
    return !gImageHlpFails.load();
}

void FreeImageHlp() { }

void SetImageHlpFailure(bool fail)
{
    gImageHlpFails = fail;
}

bool GetLogicalAddress(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, int& section, int& offset)
{
    ModuleFile module;
    if (!FindModule(memory, address, module))
        return false;
    CopyName(module.mPath, module.mNameLength, name, nameSize);
    ElfSections storage;
    uint64_t bias = 0;
    const ElfSections* sections = ReadSections(module, storage, bias);
    uint32_t sectionOffset = 0;
    if (sections == nullptr || !sections->Find(address - bias, section, sectionOffset))
        return false;
    offset = static_cast<int>(sectionOffset);
    return true;
}

bool FindSymbolName(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, uint64_t& displacement)
{
    return FindFunction(memory, address, true, name, nameSize, displacement);
}

bool IsProgramAddress(uint64_t address)
{
    ReadProgram();
    for (int i = 0; i < gProgramSegmentCount; ++i) {
        if (address >= gProgramSegments[i].mStart && address < gProgramSegments[i].mEnd)
            return true;
    }
    return false;
}

bool GetModuleOffset(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, uint64_t& offset)
{
    ModuleFile module;
    if (!FindModule(memory, address, module))
        return false;
    const char* fileName = FileNameOf(module.mPath);
    const auto folderLength = static_cast<size_t>(fileName - module.mPath);
    CopyName(
        fileName, module.mNameLength > folderLength ? module.mNameLength - folderLength : 0, name, nameSize);
    offset = address - module.mBase;
    return true;
}

bool FindExportedSymbol(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, uint64_t& displacement)
{
    return FindFunction(memory, address, false, name, nameSize, displacement);
}

void DemangleInto(const char* mangled, char* out, size_t outSize)
{
    int status = -1;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    CopyName(status == 0 && demangled != nullptr ? demangled : mangled, out, outSize);
    std::free(demangled);
}

} // namespace Kolvi
