#pragma once

#include <cstdint>
#include <string>

namespace Kolvi {

// Text inside the framework is single-byte Windows-1252; the system speaks
// UTF-8. Bytes without a character of their own (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) travel as the C1 control with the same number, as Windows does.
std::string Cp1252ToUtf8(const std::string& text);

// Characters outside Windows-1252 and malformed UTF-8 sequences are dropped.
std::string Utf8ToCp1252(const std::string& text);

// The Windows-1252 byte of a Unicode code point, or -1 when there is none.
int CodePointToCp1252(uint32_t codePoint);
uint32_t Cp1252ToCodePoint(uint8_t byte);

} // namespace Kolvi
