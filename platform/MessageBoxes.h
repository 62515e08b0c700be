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
// The answer of its Escape key: the cancelling button (No, Cancel, or the
// OK of a box with nothing else).
int EscapeMessageBoxAnswer(uint32_t flags);

// How a box came to its end.
enum class BoxOutcome {
    Chosen, // a button, clicked or taken by its key
    Closed, // its window closed without a button: the user dismissed it
    // A request to end the program took it down, or came before it could
    // show: nobody answered it.
    Withdrawn,
    Unseen, // no box could be shown at all (no display)
};

// A box's answer, and how it came.
struct BoxAnswer {
    int mId;
    BoxOutcome mOutcome;
};

// The answer a box that ended so gives: the chosen button; the Escape key's
// for a box closed or withdrawn (never the default, which nobody chose);
// the default where nobody could see it.
BoxAnswer MessageBoxAnswer(BoxOutcome outcome, uint32_t flags, int chosen);

// System message boxes. Flags and answers keep the MB_* and ID* numbers.
class MessageBoxes {
public:
    using Answerer = std::function<int(const std::string& text, const std::string& caption, uint32_t flags)>;

    virtual ~MessageBoxes() = default;

    // Text and caption in Windows-1252; owner may be null. Blocks until the
    // box ends; its answer as MessageBoxAnswer gives it. Where no box can be
    // shown at all (headless) the text goes to stderr and the default answer
    // comes back at once; once the program is asked to end, a box that is up
    // goes and none is shown, withdrawn.
    BoxAnswer Ask(const std::string& text, const std::string& caption, uint32_t flags, Window* owner);
    // The answer alone, for a caller to whom a withdrawn box is as good as
    // its Escape key.
    int Show(const std::string& text, const std::string& caption, uint32_t flags, Window* owner)
    {
        return Ask(text, caption, flags, owner).mId;
    }
    // A fatal error: always said on stderr as "caption: text", then shown in
    // an error box with an OK button where a box can be shown.
    void ShowFatal(const std::string& text, const std::string& caption, Window* owner);
    // A notice that needs no answer: one line on stderr, no box.
    void Notice(const std::string& line) { WriteErrorLine(line); }

    // Answers every following box instead of showing it (for tests).
    void SetAnswerer(Answerer answerer) { mAnswerer = std::move(answerer); }

protected:
    // Shows the box and waits for its end; chosen is set to the button of a
    // box that ends Chosen.
    virtual BoxOutcome ShowBox(
        const std::string& text, const std::string& caption, uint32_t flags, Window* owner, int& chosen)
        = 0;
    // One line of text (Windows-1252) for the user on stderr.
    virtual void WriteErrorLine(const std::string& line) = 0;

    Answerer mAnswerer;
};

} // namespace Kolvi
