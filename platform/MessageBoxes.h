#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kolvi {

class Window;

// A button of a box: its answer, its label, whether Return (the default) or
// Escape (the cancelling one) chooses it.
struct MessageBoxButton {
    int mId;
    const char* mLabel;
    bool mDefault;
    bool mEscape;
};

// The buttons a box's flags ask for, left to right: OK; Yes and No; OK and
// Cancel; Retry and Cancel. The default is the first one unless MB_DEFBUTTON2 is set.
std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags);

// The answer a box gives when nobody can click it: its default button.
int DefaultMessageBoxAnswer(uint32_t flags);

// System message boxes. Flags and answers keep the MB_* and ID* numbers.
class MessageBoxes {
public:
    using Answerer = std::function<int(const std::string& text, const std::string& caption, uint32_t flags)>;

    virtual ~MessageBoxes() = default;

    // Text and caption in Windows-1252; owner may be null. Blocks until the
    // box is answered. Where no box can be shown (headless, or the program
    // is asked to end) the text goes to stderr and the default answer comes
    // back at once.
    int Show(const std::string& text, const std::string& caption, uint32_t flags, Window* owner);
    // A fatal error: always said on stderr as "caption: text", then shown in
    // an error box with an OK button where a box can be shown.
    void ShowFatal(const std::string& text, const std::string& caption, Window* owner);
    // A notice that needs no answer: one line on stderr, no box.
    void Notice(const std::string& line) { WriteErrorLine(line); }

    // Answers every following box instead of showing it (for tests).
    void SetAnswerer(Answerer answerer) { mAnswerer = std::move(answerer); }

protected:
    // Shows the box and waits for its answer; false when no box could be
    // shown.
    virtual bool ShowBox(
        const std::string& text, const std::string& caption, uint32_t flags, Window* owner, int& answer)
        = 0;
    // One line of text (Windows-1252) for the user on stderr.
    virtual void WriteErrorLine(const std::string& line) = 0;

    Answerer mAnswerer;
};

} // namespace Kolvi
