/*
 * Stores vertices contiguously, first inline and then on the heap. mData points at the storage in
 * use, so pointers into the list go stale when Grow replaces it.
 */
#include "framework/geometry/ClipVertexList.h"

#include <algorithm>

namespace Kolvi {

ClipVertexList& ClipVertexList::operator=(const ClipVertexList& other)
{
    if (this == &other)
        return *this;
    // Emptied first so that Grow does not copy vertices about to be overwritten.
    mSize = 0;
    Grow(other.mSize);
    std::copy(other.mData, other.mData + other.mSize, mData);
    mSize = other.mSize;
    return *this;
}

void ClipVertexList::Grow(size_t needed)
{
    if (needed <= mCapacity)
        return;
    size_t capacity = mCapacity;
    // From 100, a need of 250 gives 400.
    while (capacity < needed)
        capacity *= 2;
    std::unique_ptr<D3DTLVERTEX[]> heap(new D3DTLVERTEX[capacity]);
    std::copy(mData, mData + mSize, heap.get());
    mHeap = std::move(heap);
    mData = mHeap.get();
    mCapacity = capacity;
}

void ClipVertexList::Add(const D3DTLVERTEX& vertex)
{
    if (mSize == mCapacity) {
        // The vertex may live in this list: copy it before the storage moves.
        D3DTLVERTEX copy = vertex;
        Grow(mSize + 1);
        mData[mSize++] = copy;
        return;
    }
    mData[mSize++] = vertex;
}

} // namespace Kolvi
