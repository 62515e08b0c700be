#pragma once

// Marks a numeric constant that Alt+R (with the developer keys on) reloads
// from this source file while the program runs: M(5), or M1(2.5f) to
// M9(...) where one line holds more than one. Include this header only
// where a constant is marked.

#include "framework/diagnostics/ModVal.h"

#include <type_traits>

namespace Kolvi {

template <typename T>
T ModValRead(ModValCell& cell, int macroNumber, int line, T compiled)
{
    ModValFile* file = cell.mFile != nullptr ? cell.mFile : ModValResolveFile(&cell);
    if (!file->mReparsed)
        return compiled;
    const std::vector<ModValEntry>& list = file->mLists[static_cast<size_t>(macroNumber)];
    if (line < 0 || static_cast<size_t>(line) >= list.size() || !list[static_cast<size_t>(line)].mSet)
        return compiled;
    const ModValEntry& entry = list[static_cast<size_t>(line)];
    if constexpr (std::is_integral_v<T>)
        return entry.mInt != 0 || entry.mDouble == 0.0 ? static_cast<T>(entry.mInt) : static_cast<T>(entry.mDouble);
    else
        return entry.mInt != 0 ? static_cast<T>(entry.mInt) : static_cast<T>(entry.mDouble);
}

} // namespace Kolvi

#define KOLVI_MODVAL(number, value)                                                                              \
    ([]() {                                                                                                      \
        static ::Kolvi::ModValCell modValCell { __FILE__, nullptr };                                            \
        return ::Kolvi::ModValRead(modValCell, number, __LINE__, value);                                         \
    }())

#define M(value) KOLVI_MODVAL(0, value)
#define M1(value) KOLVI_MODVAL(1, value)
#define M2(value) KOLVI_MODVAL(2, value)
#define M3(value) KOLVI_MODVAL(3, value)
#define M4(value) KOLVI_MODVAL(4, value)
#define M5(value) KOLVI_MODVAL(5, value)
#define M6(value) KOLVI_MODVAL(6, value)
#define M7(value) KOLVI_MODVAL(7, value)
#define M8(value) KOLVI_MODVAL(8, value)
#define M9(value) KOLVI_MODVAL(9, value)
