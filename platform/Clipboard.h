#pragma once

#include <string>

namespace Kolvi {

// The system clipboard's text, in Windows-1252.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual bool SetText(const std::string& text) = 0;
    // False (and empty) when the clipboard holds no text.
    virtual bool GetText(std::string& text) = 0;
};

} // namespace Kolvi
