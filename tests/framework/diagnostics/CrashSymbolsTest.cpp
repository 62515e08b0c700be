/*
 * Checks how the crash report turns an address into a module with an offset, or into a function's
 * name. The expected module answers come from the dynamic loader through `dladdr`, and a small
 * library copied to a path of the test's choice provides addresses in folders with spaces and in
 * files that are later deleted or replaced. `LookUp` takes a new memory snapshot for each
 * question, so an answer reflects what is loaded at that moment.
 */
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/MemoryRegions.h"

#include "CrashTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>

using namespace Kolvi;
using KolviTest::TempDir;

namespace {

using AnswerFunction = int (*)(int);

// A copy of the crash tests' small library at path, loaded; closed when
// the object goes.
class LoadedCopy {
public:
    // A failed load leaves both pointers null and does not throw, so a test must check `Loaded`
    // before it uses `Inside`. `copy_file` does throw when the path is already taken.
    explicit LoadedCopy(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(KOLVI_TEST_LOADER_HOLD_LIBRARY, path);
        mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle != nullptr)
            mAnswer = reinterpret_cast<AnswerFunction>(dlsym(mHandle, "KolviTestLoaderHoldAnswer"));
    }
    // Tests declare the `TempDir` before the copy, so the library is closed before its folder
    // goes.
    ~LoadedCopy()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    // Two objects with one handle would close it twice.
    LoadedCopy(const LoadedCopy&) = delete;
    LoadedCopy& operator=(const LoadedCopy&) = delete;

    // An address inside the exported function.
    uint64_t Inside() const { return reinterpret_cast<uint64_t>(mAnswer) + 1; }
    // Calls into the copy as well, so it is known to run and not only to be mapped.
    bool Loaded() const { return mAnswer != nullptr && mAnswer(2) == 7; }

private:
    void* mHandle = nullptr;
    AnswerFunction mAnswer = nullptr;
};

// Where the dynamic loader says the module of address starts, and its name.
bool LoaderModule(uint64_t address, uint64_t& base, std::string& name)
{
    Dl_info info {};
    // `dladdr` returns 0 when no module holds the address, unlike most calls of the C library.
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fbase == nullptr)
        return false;
    base = reinterpret_cast<uint64_t>(info.dli_fbase);
    name = info.dli_fname != nullptr ? FileNameOf(info.dli_fname) : "";
    return true;
}

// `mValue` counts from the module's start or from the function's, depending on which lookup filled
// it.
struct Named {
    bool mFound = false;
    std::string mName;
    uint64_t mValue = 0;
};

// What one of the lookups finds for address in a fresh snapshot.
Named LookUp(bool (*lookUp)(const MemoryRegions&, uint64_t, char*, size_t, uint64_t&), uint64_t address)
{
    MemoryRegions memory;
    EXPECT_TRUE(memory.TakeSnapshot());
    // Zeroed, so a lookup that finds nothing and writes nothing still leaves a valid, empty name.
    char name[512] = {};
    Named result;
    result.mFound = lookUp(memory, address, name, sizeof(name), result.mValue);
    result.mName = name;
    return result;
}

Named ModuleOffset(uint64_t address)
{
    return LookUp(GetModuleOffset, address);
}

Named ExportedSymbol(uint64_t address)
{
    return LookUp(FindExportedSymbol, address);
}

} // namespace

