/*
 * Shows a modal message box in an SDL window of its own and reports the id of the chosen button.
 * ShowBoxWindow loads a font, starts SDL's video if need be and makes a BoxWindow, which wraps the
 * text, places the buttons and then runs its own event loop. The box is painted in memory and sent
 * to the window through one streaming texture. Events meant for the rest of the program are
 * collected while the box runs and go back into SDL's queue once it is gone.
 */
#include "platform/sdl/SdlBoxWindow.h"

#include "platform/MessageBoxes.h"
#include "platform/TextEncoding.h"
#include "platform/Win32Codes.h"
#include "platform/text/TextFont.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Kolvi {

namespace {

constexpr int kPadding = 18;
constexpr int kMaxTextWidth = 460;
constexpr int kMinWidth = 280;
constexpr int kLineGap = 3;
constexpr int kMarkWidth = 5;
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonGap = 10;
constexpr uint32_t kBackground = 0xFFF0F0F0;
constexpr uint32_t kButtonFace = 0xFFE1E1E1;
constexpr uint32_t kButtonPressed = 0xFFCCE4F7;
constexpr uint32_t kButtonBorder = 0xFFADADAD;
constexpr uint32_t kFocusBorder = 0xFF0078D7;

// All sizes are pixels within the window. mButtons runs parallel to the list of MessageBoxButton
// given to MakeLayout, so one index serves both.
struct BoxLayout {
    std::vector<std::string> mLines;
    int mLineHeight = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<SDL_Rect> mButtons;
};

// Words go onto a line while it fits; a word wider than a line is cut.
void WrapParagraph(const TextFont& font, const std::string& paragraph, std::vector<std::string>& lines)
{
    std::string line;
    size_t start = 0;
    // The test is <= so that an empty paragraph still makes one pass and yields one empty line,
    // which keeps blank lines in the text.
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(' ', start);
        if (end == std::string::npos)
            end = paragraph.size();
        std::string word = paragraph.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row give an empty word between them, so "a  b" keeps both. Spaces at the
        // start of a line are lost, since an empty line takes the word alone.
        const std::string joined = line.empty() ? word : line + " " + word;
        if (font.MeasureString(joined) <= kMaxTextWidth) {
            line = joined;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        // Each round cuts off at least one byte, even if that alone is too wide, so the loop ends.
        // What is left starts the next line, and later words can join it.
        while (word.size() > 1 && font.MeasureString(word) > kMaxTextWidth) {
            size_t fits = 1;
            while (fits < word.size() && font.MeasureString(word.substr(0, fits + 1)) <= kMaxTextWidth)
                ++fits;
            lines.push_back(word.substr(0, fits));
            word.erase(0, fits);
        }
        line = word;
    }
    lines.push_back(line);
}

BoxLayout MakeLayout(const TextFont& font, const std::string& text, const std::vector<MessageBoxButton>& buttons)
{
    BoxLayout layout;
    std::string paragraph;
    for (char c : text) {
        // Dropped so that "\r\n" ends a paragraph just as "\n" does.
        if (c == '\r')
            continue;
        if (c == '\n') {
            WrapParagraph(font, paragraph, layout.mLines);
            paragraph.clear();
        } else {
            paragraph += c;
        }
    }
    // The last paragraph has no line break after it. Text that ends in "\n" therefore gets an
    // empty last line.
    WrapParagraph(font, paragraph, layout.mLines);
    layout.mLineHeight = font.GetHeight() + kLineGap;

    int textWidth = 0;
    for (const std::string& line : layout.mLines)
        textWidth = std::max(textWidth, font.MeasureString(line));
    std::vector<int> widths;
    int buttonsWidth = 0;
    for (const MessageBoxButton& button : buttons) {
        // The 24 pixels are room beside the label: a label 40 wide gives the minimum of 88, one 80
        // wide gives 104.
        widths.push_back(std::max(kButtonMinWidth, font.MeasureString(button.mLabel) + 24));
        buttonsWidth += widths.back() + (buttonsWidth > 0 ? kButtonGap : 0);
    }
    layout.mWidth = std::max({ kMinWidth, textWidth + 2 * kPadding + kMarkWidth, buttonsWidth + 2 * kPadding });
    const int textBottom = kPadding + static_cast<int>(layout.mLines.size()) * layout.mLineHeight;
    const int buttonTop = textBottom + kPadding;
    layout.mHeight = buttonTop + kButtonHeight + kPadding;
    // The row of buttons ends at the right padding. Two buttons 88 wide take 88 + 10 + 88 = 186;
    // in a box 280 wide they start at 76 and 174, and the second ends at 262, which is 280 - 18.
    int x = layout.mWidth - kPadding - buttonsWidth;
    for (int width : widths) {
        layout.mButtons.push_back({ x, buttonTop, width, kButtonHeight });
        x += width + kButtonGap;
    }
    return layout;
}

// The rectangle is clipped to the picture, so it may reach outside. The height follows from the
// pixel count, so width must be the real row length and not zero.
void Fill(std::vector<uint32_t>& pixels, int width, const SDL_Rect& rect, uint32_t color)
{
    const int height = static_cast<int>(pixels.size()) / width;
    for (int y = std::max(0, rect.y); y < std::min(height, rect.y + rect.h); ++y) {
        for (int x = std::max(0, rect.x); x < std::min(width, rect.x + rect.w); ++x)
            pixels[static_cast<size_t>(y) * width + x] = color;
    }
}

// The four bars lie inside the rectangle, so a thicker frame never paints over its surroundings.
void Frame(std::vector<uint32_t>& pixels, int width, const SDL_Rect& rect, uint32_t color, int thickness)
{
    Fill(pixels, width, { rect.x, rect.y, rect.w, thickness }, color);
    Fill(pixels, width, { rect.x, rect.y + rect.h - thickness, rect.w, thickness }, color);
    Fill(pixels, width, { rect.x, rect.y, thickness, rect.h }, color);
    Fill(pixels, width, { rect.x + rect.w - thickness, rect.y, thickness, rect.h }, color);
}

uint32_t MarkColor(uint32_t flags)
{
    // The icon is a number within the masked bits and not a set of single flags: MB_ICONWARNING
    // contains the bit of MB_ICONERROR, so the whole field is compared.
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return 0xFFD13438;
    case MB_ICONWARNING:
        return 0xFFE8A317;
    default:
        return 0xFF0078D7;
    }
}

