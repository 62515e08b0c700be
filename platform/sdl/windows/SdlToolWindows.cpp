// A tool window run to its end: its fonts made, its view drawn in a plain
// window, and keys, text, clicks and timers fed to the view.

#include "platform/sdl/windows/SdlToolWindows.h"

#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/sdl/windows/SdlMessageBoxes.h"
#include "platform/sdl/windows/SdlPlainWindow.h"
#include "platform/text/TextFont.h"
#include "platform/text/ToolWindowView.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Kolvi {

namespace {

// Runs a tool window as a blocking loop on the thread that made the object. RunWindow makes the
// fonts, starts or joins the video session, sizes a plain window from the view, then draws, waits
// for an event and runs the timers until the view is done. Events pass through Handle, which feeds
// the view, keeps what the rest of the program needs in the session, or drops the event. The
// answer is written only when the loop has ended; a false result leaves it untouched.
bool TranslateKey(const SDL_Keysym& key, ToolKey& out)
{
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        out = TOOL_KEY_RETURN;
        return true;
    case SDLK_ESCAPE:
        out = TOOL_KEY_ESCAPE;
        return true;
    case SDLK_TAB:
        out = (key.mod & KMOD_SHIFT) != 0 ? TOOL_KEY_BACKTAB : TOOL_KEY_TAB;
        return true;
    case SDLK_UP:
        out = TOOL_KEY_UP;
        return true;
    case SDLK_DOWN:
        out = TOOL_KEY_DOWN;
        return true;
    case SDLK_LEFT:
        out = TOOL_KEY_LEFT;
        return true;
    case SDLK_RIGHT:
        out = TOOL_KEY_RIGHT;
        return true;
    case SDLK_HOME:
        out = TOOL_KEY_HOME;
        return true;
    case SDLK_END:
        out = TOOL_KEY_END;
        return true;
    case SDLK_PAGEUP:
        out = TOOL_KEY_PAGE_UP;
        return true;
    case SDLK_PAGEDOWN:
        out = TOOL_KEY_PAGE_DOWN;
        return true;
    case SDLK_BACKSPACE:
        out = TOOL_KEY_BACKSPACE;
        return true;
    case SDLK_DELETE:
        out = TOOL_KEY_DELETE;
        return true;
    // The out value is set even for keys that are not translated, so only the returned flag tells
    // whether it counts.
    default:
        // Space comes as text to a field; to buttons as a key.
        out = TOOL_KEY_SPACE;
        return key.sym == SDLK_SPACE;
    }
}

// Feeds one event to the view; events of other windows that are not input
// wait for the program.
void Handle(const SDL_Event& event, uint32_t self, ToolWindowView& view, PlainWindowSession& session)
{
    const uint32_t window = WindowOfEvent(event);
    ToolKey key = TOOL_KEY_RETURN;
    switch (event.type) {
    case SDL_QUIT:
        // Kept as well as acted on: the session queues it again when it ends, so the program still
        // learns that it should quit.
        session.Keep(event);
        view.Close();
        return;
    case SDL_WINDOWEVENT:
        if (window == self && event.window.event == SDL_WINDOWEVENT_CLOSE)
            view.Close();
        else if (window != self)
            session.Keep(event);
        return;
    // Space is held back from a focused edit control because it also arrives as SDL_TEXTINPUT and
    // would count twice. A negative focus is ruled out before the cast to an index.
    case SDL_KEYDOWN:
        // Keys count wherever they went: the tool window holds the input.
        if (TranslateKey(event.key.keysym, key)
            && !(key == TOOL_KEY_SPACE && view.GetFocus() >= 0
                && view.GetControlKind(static_cast<size_t>(view.GetFocus())) == TOOL_CONTROL_EDIT))
            view.Key(key);
        return;
    case SDL_TEXTINPUT:
        view.Text(Utf8ToCp1252(event.text.text));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (window == self && event.button.button == SDL_BUTTON_LEFT)
            view.Click(
                event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y, event.button.clicks >= 2);
        return;
    case SDL_MOUSEWHEEL:
        if (window == self)
            view.Wheel(event.wheel.y);
        return;
    // Input not handled above, such as key releases and mouse motion, is dropped. Events of no
    // window have the id 0, which differs from this window's, and are kept.
    default:
        if (!IsInputEvent(event.type) && window != self)
            session.Keep(event);
        return;
    }
}

} // namespace

bool SdlToolWindows::RunWindow(const ToolWindowDesc& desc, Window*, ToolWindowAnswer& answer)
{
    // The thread is compared first, so the SDL video query is not made from a foreign thread.
    if (std::this_thread::get_id() != mOwner || SdlMessageBoxes::IsHeadless())
        return false;
    TextFontDesc fontDesc;
    fontDesc.mFace = "Sans Serif";
    fontDesc.mPointSize = 8;
    const std::unique_ptr<TextFont> font = TextFont::Create(fontDesc);
    if (!font->IsLoaded())
        return false;
    // The controls' own fonts, one of each kind.
    std::vector<std::unique_ptr<TextFont>> fonts;
    // Runs parallel to the description's controls, one entry each; a control that names no face
    // gets null.
    std::vector<const TextFont*> controlFonts;
    for (const ToolControl& control : desc.mControls) {
        const TextFont* chosen = nullptr;
        if (!control.mFontFace.empty()) {
            // Face, size and boldness must all agree to share a font: two bold 10-point controls
            // of one face use one font, a plain third makes another.
            for (const auto& made : fonts) {
                const TextFontDesc& d = made->GetDesc();
                if (d.mFace == control.mFontFace && d.mPointSize == control.mFontPoints
                    && d.mBold == control.mFontBold)
                    chosen = made.get();
            }
            if (chosen == nullptr) {
                TextFontDesc own;
                own.mFace = control.mFontFace;
                own.mPointSize = control.mFontPoints;
                own.mBold = control.mFontBold;
                fonts.push_back(TextFont::Create(own));
                chosen = fonts.back()->IsLoaded() ? fonts.back().get() : nullptr;
            }
        }
        controlFonts.push_back(chosen);
    }
    // Declared before the window so that it is destroyed after it: the window goes while video
    // still runs, and only then is video stopped and the kept events queued again.
    PlainWindowSession session;
    if (!session.IsReady())
        return false;
    ToolWindowView view(*font, desc, controlFonts);
    SdlPlainWindow window(Cp1252ToUtf8(desc.mTitle), view.GetWidth(), view.GetHeight(),
        mWindows != nullptr ? &mWindows->GetWindowIcon() : nullptr, desc.mX, desc.mY);
    if (!window.IsReady())
        return false;
    window.TakeFocus();
    std::vector<uint32_t> pixels;
    view.StartTimers(SDL_GetTicks());
    while (!view.IsDone()) {
        view.Draw(pixels);
        window.Present(pixels);
        // The wait is at most 250 ms, so a termination request is noticed even when no event
        // comes. A timer due in 40 ms shortens it to 40, one due in 900 leaves 250, and a negative
        // delay is ignored.
        int wait = 250;
        const int next = view.NextTimerDelay(SDL_GetTicks());
        if (next >= 0)
            wait = std::min(wait, next);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait) != 0)
            Handle(event, window.GetId(), view, session);
        // The program is asked to end: as when SDL reports it (SDL_QUIT).
        if (IsTerminationRequested())
            view.Close();
        // Runs on each pass, after an event as well as after a timeout, so a steady stream of
        // input does not hold the timers up.
        view.RunTimers(SDL_GetTicks());
    }
    answer = view.GetAnswer();
    return true;
}

} // namespace Kolvi
