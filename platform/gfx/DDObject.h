#pragma once

#include "platform/CountedObject.h"

namespace Kolvi {

// Base of the display objects.
using DDObject = CountedObject;

// Releases the object the pointer holds, if any, and sets it to null.
template <typename T> void ReleaseDDObject(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace Kolvi