// The input events name the window they belong to.
uint32_t WindowOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

bool IsInput(uint32_t type)
{
    // SDL numbers its events in blocks. The first range takes in keyboard, text and mouse, the
    // second touch and gestures; joystick and controller events lie between them and do not count
    // as input here.
    return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION) || (type >= SDL_FINGERDOWN && type < SDL_CLIPBOARDUPDATE);
}

// An SDL event filter: 0 removes the event from the queue and 1 keeps it. Events that name no
// window give 0 in WindowOf, which is no SDL window's id, so they stay.
int DropBoxEvents(void* window, SDL_Event* event)
{
    return WindowOf(*event) == *static_cast<uint32_t*>(window) ? 0 : 1;
}

class BoxWindow {
public:
    // mLayout is built from mButtons, so mButtons must stay declared before it. If the window,
    // renderer or texture cannot be made, mTexture stays null and IsReady says so; Run may be
    // called only when IsReady is true.
    BoxWindow(const TextFont& font, const std::string& text, const std::string& caption, uint32_t flags)
        : mFont(font)
        , mButtons(MessageBoxButtons(flags))
        , mLayout(MakeLayout(font, text, mButtons))
        , mMark(MarkColor(flags))
    {
        // Without a default button the first has the focus, and without an escape button closing
        // the box answers IDOK.
        for (size_t i = 0; i < mButtons.size(); ++i) {
            if (mButtons[i].mDefault)
                mFocus = static_cast<int>(i);
            if (mButtons[i].mEscape)
                mEscape = mButtons[i].mId;
        }
        mWindow = SDL_CreateWindow(Cp1252ToUtf8(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            mLayout.mWidth, mLayout.mHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
        if (mWindow == nullptr)
            return;
        mId = SDL_GetWindowID(mWindow);
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
        if (mRenderer != nullptr)
            mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                mLayout.mWidth, mLayout.mHeight);
        mPixels.assign(static_cast<size_t>(mLayout.mWidth) * mLayout.mHeight, kBackground);
    }

    ~BoxWindow()
    {
        if (mTexture != nullptr)
            SDL_DestroyTexture(mTexture);
        if (mRenderer != nullptr)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow != nullptr) {
            SDL_DestroyWindow(mWindow);
            // Comes after the window is destroyed, so that events queued for it up to then do not
            // reach the program's own loop with the id of a dead window.
            SDL_FilterEvents(DropBoxEvents, &mId);
        }
    }

    bool IsReady() const { return mTexture != nullptr; }

    // Runs until a button is chosen. Events that are not the box's and not
    // input come back in waiting.
    int Run(std::vector<SDL_Event>& waiting)
    {
        SDL_RaiseWindow(mWindow);
        SDL_SetWindowInputFocus(mWindow);
        Draw();
        // 0 stands for no answer yet, so a button's id must not be 0 or choosing it would not end
        // the loop.
        while (mAnswer == 0) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 250) == 0)
                continue;
            Handle(event, waiting);
        }
        return mAnswer;
    }

