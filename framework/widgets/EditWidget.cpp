/*
 * Holds one line of text with a caret, a selection, horizontal scrolling and a single undo state.
 * Typed characters and command keys meet in ProcessKey, which edits, cuts to the limits, scrolls
 * and then asks the listener to accept the outcome. The caret, mCursorPos, and the other end of
 * the selection, mHilitePos, are byte offsets into mString, with -1 in mHilitePos for no
 * selection; mLeftPos is the first character shown. The listener is called without a null test, so
 * keys need one to be set.
 */
#include "framework/widgets/EditWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ControlFonts.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <memory>

namespace Kolvi {

namespace {

constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_RETURN = 13;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CONTROL = 17;
constexpr int KEY_END = 35;
constexpr int KEY_HOME = 36;
constexpr int KEY_LEFT = 37;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DELETE = 46;

// Ctrl with a letter arrives as a control character numbered by the letter's place in the
// alphabet: C is 3, V 22, X 24 and Z 26.
constexpr char CHAR_COPY = 3;
constexpr char CHAR_PASTE = 22;
constexpr char CHAR_CUT = 24;
constexpr char CHAR_UNDO = 26;

} // namespace

EditWidget::EditWidget(int id, EditListener* listener)
    : mId(id)
    , mEditListener(listener)
{
    // Draw takes 2 for ordinary text, 3 for the caret and selection fill and 4 for the text inside
    // it. MarkDirty reads the alpha of 0.
    static const int kColors[][3] = {
        { 0, 0, 0 },
        { 255, 255, 255 },
        { 255, 255, 255 },
        { 255, 255, 255 },
        { 0, 0, 0 },
    };
    SetColors(kColors, 5);
}

EditWidget::~EditWidget()
{
    delete mFont;
    for (WidthCheck& check : mWidthCheckList)
        delete check.mFont;
}

bool EditWidget::IsKeyHeld(int key) const
{
    return mWidgetManager != nullptr && mWidgetManager->IsKeyDown(key);
}

// Empties the list of width checks, so fonts for AddWidthCheckFont have to be added after this
// call. The -1 makes the check use mMaxPixels.
void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    for (WidthCheck& check : mWidthCheckList)
        delete check.mFont;
    mWidthCheckList.clear();
    if (widthCheckFont != nullptr)
        AddWidthCheckFont(widthCheckFont, -1);
}

void EditWidget::AddWidthCheckFont(Font* font, int width)
{
    if (font == nullptr)
        return;
    WidthCheck check;
    check.mFont = font->Duplicate();
    check.mWidth = width;
    mWidthCheckList.push_back(check);
}

// Leaves the whole text selected, from 0 to the caret at its end, so that the next typed character
// replaces it. The length limits and the listener's veto are applied in ProcessKey, not here.
void EditWidget::SetText(const std::string& text, bool leftPosToZero)
{
    mString = text;
    mCursorPos = static_cast<int>(mString.size());
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        ScrollToCaret(true);
    MarkDirty();
}

