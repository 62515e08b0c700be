/*
 * Turns message box flags into buttons, and the way a box ended into an answer. Ask shows the box
 * through the back end's ShowBox and passes the outcome to MessageBoxAnswer, which looks up
 * default and Escape answers in the list MessageBoxButtons builds.
 */
#include "platform/MessageBoxes.h"

#include "platform/Win32Codes.h"

namespace Kolvi {

std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags)
{
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
        // With MB_DEFBUTTON2 No is both default and Escape, so either lookup gives IDNO; without
        // it the default is IDYES.
        return { { IDYES, "Yes", !second, false }, { IDNO, "No", second, true } };
    case MB_OKCANCEL:
        return { { IDOK, "OK", !second, false }, { IDCANCEL, "Cancel", second, true } };
    case MB_RETRYCANCEL:
        return { { IDRETRY, "Retry", !second, false }, { IDCANCEL, "Cancel", second, true } };
    default:
        // Any other type gets a lone OK holding both roles, whatever MB_DEFBUTTON2 says, so no
        // list lacks a default or an Escape button.
        return { { IDOK, "OK", true, true } };
    }
}

int DefaultMessageBoxAnswer(uint32_t flags)
{
    for (const MessageBoxButton& button : MessageBoxButtons(flags)) {
        if (button.mDefault)
            return button.mId;
    }
    return IDOK;
}

int EscapeMessageBoxAnswer(uint32_t flags)
{
    for (const MessageBoxButton& button : MessageBoxButtons(flags)) {
        if (button.mEscape)
            return button.mId;
    }
    return IDOK;
}

BoxAnswer MessageBoxAnswer(BoxOutcome outcome, uint32_t flags, int chosen)
{
    switch (outcome) {
    case BoxOutcome::Chosen:
        return { chosen, outcome };
    case BoxOutcome::Closed:
    case BoxOutcome::Withdrawn:
        return { EscapeMessageBoxAnswer(flags), outcome };
    case BoxOutcome::Unseen:
        break;
    }
    return { DefaultMessageBoxAnswer(flags), BoxOutcome::Unseen };
}

BoxAnswer MessageBoxes::Ask(const std::string& text, const std::string& caption, uint32_t flags, Window* owner)
{
    // Stays 0 unless a button was chosen; MessageBoxAnswer reads it only for Chosen.
    int chosen = 0;
    const BoxOutcome outcome = ShowBox(text, caption, flags, owner, chosen);
    if (outcome == BoxOutcome::Unseen)
        WriteErrorLine("[message box] " + caption + ": " + text);
    return MessageBoxAnswer(outcome, flags, chosen);
}

void MessageBoxes::ShowFatal(const std::string& text, const std::string& caption, Window* owner)
{
    // Written first because ShowBox waits for the box to end.
    WriteErrorLine(caption + ": " + text);
    int chosen = 0;
    ShowBox(text, caption, MB_OK | MB_ICONERROR, owner, chosen);
}

} // namespace Kolvi
