/*
 * Copies and deletes lists of descriptor values, where a list owns its elements through plain
 * pointers; copies are deep, and nested lists are handled by the same code through Duplicate and
 * the destructor.
 */
#include "framework/fonts/DataElement.h"

namespace Kolvi {

ListDataElement::ListDataElement(const ListDataElement& other)
    : DataElement(other)
{
    mElements.reserve(other.mElements.size());
    for (const DataElement* element : other.mElements)
        mElements.push_back(element->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    // Copied before Clear, because other may be a list nested inside this one.
    std::vector<DataElement*> copies;
    copies.reserve(other.mElements.size());
    for (const DataElement* element : other.mElements)
        copies.push_back(element->Duplicate());
    Clear();
    mElements = std::move(copies);
    mIsList = true;
    return *this;
}

ListDataElement::~ListDataElement()
{
    Clear();
}

void ListDataElement::Clear()
{
    for (DataElement* element : mElements)
        delete element;
    mElements.clear();
}

} // namespace Kolvi
