#pragma once

#include <string>
#include <vector>

namespace Kolvi {

// One value of a font descriptor command: a token or a list of values.
class DataElement {
public:
    bool mIsList = false;

    DataElement() = default;
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
    virtual ~DataElement() = default;
    // A deep copy, owned by the caller.
    virtual DataElement* Duplicate() const = 0;
};

class SingleDataElement : public DataElement {
public:
    std::string mValue; // as written, quotes included

    SingleDataElement() = default;
    explicit SingleDataElement(std::string value)
        : mValue(std::move(value))
    {
    }
    DataElement* Duplicate() const override { return new SingleDataElement(*this); }
};

class ListDataElement : public DataElement {
public:
    std::vector<DataElement*> mElements; // owned

    ListDataElement() { mIsList = true; }
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;
    DataElement* Duplicate() const override { return new ListDataElement(*this); }

    void Clear();
};

} // namespace Kolvi
