// A message box painted by the program: its text wrapped and laid out with
// its buttons, drawn in a plain window, and answered by keys and clicks.

#include "platform/sdl/windows/SdlBoxWindow.h"

#include "platform/MessageBoxes.h"
#include "platform/TextEncoding.h"
#include "platform/Win32Codes.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/sdl/windows/SdlPlainWindow.h"
#include "platform/text/PlainPaint.h"
#include "platform/text/TextFont.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Kolvi {

namespace {

constexpr int kPadding = 18;
// Limits the text, not the window: text of the full 460 makes a window of 460 + 2 * 18 + 5 = 501.
constexpr int kMaxTextWidth = 460;
constexpr int kMinWidth = 280;
constexpr int kLineGap = 3;
// The coloured strip down the left edge; text starts right of it at 18 + 5 = 23.
constexpr int kMarkWidth = 5;
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonGap = 10;

// Positions are in window pixels. mButtons runs parallel to the button list given to MakeLayout,
// and drawing and clicks both rely on the shared index.
struct BoxLayout {
    std::vector<std::string> mLines;
    int mLineHeight = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<TextClip> mButtons;
};

// Words go onto a line while it fits; a word wider than a line is cut.
void WrapParagraph(const TextFont& font, const std::string& paragraph, std::vector<std::string>& lines)
{
    std::string line;
    size_t start = 0;
    // Without a further space, end is the size and start becomes size + 1, which ends the loop. An
    // empty paragraph passes once and still yields one empty line, so blank lines in the text
    // survive.
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(' ', start);
        if (end == std::string::npos)
            end = paragraph.size();
        std::string word = paragraph.substr(start, end - start);
        start = end + 1;
        // Repeated spaces give empty words, which keep their width inside a line but vanish at its
        // start, where the word replaces the empty line.
        const std::string joined = line.empty() ? word : line + " " + word;
        if (font.MeasureString(joined) <= kMaxTextWidth) {
            line = joined;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        while (word.size() > 1 && font.MeasureString(word) > kMaxTextWidth) {
            // Starting at one guarantees progress even if a single character is wider than the
            // limit. With characters 10 wide, a word of 100 is cut into 46 and 46, and the
            // remaining 8 go on below.
            size_t fits = 1;
            while (fits < word.size() && font.MeasureString(word.substr(0, fits + 1)) <= kMaxTextWidth)
                ++fits;
            lines.push_back(word.substr(0, fits));
            word.erase(0, fits);
        }
        // The rest of a cut word opens the next line, so the words after it can still join it.
        line = word;
    }
    lines.push_back(line);
}

BoxLayout MakeLayout(const TextFont& font, const std::string& text, const std::vector<MessageBoxButton>& buttons)
{
    BoxLayout layout;
    std::string paragraph;
    for (char c : text) {
        // Dropping the carriage return makes "\r\n" break the line once.
        if (c == '\r')
            continue;
        if (c == '\n') {
            WrapParagraph(font, paragraph, layout.mLines);
            paragraph.clear();
        } else {
            paragraph += c;
        }
    }
    // The last paragraph has no newline to end it; a text that does end in one gets an empty last
    // line here.
    WrapParagraph(font, paragraph, layout.mLines);
    layout.mLineHeight = font.GetHeight() + kLineGap;

    int textWidth = 0;
    for (const std::string& line : layout.mLines)
        textWidth = std::max(textWidth, font.MeasureString(line));
    std::vector<int> widths;
    int buttonsWidth = 0;
    for (const MessageBoxButton& button : buttons) {
        // The label gets 24 pixels of room: one measuring 70 gives 94, one measuring 40 gives 64
        // and is raised to 88.
        widths.push_back(std::max(kButtonMinWidth, font.MeasureString(button.mLabel) + 24));
        buttonsWidth += widths.back() + (buttonsWidth > 0 ? kButtonGap : 0);
    }
    layout.mWidth = std::max({ kMinWidth, textWidth + 2 * kPadding + kMarkWidth, buttonsWidth + 2 * kPadding });
    const int textBottom = kPadding + static_cast<int>(layout.mLines.size()) * layout.mLineHeight;
    const int buttonTop = textBottom + kPadding;
    layout.mHeight = buttonTop + kButtonHeight + kPadding;
    // The row of buttons is set against the right padding. Two buttons of 88 take 88 + 10 + 88 =
    // 186; in a window of 280 they start at 76 and 174 and end at 262, which is 280 - 18.
    int x = layout.mWidth - kPadding - buttonsWidth;
    for (int width : widths) {
        layout.mButtons.push_back({ x, buttonTop, width, kButtonHeight });
        x += width + kButtonGap;
    }
    return layout;
}

uint32_t MarkColor(uint32_t flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return 0xFFD13438;
    case MB_ICONWARNING:
        return 0xFFE8A317;
    // Other icons, and flags without an icon, share this colour.
    default:
        return 0xFF0078D7;
    }
}

