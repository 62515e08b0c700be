#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Kolvi {

class Window;

// The answer a box gives when nobody can click it: its default button
// (the first one unless MB_DEFBUTTON2 is set).
int DefaultMessageBoxAnswer(uint32_t flags);

// System message boxes. Flags and answers keep the MB_* and ID* numbers.
class MessageBoxes {
public:
    using Answerer = std::function<int(const std::string& text, const std::string& caption, uint32_t flags)>;

    virtual ~MessageBoxes() = default;

    // Text and caption in Windows-1252; owner may be null. Blocks until the
    // box is answered, except headless, where the text goes to stderr and the
    // default answer comes back at once.
    virtual int Show(const std::string& text, const std::string& caption, uint32_t flags, Window* owner) = 0;

    // Answers every following box instead of showing it (for tests).
    void SetAnswerer(Answerer answerer) { mAnswerer = std::move(answerer); }

protected:
    Answerer mAnswerer;
};

} // namespace Kolvi
