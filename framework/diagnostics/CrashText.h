#pragma once

#include <cstddef>
#include <string>

namespace Kolvi {

// Text built into storage the caller owns, so that a crash handler can write
// a report without asking the heap for memory. What does not fit is cut off;
// the text always stays ended by a zero.
class CrashText {
public:
    CrashText(char* storage, size_t capacity);

    void Append(const char* text);
    void Append(const char* text, size_t length);
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    // printf's formats as far as CrashFormat.h knows them, without the C
    // library's formatter.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Clear();
    // Keeps only the first size characters.
    void Truncate(size_t size);

    const char* Data() const { return mData; }
    size_t Size() const { return mSize; }
    bool Empty() const { return mSize == 0; }
    std::string ToString() const { return std::string(mData, mSize); }

private:
    char* mData;
    size_t mCapacity;
    size_t mSize = 0;
};

// A CrashText with its own storage.
template <size_t N> class CrashTextBuffer : public CrashText {
public:
    CrashTextBuffer()
        : CrashText(mStorage, N)
    {
    }

private:
    char mStorage[N];
};

// The part of a path after its last "/" or "\".
const char* FileNameOf(const char* path);

} // namespace Kolvi
