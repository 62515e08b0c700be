#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace Kolvi {

// Text fields of a fixed size, as the game's files store them: the text, a
// terminating zero byte, and whatever follows up to the field's end.

// Copies a stored field; the last byte is made zero, so a field that lacks its
// terminator ends within its bounds.
inline void ReadFixedText(char* field, size_t size, const void* stored)
{
    std::memcpy(field, stored, size);
    field[size - 1] = '\0';
}

// Whether the field holds its terminator.
inline bool IsFixedTextTerminated(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

// The field's text, never reading past its end.
inline std::string_view FixedTextView(const char* field, size_t size)
{
    const void* end = std::memchr(field, '\0', size);
    return std::string_view(field, end != nullptr ? static_cast<const char*>(end) - field : size);
}

// Fills the field with text and zero bytes; false (field unchanged) when the
// text and its terminator do not fit or the text holds a zero byte.
template <size_t N> bool SetFixedText(char (&field)[N], std::string_view text)
{
    if (text.size() >= N || text.find('\0') != std::string_view::npos)
        return false;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// As SetFixedText, but a text that does not fit is cut to N - 1 bytes.
template <size_t N> void CopyFixedText(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    const size_t end = text.find('\0');
    const size_t length = std::min(std::min(text.size(), end), N - 1);
    std::memcpy(field, text.data(), length);
}

} // namespace Kolvi
