#pragma once

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// The symbol source of crash reports: the loader's view of the modules
// (dladdr), the ELF symbol table of each module's file and the C++ name
// demangler. It is always present here; tests make it fail on purpose to see
// the report do without it.
bool LoadImageHlp();
void FreeImageHlp();
void SetImageHlpFailure(bool fail);

// The logical address (section, offset) of a code address, with the full
// file name of its module written into name (cut to nameSize). False, with
// nothing read, for an address in no loaded module or in none of its
// sections.
bool GetLogicalAddress(uint64_t address, char* name, size_t nameSize, int& section, int& offset);

// The function that holds address, its name demangled into name and the
// distance from its start; false when no symbol is known for it.
bool FindSymbolName(uint64_t address, char* name, size_t nameSize, uint64_t& displacement);

// Whether address lies in the program's own file as loaded (the module its
// symbol map describes). Known from the first LoadImageHlp on, so that a
// crash handler only compares numbers.
bool IsProgramAddress(uint64_t address);

// For an address in a loaded module: the module's file name without its
// folder (cut to nameSize) and the address's offset from the module's load
// address, which the system's tools take for that file.
bool GetModuleOffset(uint64_t address, char* name, size_t nameSize, uint64_t& offset);

// The symbol the loader knows for address (the module's exported functions
// only), demangled into name, and the distance from its start.
bool FindExportedSymbol(uint64_t address, char* name, size_t nameSize, uint64_t& displacement);

// A mangled C++ name demangled into out; the name as it is when it is not
// a mangled one.
void DemangleInto(const char* mangled, char* out, size_t outSize);

// The full path of this program's file, read once.
const char* ProgramFilePath();

} // namespace Kolvi