// One message box from layout to answer. Run feeds events to Handle, whose helpers change the
// focus or the pressed button and redraw, until something sets mOutcome. The font is held by
// reference and must outlive the box.
class BoxWindow {
public:
    BoxWindow(const TextFont& font, const std::string& text, const std::string& caption, uint32_t flags,
        const IconPixels* icon)
        : mFont(font)
        , mButtons(MessageBoxButtons(flags))
        , mLayout(MakeLayout(font, text, mButtons))
        , mMark(MarkColor(flags))
        , mWindow(Cp1252ToUtf8(caption), mLayout.mWidth, mLayout.mHeight, icon)
        , mFlags(flags)
    {
        // Without a default button the focus stays on the first; with several, the last one wins.
        for (size_t i = 0; i < mButtons.size(); ++i) {
            if (mButtons[i].mDefault)
                mFocus = static_cast<int>(i);
        }
        mPixels.assign(static_cast<size_t>(mLayout.mWidth) * mLayout.mHeight, kPlainBackground);
    }

    bool IsReady() const { return mWindow.IsReady(); }

    // Runs until the box ends; chosen is the button of a box that ends
    // Chosen. Events that are not the box's and not input come back in
    // waiting.
    BoxOutcome Run(PlainWindowSession& session, SDL_Window* parent, int& chosen)
    {
        mWindow.SetOwner(parent);
        mWindow.TakeFocus();
        // The first painting cannot wait for an event, as none may come.
        Draw();
        while (!mOutcome) {
            // This answer leaves chosen untouched.
            if (IsTerminationRequested())
                return BoxOutcome::Withdrawn;
            SDL_Event event;
            // The wait is limited to 100 ms because a termination request need not arrive as an
            // SDL event; the loop has to come round to see it.
            if (SDL_WaitEventTimeout(&event, 100) == 0)
                continue;
            Handle(event, session);
        }
        // For a box that was closed or withdrawn by a quit event this is mChosen's initial 0, so
        // the outcome has to be looked at first.
        chosen = mChosen;
        return *mOutcome;
    }

private:
    void Handle(const SDL_Event& event, PlainWindowSession& session)
    {
        const uint32_t window = WindowOfEvent(event);
        const uint32_t self = mWindow.GetId();
        if (event.type == SDL_QUIT) {
            // The quit event ends the box but is not swallowed: the session gets it as well.
            session.Keep(event);
            mOutcome = BoxOutcome::Withdrawn;
        } else if (event.type == SDL_WINDOWEVENT && window == self) {
            // Window events other than a close, such as an exposure, repaint the whole box.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                mOutcome = BoxOutcome::Closed;
            else
                Draw();
        } else if (event.type == SDL_KEYDOWN) {
            // Keys count wherever they went: the box holds the program's input.
            Key(event.key.keysym.sym);
        } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && window == self
            && event.button.button == SDL_BUTTON_LEFT) {
            Click(event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
        } else if (!IsInputEvent(event.type) && window != self) {
            // Input meant for other windows fails this test and is dropped, so clicks made there
            // while the box is up are not acted on later.
            session.Keep(event);
        }
    }