bool EditWidget::IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A masked field gets one mask character for each byte, so offsets fit both strings. The returned
// reference may be to a buffer that the next call fills again.
const std::string& EditWidget::VisibleText()
{
    if (mPasswordChar == 0)
        return mString;
    mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

// Offsets outside the text are clamped, and an empty or reversed range has no width.
int EditWidget::ShownWidth(int from, int to)
{
    if (mFont == nullptr || to <= from)
        return 0;
    const std::string& shown = VisibleText();
    const int length = static_cast<int>(shown.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, 0, length);
    if (to <= from)
        return 0;
    return mFont->StringWidth(shown.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

// Gives the caret offset for a mouse position: the last character whose middle lies left of it
// decides. The 5 allows for the text being drawn 4 pixels in. With characters 10 wide and no
// scrolling the thresholds are 10, 20 and so on, so x = 12 gives 1.
int EditWidget::GetCharAt(int x, int)
{
    int result = 0;
    const int length = static_cast<int>(VisibleText().size());
    for (int i = mLeftPos; i < length; ++i) {
        const int before = ShownWidth(mLeftPos, i);
        const int through = ShownWidth(mLeftPos, i + 1);
        if (x >= (before + through) / 2 + 5)
            result = i + 1;
    }
    return result;
}

// Changes mLeftPos until the caret is in view, by 1 or by 10 characters at a time. With mLeftPos
// at 25 and the caret at 12, a big jump goes to 15 and then 5.
void EditWidget::ScrollToCaret(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(mLeftPos - step, 0);
        MarkDirty();
    }
    // Below 9 pixels nothing is left between the margins of 4, so no amount of scrolling would
    // make the caret fit.
    if (mFont == nullptr || mWidth < 9)
        return;
    const int last = static_cast<int>(mString.size()) - 1;
    while (ShownWidth(mLeftPos, mCursorPos) >= mWidth - 8) {
        // Stopping at the last character keeps the loop finite. For an empty text last is -1, and
        // the test below ends it at once.
        const int next = std::min(mLeftPos + step, last);
        // One character about as wide as the field: nothing further to gain.
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        MarkDirty();
    }
}

// Cuts from the end of the text wherever the caret is, so an insertion in the middle can push out
// the tail. The caller has to clamp the caret afterwards.
void EditWidget::EnforceMaxPixels()
{
    if (mFont == nullptr || (mMaxPixels <= 0 && mWidthCheckList.empty()))
        return;
    if (mWidthCheckList.empty()) {
        while (!mString.empty() && mFont->StringWidth(mString) > mMaxPixels)
            mString.pop_back();
        return;
    }
    for (WidthCheck& check : mWidthCheckList) {
        // An entry's own width goes before mMaxPixels, and with neither above zero that font sets
        // no limit. The text has to fit in every font that has one.
        const int limit = check.mWidth > 0 ? check.mWidth : mMaxPixels;
        if (limit <= 0 || check.mFont == nullptr)
            continue;
        while (!mString.empty() && check.mFont->StringWidth(mString) > limit)
            mString.pop_back();
    }
}

// Callers test HasSelection first: a mHilitePos of -1 would be clamped to 0 and everything before
// the caret erased.
void EditWidget::DeleteSelection()
{
    const int start = std::clamp(std::min(mCursorPos, mHilitePos), 0, static_cast<int>(mString.size()));
    const int end = std::clamp(std::max(mCursorPos, mHilitePos), 0, static_cast<int>(mString.size()));
    mString.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    mCursorPos = start;
    mHilitePos = -1;
}

// KeyChar passes key 0 and KeyDown passes c 0, so one chain of tests serves both. Each branch only
// edits the text or moves the caret; limits, clamping, scrolling, the veto and the undo state
// follow once for all of them.
void EditWidget::ProcessKey(int key, char c)
{
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        return;
    const bool shift = IsKeyHeld(KEY_SHIFT);
    const bool ctrl = IsKeyHeld(KEY_CONTROL);
    bool clearSelection = !shift;
    bool modified = false;
    // Shift anchors a selection at the caret before the key moves it. If the caret then stays put,
    // the empty selection is dropped near the end.
    if (shift && mHilitePos == -1)
        mHilitePos = mCursorPos;
    const std::string oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;
    const int length = static_cast<int>(mString.size());

    if ((c == CHAR_COPY || c == CHAR_CUT) && HasSelection()) {
        // Taken from the shown text, so a password field gives the clipboard only mask characters.
        const std::string& shown = VisibleText();
        const int start = std::clamp(std::min(mCursorPos, mHilitePos), 0, length);
        const int end = std::clamp(std::max(mCursorPos, mHilitePos), 0, length);
        if (WidgetHost* host = HostOf(this))
            host->CopyToClipboard(shown.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        if (c == CHAR_COPY) {
            clearSelection = false;
        } else {
            DeleteSelection();
            modified = true;
        }
    } else if (c == CHAR_COPY || c == CHAR_CUT) {
        // Nothing selected: nothing to copy.
    } else if (c == CHAR_PASTE) {
        WidgetHost* host = HostOf(this);
        const std::string clip = host != nullptr ? host->GetClipboard() : std::string();
        if (!clip.empty()) {
            std::string kept;
            // Pasting stops at the first line break and leaves out characters that have no width
            // or that the listener refuses.
            for (char ch : clip) {
                if (ch == '\r' || ch == '\n')
                    break;
                if (mFont != nullptr && mFont->CharWidth(ch) != 0 && mEditListener->AcceptsChar(mId, ch))
                    kept += ch;
            }
            if (HasSelection())
                DeleteSelection();
            const int at = std::clamp(mCursorPos, 0, static_cast<int>(mString.size()));
            mString.insert(static_cast<size_t>(at), kept);
            mCursorPos = at + static_cast<int>(kept.size());
            mHilitePos = -1;
            modified = true;
        }
    } else if (c == CHAR_UNDO) {
        // Undo swaps the current state with the saved one, so a second undo brings the edit back.
        // Since modified stays false, the swapped state is not overwritten below.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        mLastModifyIdx = -1;
        clearSelection = false;
    } else if (key == KEY_BACKSPACE) {
        if (length > 0) {
            if (HasSelection()) {
                DeleteSelection();
                modified = true;
            } else {
                const int caret = mCursorPos;
                if (caret > 0 && caret <= length)
                    mString.erase(static_cast<size_t>(caret) - 1, 1);
                if (mCursorPos > 0)
                    --mCursorPos;
                mHilitePos = -1;
                // A run of backspaces counts as one edit for undo. At caret 6 this stores 4, and
                // the next backspace at caret 5 equals 4 + 1, so the state saved before the run is
                // kept.
                modified = caret != mLastModifyIdx + 1;
                mLastModifyIdx = caret - 2;
            }
        }
    } else if (key == KEY_RETURN) {
        mEditListener->EditTextEntered(mId, mString);
    } else if (key == KEY_END) {
        mCursorPos = length;
    } else if (key == KEY_HOME) {
        mCursorPos = 0;
    } else if (key == KEY_LEFT) {
        // Skips separators and then the word before them: in "one two" the caret goes from 7 to 4
        // and then to 0.
        if (ctrl) {
            while (mCursorPos > 0 && !IsWordChar(mString[static_cast<size_t>(mCursorPos) - 1]))
                --mCursorPos;
            while (mCursorPos > 0 && IsWordChar(mString[static_cast<size_t>(mCursorPos) - 1]))
                --mCursorPos;
        } else if (shift || !HasSelection()) {
            // May step to -1 at the start of the text; the clamp below brings it back to 0.
            --mCursorPos;
        } else {
            // Without Shift an arrow key closes the selection at its end on that side instead of
            // moving one further.
            mCursorPos = std::min(mCursorPos, mHilitePos);
        }
    } else if (key == KEY_RIGHT) {
        // Both loops look one character ahead and stop just before the next word, and the shared
        // step below enters it: in "one two" they go from 0 to 3, and the step makes it 4.
        if (ctrl) {
            while (mCursorPos >= 0 && mCursorPos < length - 1
                && IsWordChar(mString[static_cast<size_t>(mCursorPos) + 1]))
                ++mCursorPos;
            while (mCursorPos >= 0 && mCursorPos < length - 1
                && !IsWordChar(mString[static_cast<size_t>(mCursorPos) + 1]))
                ++mCursorPos;
        }
        if (shift || !HasSelection())
            ++mCursorPos;
        else
            mCursorPos = std::max(mCursorPos, mHilitePos);
    } else if (key == KEY_DELETE) {
        if (length > 0) {
            if (HasSelection()) {
                DeleteSelection();
                modified = true;
            } else {
                if (mCursorPos >= 0 && mCursorPos < length)
                    mString.erase(static_cast<size_t>(mCursorPos), 1);
                // Deleting forward leaves the caret where it is, so a repeat at the same offset
                // belongs to the same undo step.
                modified = mCursorPos != mLastModifyIdx;
                mLastModifyIdx = mCursorPos;
            }
        }
    } else {
        // Characters are bytes of the text's code page: everything from the
        // blank up counts as typed.
        const bool accepted = static_cast<unsigned char>(c) >= 32 && mFont != nullptr
            && mFont->StringWidth(std::string(1, c)) >= 1 && mEditListener->AcceptsChar(mId, c);
        if (accepted) {
            if (HasSelection()) {
                DeleteSelection();
                modified = true;
            } else {
                // Typing on without a break is one undo step: a character at 5 stores 5, and the
                // next one at 6 is 5 + 1, so no new state is saved.
                modified = mCursorPos != mLastModifyIdx + 1;
                mLastModifyIdx = mCursorPos;
            }
            const int at = std::clamp(mCursorPos, 0, static_cast<int>(mString.size()));
            mString.insert(static_cast<size_t>(at), 1, c);
            mCursorPos = at + 1;
            mHilitePos = -1;
            ScrollToCaret(false);
        } else {
            // Keys without an action here also end up in this branch, with c 0, and must not cost
            // the user the selection.
            clearSelection = false;
        }
    }

    // A negative mMaxChars means no limit. The cuts come before the clamping because they can
    // leave the caret and the selection past the end.
    if (mMaxChars >= 0 && static_cast<int>(mString.size()) > mMaxChars)
        mString.resize(static_cast<size_t>(mMaxChars));
    EnforceMaxPixels();
    const int newLength = static_cast<int>(mString.size());
    mCursorPos = std::clamp(mCursorPos, 0, newLength);
    if (mHilitePos > newLength)
        mHilitePos = newLength;

    // A moved caret is shown at once and starts a full blink period.
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }

    ScrollToCaret(true);
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // A refusal puts back the text, caret and selection from before the key. The undo state is
    // replaced only by an accepted edit that begins a new step.
    if (!mEditListener->AcceptsText(mId, mString)) {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (modified) {
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    MarkDirty();
}

// If colour 0 is not opaque, what lies behind the field can show through, so the overlapping
// widgets are marked as well.
void EditWidget::MarkDirty()
{
    if (GetColor(0).mAlpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyWithOverlaps();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // The caret changes on every update number mBlinkDelay + 1: with a delay of 40, on the 41st.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

// Draws the text twice at the same place: first plainly, then in the marked colours through a clip
// that covers only the selection or the caret. Each pass has its own Graphics, so the first clip
// does not narrow the second.
void EditWidget::Draw(Graphics* g)
{
    if (mFont == nullptr)
        mFont = MakeControlFont(10, 0);
    const std::string shown = VisibleText();
    const std::string text = mLeftPos < static_cast<int>(shown.size())
        ? shown.substr(static_cast<size_t>(std::max(mLeftPos, 0)))
        : std::string();
    const int fontHeight = mFont->GetHeight();
    const int textY = mFont->GetAscent() + (mHeight - fontHeight) / 2;

    {
        std::unique_ptr<Graphics> plain(g->Create());
        plain->SetFont(mFont);
        plain->ClipRect(4, 0, mWidth - 8, mHeight);
        plain->SetColor(GetColor(2));
        plain->DrawString(text, 4, textY);
    }

    std::unique_ptr<Graphics> marked(g->Create());
    marked->SetFont(mFont);
    const int leftWidth = ShownWidth(0, mLeftPos);
    int caretX = ShownWidth(0, mCursorPos) - leftWidth;
    // Without a selection the clip is a caret 2 pixels wide. In the hidden half of a blink caretX
    // moves up by 2 and closes it: 30 to 32 becomes 32 to 32.
    int otherX = caretX + 2;
    if (HasSelection())
        otherX = ShownWidth(0, mHilitePos) - leftWidth;
    if (!mShowingCursor)
        caretX += 2;
    caretX = std::clamp(caretX, 0, std::max(mWidth - 8, 0));
    otherX = std::clamp(otherX, 0, std::max(mWidth - 8, 0));
    const int from = std::min(caretX, otherX);
    const int to = std::max(caretX, otherX);
    marked->ClipRect(from + 4, (mHeight - fontHeight) / 2, to - from, fontHeight);
    // Without focus the second pass repeats the plain colour, so no selection can be seen.
    if (mHasFocus || mDrawSelOverride) {
        marked->SetColor(GetColor(3));
        marked->FillRect(0, 0, mWidth, mHeight);
        marked->SetColor(GetColor(4));
    } else {
        marked->SetColor(GetColor(2));
    }
    marked->DrawString(text, 4, textY);
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A narrower field may have left the caret outside the visible part.
    ScrollToCaret(false);
}

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::KeyChar(char c)
{
    ProcessKey(0, c);
}

void EditWidget::KeyDown(int key)
{
    // Letter keys arrive as typed characters; Z (90) also comes here.
    if ((key < 65 || key >= 90) && mEditListener->AcceptsKey(mId, key))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::MouseEnter()
{
    RequestCursorNumber(this, 3);
}

void EditWidget::MouseLeave()
{
    RequestCursorNumber(this, 0);
}

void EditWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    const std::string& shown = VisibleText();
    const int length = static_cast<int>(shown.size());
    // In "one two" with the caret at 5, mHilitePos goes back to 4 and the caret on to 7, which
    // selects "two". The test reads the shown text, so a masked field doesn't give away where its
    // words end.
    if (clickCount > 1 && mCursorPos < length) {
        // Select the word around the character clicked.
        mHilitePos = mCursorPos;
        while (mHilitePos > 0 && IsWordChar(shown[static_cast<size_t>(mHilitePos) - 1]))
            --mHilitePos;
        while (mCursorPos < length - 1 && IsWordChar(shown[static_cast<size_t>(mCursorPos) + 1]))
            ++mCursorPos;
        if (mCursorPos < length)
            ++mCursorPos;
    }
    MarkDirty();
    ScrollToCaret(false);
}

void EditWidget::MouseUp(int x, int y, int clickCount)
{
    Widget::MouseUp(x, y, clickCount);
    // A press and release on one spot leaves no empty selection behind.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step anchors the selection where the press left the caret; later steps move
    // only the caret.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirty();
    ScrollToCaret(false);
}

} // namespace Kolvi
