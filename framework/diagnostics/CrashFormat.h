#pragma once

#include "framework/diagnostics/CrashText.h"

#include <cstdarg>

namespace Kolvi {

// printf's formatting as far as crash reports use it, in plain code: the C
// library's formatter may take locks or ask the heap, and a signal handler
// can rely on neither. Conversions d i u x X c s p and %%, the flags '-' and
// '0', a width, and the length modifiers hh h l ll j z t; "(null)" for a
// null string and "(nil)" for a null pointer, as the C library writes them.
// From any other conversion on, the format is copied as it stands: where
// its argument ends is not known. The text goes to the end of out, cut
// where out is full.
void AppendFormatted(CrashText& out, const char* format, va_list args);

} // namespace Kolvi
