/*
 * Fills caller-owned storage up to its capacity, cutting off what does not fit and ending the text
 * with a zero after each change.
 */
#include "framework/diagnostics/CrashText.h"

#include "framework/diagnostics/CrashFormat.h"

#include <cstdarg>
#include <cstring>

namespace Kolvi {

CrashText::CrashText(char* storage, size_t capacity)
    : mData(storage)
    , mCapacity(capacity)
{
    if (mCapacity > 0)
        mData[0] = 0;
}

void CrashText::Append(const char* text)
{
    Append(text, std::strlen(text));
}

void CrashText::Append(const char* text, size_t length)
{
    if (mCapacity == 0)
        return;
    // One byte stays reserved for the ending zero, and mSize stays below mCapacity, so this cannot
    // wrap: capacity 8 with 5 characters held leaves room for 2.
    const size_t room = mCapacity - 1 - mSize;
    const size_t count = length < room ? length : room;
    std::memcpy(mData + mSize, text, count);
    mSize += count;
    mData[mSize] = 0;
}

void CrashText::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(*this, format, args);
    va_end(args);
}

void CrashText::Clear()
{
    Truncate(0);
}

void CrashText::Truncate(size_t size)
{
    if (size < mSize)
        mSize = size;
    if (mCapacity > 0)
        mData[mSize] = 0;
}

const char* FileNameOf(const char* path)
{
    // A path without a separator is returned whole; one ending in a separator gives an empty name.
    const char* name = path;
    for (const char* c = path; *c != 0; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return name;
}

} // namespace Kolvi