TEST(CrashSymbols, ModulesAreWhereTheLoaderHasThem)
{
    ASSERT_TRUE(LoadImageHlp());
    TempDir folder;
    LoadedCopy library(folder.File("a folder with spaces/lib copy.so"));
    ASSERT_TRUE(library.Loaded());
    struct Case {
        const char* mWhat;
        uint64_t mAddress;
        // The name as the report gives it, where it is not the loader's.
        const char* mName;
    };
    // The vdso is mapped by the kernel and has no file, so its name is given here. The auxiliary
    // vector holds the address of its ELF header, and 16 bytes further is still inside it.
    const Case cases[] = {
        { "the program", reinterpret_cast<uint64_t>(&KolviCrashTest::WriteThroughPointer), nullptr },
        { "a library in a folder with spaces", library.Inside(), nullptr },
        { "the C library", reinterpret_cast<uint64_t>(&getpid), nullptr },
        { "the vdso", getauxval(AT_SYSINFO_EHDR) + 16, "[vdso]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        uint64_t base = 0;
        std::string name;
        ASSERT_TRUE(LoaderModule(c.mAddress, base, name));
        const Named found = ModuleOffset(c.mAddress);
        EXPECT_TRUE(found.mFound);
        EXPECT_EQ(found.mName, c.mName != nullptr ? c.mName : name);
        EXPECT_EQ(found.mValue, c.mAddress - base);
    }
    // The names above went through `FileNameOf` on the expected side too; the fixed text shows
    // that the space is kept and the folder is dropped.
    EXPECT_EQ(ModuleOffset(library.Inside()).mName, "lib copy.so");
}

TEST(CrashSymbols, ExportedNamesComeFromTheModulesFile)
{
    TempDir folder;
    LoadedCopy library(folder.File("a folder with spaces/lib copy.so"));
    ASSERT_TRUE(library.Loaded());
    const Named found = ExportedSymbol(library.Inside());
    EXPECT_TRUE(found.mFound);
    EXPECT_EQ(found.mName, "KolviTestLoaderHoldAnswer");
    // `Inside` is one byte past the function's start.
    EXPECT_EQ(found.mValue, 1u);
    // The program's own functions by its symbol table.
    MemoryRegions memory;
    ASSERT_TRUE(memory.TakeSnapshot());
    char name[512] = {};
    uint64_t displacement = 0;
    // Two bytes into the function, so the displacement must be 2, and the name comes back
    // readable, with its namespace and parameter.
    ASSERT_TRUE(FindSymbolName(memory, reinterpret_cast<uint64_t>(&KolviCrashTest::WriteThroughPointer) + 2,
        name, sizeof(name), displacement));
    EXPECT_STREQ(name, "KolviCrashTest::WriteThroughPointer(int*)");
    EXPECT_EQ(displacement, 2u);
    // No module: nothing.
    EXPECT_FALSE(ExportedSymbol(0x1000).mFound);
}

TEST(CrashSymbols, ADeletedModuleKeepsItsNameAndIsNotReadFromAnotherFile)
{
    struct Case {
        const char* mWhat;
        bool mReplaced; // another file has its name now
    };
    for (const Case& c : { Case { "deleted", false }, Case { "deleted and replaced", true } }) {
        SCOPED_TRACE(c.mWhat);
        TempDir folder;
        const std::string path = folder.File("a folder/lib copy.so");
        LoadedCopy library(path);
        ASSERT_TRUE(library.Loaded());
        // Taken while the file is still there, to compare with the offset found after it is gone.
        const uint64_t offset = ModuleOffset(library.Inside()).mValue;
        // Removing the file takes only its name: the mapping stays, so the address remains valid
        // and can still be looked up.
        ASSERT_TRUE(std::filesystem::remove(path));
        // This program's own executable is a proper module file with symbols, so a lookup that
        // opened the path by name could read it and give a wrong answer.
        if (c.mReplaced)
            std::filesystem::copy_file("/proc/self/exe", path);
        const Named found = ModuleOffset(library.Inside());
        EXPECT_TRUE(found.mFound);
        EXPECT_EQ(found.mName, "lib copy.so");
        EXPECT_EQ(found.mValue, offset);
        EXPECT_FALSE(ExportedSymbol(library.Inside()).mFound);
        MemoryRegions memory;
        ASSERT_TRUE(memory.TakeSnapshot());
        char module[512] = {};
        int section = 0;
        int sectionOffset = 0;
        // No section can be given without the module's own file, yet the module's name is still
        // filled in, here with the full path and not just the file name.
        EXPECT_FALSE(
            GetLogicalAddress(memory, library.Inside(), module, sizeof(module), section, sectionOffset));
        EXPECT_EQ(std::string(module), path);
    }
}