private:
    void Handle(const SDL_Event& event, std::vector<SDL_Event>& waiting)
    {
        const uint32_t window = WindowOf(event);
        if (event.type == SDL_QUIT) {
            // The box closes as if escaped, and the program still gets its quit event afterwards.
            waiting.push_back(event);
            mAnswer = mEscape;
        } else if (event.type == SDL_WINDOWEVENT && window == mId) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                mAnswer = mEscape;
            else
                Draw();
        } else if (event.type == SDL_KEYDOWN) {
            // Keys count wherever they went: the box holds the program's input.
            Key(event.key.keysym.sym);
        } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && window == mId
            && event.button.button == SDL_BUTTON_LEFT) {
            Click(event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
        } else if (!IsInput(event.type) && window != mId) {
            // Input for the program's other windows is dropped here, which makes the box modal.
            // Their window events, such as a resize, are kept for later.
            waiting.push_back(event);
        }
    }

    void Key(SDL_Keycode key)
    {
        const int count = static_cast<int>(mButtons.size());
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            mAnswer = mButtons[static_cast<size_t>(mFocus)].mId;
            break;
        case SDLK_ESCAPE:
            mAnswer = mEscape;
            break;
        case SDLK_TAB:
        case SDLK_RIGHT:
            mFocus = (mFocus + 1) % count;
            Draw();
            break;
        case SDLK_LEFT:
            // count is added first because % keeps the sign in C++: with three buttons, going left
            // from 0 gives (0 + 3 - 1) % 3 = 2.
            mFocus = (mFocus + count - 1) % count;
            Draw();
            break;
        default:
            break;
        }
    }

    // A button is chosen only when press and release both hit it. Releasing elsewhere cancels the
    // press but leaves the focus on the button that was pressed.
    void Click(bool down, int x, int y)
    {
        int hit = -1;
        for (size_t i = 0; i < mLayout.mButtons.size(); ++i) {
            const SDL_Rect& r = mLayout.mButtons[i];
            if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
                hit = static_cast<int>(i);
        }
        if (down) {
            mPressed = hit;
            if (hit >= 0)
                mFocus = hit;
        } else {
            if (hit >= 0 && hit == mPressed)
                mAnswer = mButtons[static_cast<size_t>(hit)].mId;
            mPressed = -1;
        }
        Draw();
    }

    void Draw()
    {
        const int width = mLayout.mWidth;
        std::fill(mPixels.begin(), mPixels.end(), kBackground);
        Fill(mPixels, width, { 0, 0, kMarkWidth, mLayout.mHeight }, mMark);
        TextPixels target;
        // target points into mPixels, which keeps its size after the constructor, so text and
        // fills land in the same picture.
        target.mBits = mPixels.data();
        target.mPitch = width * 4;
        target.mWidth = width;
        target.mHeight = mLayout.mHeight;
        const TextClip all { 0, 0, width, mLayout.mHeight };
        int y = kPadding;
        for (const std::string& line : mLayout.mLines) {
            mFont.DrawString(target, all, kPadding + kMarkWidth, y, line, 0, 0, 0);
            y += mLayout.mLineHeight;
        }
        for (size_t i = 0; i < mButtons.size(); ++i) {
            const SDL_Rect& r = mLayout.mButtons[i];
            const bool focused = static_cast<int>(i) == mFocus;
            Fill(mPixels, width, r, static_cast<int>(i) == mPressed ? kButtonPressed : kButtonFace);
            Frame(mPixels, width, r, focused ? kFocusBorder : kButtonBorder, focused ? 2 : 1);
            const std::string label = mButtons[i].mLabel;
            const TextClip inside { r.x, r.y, r.w, r.h };
            mFont.DrawString(target, inside, r.x + (r.w - mFont.MeasureString(label)) / 2,
                r.y + (r.h - mFont.GetHeight()) / 2, label, 0, 0, 0);
        }
        // The whole picture is replaced each time; the pitch is in bytes, four for each ARGB
        // pixel.
        SDL_UpdateTexture(mTexture, nullptr, mPixels.data(), width * 4);
        SDL_RenderClear(mRenderer);
        SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
        SDL_RenderPresent(mRenderer);
    }

    // Held by reference: the font must outlive the box.
    const TextFont& mFont;
    std::vector<MessageBoxButton> mButtons;
    BoxLayout mLayout;
    uint32_t mMark;
    SDL_Window* mWindow = nullptr;
    uint32_t mId = 0;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    std::vector<uint32_t> mPixels;
    int mFocus = 0;
    int mPressed = -1;
    int mEscape = IDOK;
    int mAnswer = 0;
};

} // namespace

// Returns false, with answer untouched, when the font, SDL's video or the box's window cannot be
// had.
bool ShowBoxWindow(const std::string& text, const std::string& caption, uint32_t flags, int& answer)
{
    TextFontDesc desc;
    desc.mFace = "Sans Serif";
    desc.mPointSize = 10;
    const std::unique_ptr<TextFont> font = TextFont::Create(desc);
    if (!font->IsLoaded())
        return false;
    // Video is shut down at the end only if it was started here; a program that already runs it
    // keeps it.
    const bool startVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (startVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    std::vector<SDL_Event> waiting;
    bool shown = false;
    {
        // The inner scope destroys the box, with its window and renderer, before video may be shut
        // down.
        BoxWindow box(*font, text, caption, flags);
        if (box.IsReady()) {
            answer = box.Run(waiting);
            shown = true;
        }
    }
    if (startVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Put back only after Run has ended, since its loop would otherwise fetch the same events
    // again and again.
    for (SDL_Event& event : waiting)
        SDL_PushEvent(&event);
    return shown;
}

} // namespace Kolvi