    void Key(SDL_Keycode key)
    {
        // The modulo and the indexing below both need at least one button.
        const int count = static_cast<int>(mButtons.size());
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            Choose(mButtons[static_cast<size_t>(mFocus)].mId);
            break;
        case SDLK_ESCAPE:
            Choose(EscapeMessageBoxAnswer(mFlags));
            break;
        case SDLK_TAB:
        case SDLK_RIGHT:
            mFocus = (mFocus + 1) % count;
            Draw();
            break;
        case SDLK_LEFT:
            // Adding count keeps the remainder from going negative: with three buttons, focus 0
            // moves to (0 + 3 - 1) % 3 = 2.
            mFocus = (mFocus + count - 1) % count;
            Draw();
            break;
        default:
            break;
        }
    }

    void Click(bool down, int x, int y)
    {
        int hit = -1;
        for (size_t i = 0; i < mLayout.mButtons.size(); ++i) {
            const TextClip& r = mLayout.mButtons[i];
            // Right and bottom edges are exclusive: a button at 76 of width 88 takes x from 76 to
            // 163.
            if (x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight)
                hit = static_cast<int>(i);
        }
        if (down) {
            mPressed = hit;
            if (hit >= 0)
                mFocus = hit;
        } else {
            // A button answers only when press and release both land on it, so sliding off before
            // letting go cancels the click. With no press before it, mPressed is -1 and matches no
            // hit.
            if (hit >= 0 && hit == mPressed)
                Choose(mButtons[static_cast<size_t>(hit)].mId);
            mPressed = -1;
        }
        Draw();
    }

    void Choose(int id)
    {
        // Only records the answer; Run's loop sees it once the current event has been handled.
        mChosen = id;
        mOutcome = BoxOutcome::Chosen;
    }

    void Draw()
    {
        const int width = mLayout.mWidth;
        // Each painting starts from the bare background, so no trace of an earlier focus or
        // pressed state is left.
        std::fill(mPixels.begin(), mPixels.end(), kPlainBackground);
        FillPlainRect(mPixels, width, { 0, 0, kMarkWidth, mLayout.mHeight }, mMark);
        const TextPixels target = PlainTarget(mPixels, width);
        const TextClip all { 0, 0, width, mLayout.mHeight };
        int y = kPadding;
        for (const std::string& line : mLayout.mLines) {
            mFont.DrawString(target, all, kPadding + kMarkWidth, y, line, 0, 0, 0);
            y += mLayout.mLineHeight;
        }
        for (size_t i = 0; i < mButtons.size(); ++i) {
            DrawPlainButton(mPixels, width, mFont, mLayout.mButtons[i], mButtons[i].mLabel,
                static_cast<int>(i) == mFocus, static_cast<int>(i) == mPressed);
        }
        mWindow.Present(mPixels);
    }

    const TextFont& mFont;
    // The order of these members matters: the layout is built from the buttons, and the window is
    // created with the layout's size.
    std::vector<MessageBoxButton> mButtons;
    BoxLayout mLayout;
    uint32_t mMark;
    SdlPlainWindow mWindow;
    std::vector<uint32_t> mPixels;
    uint32_t mFlags;
    int mFocus = 0;
    // Index of the button the mouse went down on, -1 for none.
    int mPressed = -1;
    int mChosen = 0;
    // Empty while the box is running; setting it is what ends Run.
    std::optional<BoxOutcome> mOutcome;
};

} // namespace

// Answers Unseen, with chosen untouched, when the font, the session or the window cannot be had.
BoxOutcome ShowBoxWindow(const std::string& text, const std::string& caption, uint32_t flags,
    SDL_Window* parent, const IconPixels* icon, int& chosen)
{
    TextFontDesc desc;
    desc.mFace = "Sans Serif";
    desc.mPointSize = 10;
    const std::unique_ptr<TextFont> font = TextFont::Create(desc);
    if (!font->IsLoaded())
        return BoxOutcome::Unseen;
    // Declared after the font and before the box, so the box's window is destroyed first, while
    // both still exist.
    PlainWindowSession session;
    if (!session.IsReady())
        return BoxOutcome::Unseen;
    BoxWindow box(*font, text, caption, flags, icon);
    if (!box.IsReady())
        return BoxOutcome::Unseen;
    return box.Run(session, parent, chosen);
}

} // namespace Kolvi
