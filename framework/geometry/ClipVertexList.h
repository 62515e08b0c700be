#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kolvi {

// A pre-transformed, lit vertex as handed to the 3-D drawing path: screen
// position, depth, reciprocal w, packed 0xAARRGGBB colours, texture position.
struct D3DTLVERTEX {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 0;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0;
    float v = 0;
};
static_assert(
    sizeof(D3DTLVERTEX) == 32 && offsetof(D3DTLVERTEX, diffuse) == 16 && offsetof(D3DTLVERTEX, u) == 24,
    "D3DTLVERTEX keeps the 32-byte vertex layout");

// A growable vertex list with room for 100 vertices inside itself; appending
// beyond the room moves to the heap and doubles it each time.
class ClipVertexList {
public:
    static constexpr size_t INLINE_CAPACITY = 100;

    ClipVertexList() = default;
    ClipVertexList(const ClipVertexList& other) { *this = other; }
    ClipVertexList& operator=(const ClipVertexList& other);

    void Add(const D3DTLVERTEX& vertex);
    void Clear() { mSize = 0; }

    size_t Size() const { return mSize; }
    size_t Capacity() const { return mCapacity; }
    bool Empty() const { return mSize == 0; }

    D3DTLVERTEX& operator[](size_t i) { return mData[i]; }
    const D3DTLVERTEX& operator[](size_t i) const { return mData[i]; }
    D3DTLVERTEX* Data() { return mData; }
    const D3DTLVERTEX* Data() const { return mData; }
    D3DTLVERTEX* begin() { return mData; }
    D3DTLVERTEX* end() { return mData + mSize; }
    const D3DTLVERTEX* begin() const { return mData; }
    const D3DTLVERTEX* end() const { return mData + mSize; }

private:
    D3DTLVERTEX mInline[INLINE_CAPACITY];
    std::unique_ptr<D3DTLVERTEX[]> mHeap;
    D3DTLVERTEX* mData = mInline;
    size_t mSize = 0;
    size_t mCapacity = INLINE_CAPACITY;

    void Grow(size_t needed);
};

} // namespace Kolvi
