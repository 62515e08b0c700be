#pragma once

#include "framework/diagnostics/MemoryRegions.h"

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// The symbol source of crash reports: the modules as the memory map lists
// them (a snapshot of /proc/self/maps, read without the heap), the ELF
// tables of each module's file and the C++ name demangler. Nothing of it
// asks the dynamic loader, whose lock another thread may hold (inside
// dlopen, while a library's constructors run), and only the demangler asks
// the heap. The program's own file is known from the first LoadImageHlp
// on. It is always present here; tests make it fail on purpose to see the
// report do without it.
bool LoadImageHlp();
void FreeImageHlp();
void SetImageHlpFailure(bool fail);

// The logical address (section, offset) of a code address, with the full
// file name of its module written into name (cut to nameSize). False, with
// nothing read, for an address in no module of memory; false, with the
// name written, when the module's file cannot be read (it was deleted) or
// no section of it holds the address.
bool GetLogicalAddress(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, int& section, int& offset);

// The function that holds address, its name demangled into name and the
// distance from its start: from the symbol table of its module's file, or
// else from the symbols the module exports; false when neither knows it.
bool FindSymbolName(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, uint64_t& displacement);

// Whether address lies in the program's own file as loaded (the module its
// symbol map describes). Known from the first LoadImageHlp on, so that a
// crash handler only compares numbers.
bool IsProgramAddress(uint64_t address);

// For an address in a module: the module's file name without its folder
// (cut to nameSize) and the address's offset from the module's load
// address, which the system's tools take for that file.
bool GetModuleOffset(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, uint64_t& offset);

// The exported function (of the module's dynamic symbol table) that holds
// address, demangled into name, and the distance from its start.
bool FindExportedSymbol(
    const MemoryRegions& memory, uint64_t address, char* name, size_t nameSize, uint64_t& displacement);

// A mangled C++ name demangled into out; the name as it is when it is not
// a mangled one.
void DemangleInto(const char* mangled, char* out, size_t outSize);

// The full path of this program's file, read once.
const char* ProgramFilePath();

} // namespace Kolvi
