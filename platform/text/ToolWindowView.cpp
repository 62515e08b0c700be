/*
 * Runs a window of lists, text fields and buttons without touching a system window: input arrives
 * as method calls and the picture leaves as 32-bit pixels. The constructor turns the description
 * into one rectangle and one State per control, in the controls' order, so a single index serves
 * all three. Key, Text and Wheel work on the focused control, Click on the one under the pointer.
 * Choices go through Command, where the owner's callback may refuse, to Finish, which fixes the
 * answer once. Draw only reads this state. Timers need StartTimers first, then RunTimers with
 * times from the same millisecond clock.
 */
#include "platform/text/ToolWindowView.h"

#include "platform/text/PlainPaint.h"

#include <algorithm>

namespace Kolvi {

namespace {

constexpr int kFieldInset = 2;
constexpr int kScrollBarWidth = 4;

// The right and bottom edges are outside, so two controls that touch never share a pixel.
bool Inside(const TextClip& r, int x, int y)
{
    return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
}

// A side stops at 0: a width of 3 shrunk by 2 gives 0, not -1.
TextClip Shrink(const TextClip& r, int by)
{
    return { r.mX + by, r.mY + by, std::max(0, r.mWidth - 2 * by), std::max(0, r.mHeight - 2 * by) };
}

} // namespace

// The description is copied, since SetText changes it, but the fonts are only referred to and must
// outlive the view.
ToolWindowView::ToolWindowView(
    const TextFont& font, const ToolWindowDesc& desc, std::vector<const TextFont*> controlFonts)
    : mFont(font)
    , mDesc(desc)
    , mControlFonts(std::move(controlFonts))
{
    // Dialog units: x counts quarters of the average character width, y
    // eighths of the character height.
    const int alphabet = font.MeasureString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters' width over 26 is twice the average, and adding 1 before halving rounds it:
    // 364 gives 14, then 15 / 2 = 7.
    const int charWidth = std::max(1, (alphabet / 26 + 1) / 2);
    const int charHeight = std::max(1, font.GetHeight());
    const bool pixels = desc.mPixelUnits;
    // The division drops fractions: 50 units at a character width of 7 are 350 / 4 = 87 pixels.
    // Pixel units pass through unchanged.
    const auto toX = [&](int units) { return pixels ? units : units * charWidth / 4; };
    const auto toY = [&](int units) { return pixels ? units : units * charHeight / 8; };
    mWidth = std::max(1, toX(desc.mWidth));
    mHeight = std::max(1, toY(desc.mHeight));
    mRowHeight = charHeight + 2;
    for (const ToolControl& control : desc.mControls) {
        mRects.push_back({ toX(control.mX), toY(control.mY), toX(control.mWidth), toY(control.mHeight) });
        State state;
        if (control.mKind == TOOL_CONTROL_EDIT) {
            // The starting text is cut to the typing limit. A single-line editable field starts
            // fully selected, so the first typed character replaces its text; a multi-line field
            // starts at the top with nothing selected.
            state.mText = control.mText.substr(0, control.mMaxText);
            state.mCaret = control.mMultiLine ? 0 : state.mText.size();
            state.mAllSelected = !state.mText.empty() && !control.mMultiLine && !control.mReadOnly;
        }
        // Controls of every kind get a State, used or not, to keep the indexes in step with mRects
        // and the controls.
        mStates.push_back(state);
    }
    // The first list or editable field has the keys, else the default
    // button.
    for (size_t i = 0; i < desc.mControls.size() && mFocus < 0; ++i) {
        if (desc.mControls[i].mKind == TOOL_CONTROL_LIST || IsEditable(i))
            mFocus = static_cast<int>(i);
    }
    if (mFocus < 0)
        mFocus = FindButton(true);
    // Last resort: the first control, whatever its kind or state. Focus stays negative only when
    // there are no controls.
    if (mFocus < 0 && !desc.mControls.empty())
        mFocus = 0;
}

// The list of control fonts may be shorter than the controls or hold nulls; those controls use the
// window's font.
const TextFont& ToolWindowView::FontOf(size_t index) const
{
    return index < mControlFonts.size() && mControlFonts[index] != nullptr ? *mControlFonts[index] : mFont;
}

// List rows are 2 pixels taller than the window font, which DrawList uses for them. The other
// controls pack rows at their own font's height, at least 1 so that VisibleRows can divide by it.
int ToolWindowView::RowHeightOf(size_t index) const
{
    return mDesc.mControls[index].mKind == TOOL_CONTROL_LIST ? mRowHeight
                                                             : std::max(1, FontOf(index).GetHeight());
}

// Counts whole rows only: a list 100 high with rows of 18 shows (100 - 4) / 18 = 5. A control too
// low for one row still counts 1, so paging always moves.
int ToolWindowView::VisibleRows(size_t index) const
{
    return std::max(1, (mRects[index].mHeight - 2 * kFieldInset) / RowHeightOf(index));
}

bool ToolWindowView::IsEditable(size_t index) const
{
    return mDesc.mControls[index].mKind == TOOL_CONTROL_EDIT && !mDesc.mControls[index].mReadOnly;
}

bool ToolWindowView::IsPressable(size_t index) const
{
    return mDesc.mControls[index].mKind == TOOL_CONTROL_BUTTON && !mDesc.mControls[index].mDisabled;
}

// The scroll bar takes its 4 pixels and a gap of 1 from the right: a control 100 wide leaves 96,
// then 91 for text. WrapLines and DrawMultiLine both use this area and must agree on it.
TextClip ToolWindowView::TextArea(size_t index) const
{
    TextClip inside = Shrink(mRects[index], kFieldInset);
    if (mDesc.mControls[index].mScrollBar)
        inside.mWidth = std::max(0, inside.mWidth - kScrollBarWidth - 1);
    return inside;
}

// Gives start and length pairs into the control's text, worked out afresh on each call, so they
// hold only until the text changes. There is always at least one line, even for empty text.
std::vector<ToolWindowView::Line> ToolWindowView::WrapLines(size_t index) const
{
    // Lines end at line breaks; a line too wide breaks after its last space
    // that fits, or inside a word that does not fit at all.
    const std::string& text = mStates[index].mText;
    const TextFont& font = FontOf(index);
    // One pixel is kept free on each side; DrawMultiLine starts its text 1 pixel in.
    const int width = std::max(1, TextArea(index).mWidth - 2);
    std::vector<Line> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The CR of a CR LF pair is left out of the line, so it is neither measured nor drawn.
        size_t shownEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
        size_t from = start;
        while (true) {
            int used = 0;
            size_t pos = from;
            size_t lastSpace = std::string::npos;
            while (pos < shownEnd) {
                const int advance = font.GetAdvance(static_cast<uint8_t>(text[pos]));
                // A line takes at least one byte even when that byte is wider than the area;
                // without this the loop would never move on.
                if (used + advance > width && pos > from)
                    break;
                used += advance;
                if (text[pos] == ' ')
                    lastSpace = pos;
                ++pos;
            }
            if (pos >= shownEnd) {
                lines.push_back({ from, shownEnd - from });
                break;
            }
            // The space stays on the upper line: "aa bbb" with room for four equal characters
            // becomes "aa " and "bbb".
            const size_t cut = lastSpace != std::string::npos ? lastSpace + 1 : pos;
            lines.push_back({ from, cut - from });
            from = cut;
        }
        // A text that ends in a line break does not stop here but goes round once more, adding the
        // empty line where the caret can stand.
        if (end >= text.size())
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> ToolWindowView::GetShownLines(size_t index) const
{
    std::vector<std::string> shown;
    for (const Line& line : WrapLines(index))
        shown.push_back(mStates[index].mText.substr(line.mStart, line.mLength));
    return shown;
}

// The top row stays between 0 and the last full page: 12 lines with 5 visible stop at 7. Zero rows
// just brings an out-of-range top back.
void ToolWindowView::ScrollLines(size_t index, int rows)
{
    State& state = mStates[index];
    const int count = static_cast<int>(WrapLines(index).size());
    state.mTop = std::clamp(state.mTop + rows, 0, std::max(0, count - VisibleRows(index)));
}

// Scrolls no further than needed to show the caret's line. Call it after the caret or the text has
// changed.
void ToolWindowView::KeepCaretShown(size_t index)
{
    State& state = mStates[index];
    const std::vector<Line> lines = WrapLines(index);
    int row = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The last line starting at or before the caret wins, so a caret at a wrap point belongs
        // to the lower line, as in DrawMultiLine.
        if (lines[i].mStart <= state.mCaret)
            row = static_cast<int>(i);
    }
    const int rows = VisibleRows(index);
    if (row < state.mTop)
        state.mTop = row;
    else if (row >= state.mTop + rows)
        state.mTop = row - rows + 1;
}

// Gives the first enabled button with the wanted mark, or -1. Disabled ones are passed over, so
// Return and Escape cannot trigger them.
int ToolWindowView::FindButton(bool wantDefault) const
{
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        const ToolControl& control = mDesc.mControls[i];
        if (IsPressable(i) && (wantDefault ? control.mDefault : control.mCancel))
            return static_cast<int>(i);
    }
    return -1;
}

// The callback sees the command first and keeps the window open by returning false; without a
// callback the window closes. It may also call End itself, in which case the Finish below finds
// mDone set and leaves that answer alone.
void ToolWindowView::Command(int command)
{
    if (mDone || (mDesc.mOnCommand && !mDesc.mOnCommand(command, *this)))
        return;
    Finish(command);
}

void ToolWindowView::Finish(int command)
{
    if (mDone)
        return;
    mAnswer = ToolWindowAnswer();
    mAnswer.mCommand = command;
    bool haveText = false;
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        // Lists are read in order until one gives a row that is not negative; the text comes from
        // the first editable field, even when that is empty.
        if (mDesc.mControls[i].mKind == TOOL_CONTROL_LIST && mAnswer.mSelected < 0)
            mAnswer.mSelected = mStates[i].mSelected;
        if (IsEditable(i) && !haveText) {
            mAnswer.mText = mStates[i].mText;
            haveText = true;
        }
    }
    mDone = true;
}

// Sends 0, as Escape does when there is no cancel button, and the callback may refuse it.
void ToolWindowView::Close()
{
    Command(0);
}

// Gives an edit control's current text, and for other kinds the text from the description. The
// first control with the id counts; an unknown id gives an empty string.
std::string ToolWindowView::GetText(int id) const
{
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        if (mDesc.mControls[i].mId == id)
            return mDesc.mControls[i].mKind == TOOL_CONTROL_EDIT ? mStates[i].mText
                                                                 : mDesc.mControls[i].mText;
    }
    return {};
}

// Changes every control that has the id, unlike GetText, which reads the first. The callback is
// not told.
void ToolWindowView::SetText(int id, const std::string& text)
{
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        if (mDesc.mControls[i].mId != id)
            continue;
        if (mDesc.mControls[i].mKind != TOOL_CONTROL_EDIT) {
            mDesc.mControls[i].mText = text;
            continue;
        }
        State& state = mStates[i];
        // The limit holds for typing only, as with a system edit control.
        state.mText = text;
        // A shorter text pulls the caret back to its end, since the drawing and editing code take
        // substrings at the caret.
        state.mCaret = std::min(state.mCaret, state.mText.size());
        state.mAllSelected = false;
        // Fewer lines may leave the top row past the end; scrolling by 0 corrects it.
        if (mDesc.mControls[i].mMultiLine)
            ScrollLines(i, 0);
    }
}

// Closes without asking mOnCommand, so a callback can end the window from inside without being
// called again.
void ToolWindowView::End(int command)
{
    Finish(command);
}

void ToolWindowView::StartTimers(uint32_t now)
{
    mTimers.clear();
    for (const ToolTimer& timer : mDesc.mTimers) {
        // A period of 0 or less becomes 1 ms, so that a timer moves forward each time it fires.
        // The first firing is one full period after now.
        const uint32_t period = static_cast<uint32_t>(std::max(1, timer.mPeriodMs));
        mTimers.push_back({ timer.mId, period, now + period });
    }
}

// Gives the milliseconds until the nearest timer, 0 when one is overdue and -1 when there are
// none.
int ToolWindowView::NextTimerDelay(uint32_t now) const
{
    int next = -1;
    for (const Timer& timer : mTimers) {
        // The difference is taken unsigned and then read as signed, so it survives the clock's
        // wrap: due at 5 with now at 0xFFFFFFFB leaves 10. This holds for distances below 2^31 ms.
        const int32_t left = static_cast<int32_t>(timer.mDue - now);
        const int delay = std::max(0, left);
        next = next < 0 ? delay : std::min(next, delay);
    }
    return next;
}

void ToolWindowView::RunTimers(uint32_t now)
{
    // A late timer fires once, as a system timer would, and counts on from
    // now.
    for (size_t i = 0; i < mTimers.size() && !mDone; ++i) {
        if (static_cast<int32_t>(now - mTimers[i].mDue) < 0)
            continue;
        // Due at 1000 with a period of 100 but run at 1350, the timer is next due at 1450. It is
        // set before the callback, which may end the window and so stop the loop.
        mTimers[i].mDue = now + mTimers[i].mPeriod;
        if (mDesc.mOnTimer)
            mDesc.mOnTimer(mTimers[i].mId, *this);
    }
}

void ToolWindowView::MoveFocus(int step)
{
    const int count = static_cast<int>(mDesc.mControls.size());
    if (count == 0)
        return;
    // Disabled buttons are passed over.
    int focus = mFocus < 0 ? 0 : mFocus;
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps a step back from going negative: of 3 controls, -1 from the first
        // gives 2. When every control is a disabled button, the loop ends after count tries, back
        // where it began.
        focus = (focus + step + count) % count;
        const ToolControl& control = mDesc.mControls[static_cast<size_t>(focus)];
        if (control.mKind != TOOL_CONTROL_BUTTON || !control.mDisabled)
            break;
    }
    mFocus = focus;
}

// Takes any row and clamps it, so callers may pass rows past either end. The list scrolls just
// enough to show the selection; an empty list stays as it is.
void ToolWindowView::Select(size_t index, int row)
{
    State& state = mStates[index];
    const int count = static_cast<int>(mDesc.mControls[index].mItems.size());
    if (count == 0)
        return;
    state.mSelected = std::clamp(row, 0, count - 1);
    const int rows = VisibleRows(index);
    if (state.mSelected < state.mTop)
        state.mTop = state.mSelected;
    else if (state.mSelected >= state.mTop + rows)
        state.mTop = state.mSelected - rows + 1;
}

void ToolWindowView::ListKey(size_t index, ToolKey key)
{
    const int selected = mStates[index].mSelected;
    const int rows = VisibleRows(index);
    const int last = static_cast<int>(mDesc.mControls[index].mItems.size()) - 1;
    switch (key) {
    case TOOL_KEY_UP:
        // With no selection, Up picks the first row. Down needs no such case, as -1 + 1 is already
        // 0.
        Select(index, selected < 0 ? 0 : selected - 1);
        break;
    case TOOL_KEY_DOWN:
        Select(index, selected + 1);
        break;
    case TOOL_KEY_PAGE_UP:
        Select(index, selected - rows);
        break;
    case TOOL_KEY_PAGE_DOWN:
        // With no selection, Page Down goes to the last row of the first page.
        Select(index, selected < 0 ? rows - 1 : selected + rows);
        break;
    case TOOL_KEY_HOME:
        Select(index, 0);
        break;
    case TOOL_KEY_END:
        Select(index, last);
        break;
    default:
        break;
    }
}

// With the whole text selected, Left and Right drop the selection and go to its start or end, and
// the deleting keys clear everything. The caret is a byte offset, which is also a character
// offset, as each byte is one character here.
void ToolWindowView::EditKey(State& state, ToolKey key)
{
    const bool all = state.mAllSelected;
    state.mAllSelected = false;
    switch (key) {
    case TOOL_KEY_LEFT:
        state.mCaret = all ? 0 : (state.mCaret > 0 ? state.mCaret - 1 : 0);
        break;
    case TOOL_KEY_RIGHT:
        state.mCaret = all ? state.mText.size() : std::min(state.mText.size(), state.mCaret + 1);
        break;
    case TOOL_KEY_HOME:
        state.mCaret = 0;
        break;
    case TOOL_KEY_END:
        state.mCaret = state.mText.size();
        break;
    case TOOL_KEY_BACKSPACE:
        if (all) {
            state.mText.clear();
            state.mCaret = 0;
        } else if (state.mCaret > 0) {
            // The caret steps back first, then the byte it now stands on goes: "abc" with the
            // caret at 2 becomes "ac" with it at 1.
            state.mText.erase(--state.mCaret, 1);
        }
        break;
    case TOOL_KEY_DELETE:
        if (all) {
            state.mText.clear();
            state.mCaret = 0;
        } else if (state.mCaret < state.mText.size()) {
            state.mText.erase(state.mCaret, 1);
        }
        break;
    default:
        // A key that does nothing here must not lose the selection cleared above.
        state.mAllSelected = all;
        break;
    }
}

void ToolWindowView::Key(ToolKey key)
{
    if (mDone)
        return;
    const bool haveFocus = mFocus >= 0 && mFocus < static_cast<int>(mDesc.mControls.size());
    // Button is only a filler when nothing has focus; each use of the kind below is behind a
    // haveFocus check.
    const ToolControlKind kind
        = haveFocus ? mDesc.mControls[static_cast<size_t>(mFocus)].mKind : TOOL_CONTROL_BUTTON;
    switch (key) {
    case TOOL_KEY_ESCAPE: {
        const int cancel = FindButton(false);
        Command(cancel >= 0 ? mDesc.mControls[static_cast<size_t>(cancel)].mId : 0);
        return;
    }
    case TOOL_KEY_RETURN: {
        const size_t focus = static_cast<size_t>(mFocus);
        // Return means the chosen row in a list, a press on a focused button and a line break in
        // an editable multi-line field. In other fields, read-only ones included, it presses the
        // default button if there is one.
        if (haveFocus && kind == TOOL_CONTROL_LIST) {
            Command(kToolListChosen);
        } else if (haveFocus && kind == TOOL_CONTROL_BUTTON) {
            // A disabled button that has the focus swallows Return; the default button is not
            // tried instead.
            if (IsPressable(focus))
                Command(mDesc.mControls[focus].mId);
        } else if (haveFocus && IsEditable(focus) && mDesc.mControls[focus].mMultiLine) {
            Text("\r\n");
        } else {
            const int ok = FindButton(true);
            if (ok >= 0)
                Command(mDesc.mControls[static_cast<size_t>(ok)].mId);
        }
        return;
    }
    case TOOL_KEY_TAB:
        MoveFocus(1);
        return;
    case TOOL_KEY_BACKTAB:
        MoveFocus(-1);
        return;
    default:
        break;
    }
    if (!haveFocus)
        return;
    const size_t index = static_cast<size_t>(mFocus);
    const bool multiLine = kind == TOOL_CONTROL_EDIT && mDesc.mControls[index].mMultiLine;
    if (kind == TOOL_CONTROL_LIST) {
        ListKey(index, key);
    } else if (multiLine && (key == TOOL_KEY_UP || key == TOOL_KEY_DOWN)) {
        // In a multi-line field these keys move the view and not the caret, which may go out of
        // sight until the next edit or caret move.
        ScrollLines(index, key == TOOL_KEY_UP ? -1 : 1);
    } else if (multiLine && (key == TOOL_KEY_PAGE_UP || key == TOOL_KEY_PAGE_DOWN)) {
        ScrollLines(index, key == TOOL_KEY_PAGE_UP ? -VisibleRows(index) : VisibleRows(index));
    } else if (kind == TOOL_CONTROL_EDIT && key == TOOL_KEY_SPACE) {
        // Space goes the same way as typed text, so the length limit holds and a read-only field
        // ignores it.
        Text(" ");
    } else if (kind == TOOL_CONTROL_EDIT) {
        const bool readOnly = !IsEditable(index);
        // A read-only field lets the caret move but not the text change.
        if (readOnly && (key == TOOL_KEY_BACKSPACE || key == TOOL_KEY_DELETE))
            return;
        EditKey(mStates[index], key);
        if (multiLine)
            KeepCaretShown(index);
    } else if (key == TOOL_KEY_SPACE && IsPressable(index)) {
        Command(mDesc.mControls[index].mId);
    }
}

// Inserts typed or pasted bytes at the caret of the focused editable field, and does nothing
// without one. A full selection is replaced first.
void ToolWindowView::Text(const std::string& text)
{
    if (mDone || mFocus < 0 || !IsEditable(static_cast<size_t>(mFocus)))
        return;
    const size_t index = static_cast<size_t>(mFocus);
    const ToolControl& control = mDesc.mControls[index];
    State& state = mStates[index];
    if (state.mAllSelected) {
        state.mText.clear();
        state.mCaret = 0;
        state.mAllSelected = false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // A multi-line field takes a line break as CR LF, whole or not at all.
        if (control.mMultiLine && byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            if (state.mText.size() + 2 <= control.mMaxText) {
                state.mText.insert(state.mCaret, "\r\n");
                state.mCaret += 2;
            }
            // Steps over the LF whether or not the pair fitted, so half a line break is never
            // inserted.
            ++i;
            continue;
        }
        // Control bytes are dropped, which in a single-line field removes line breaks from pasted
        // text. At the limit the rest is lost: "xyz" after "abcd" with a limit of 5 gives "abcdx".
        if (byte < 0x20 || byte == 0x7F || state.mText.size() >= control.mMaxText)
            continue;
        state.mText.insert(state.mCaret++, 1, text[i]);
    }
    if (control.mMultiLine)
        KeepCaretShown(index);
}

// Where controls overlap, the first in the description wins; -1 means no control was hit.
int ToolWindowView::HitTest(int x, int y) const
{
    for (size_t i = 0; i < mRects.size(); ++i) {
        if (Inside(mRects[i], x, y))
            return static_cast<int>(i);
    }
    return -1;
}

void ToolWindowView::Click(bool down, int x, int y, bool doubleClick)
{
    if (mDone)
        return;
    const int hit = HitTest(x, y);
    if (!down) {
        const int pressed = mPressed;
        // A button acts on release, and only when the release is over the button that was pressed.
        // The press is cleared before Command runs, so letting go elsewhere cancels it.
        mPressed = -1;
        if (hit >= 0 && hit == pressed)
            Command(mDesc.mControls[static_cast<size_t>(hit)].mId);
        return;
    }
    // A press on empty window or on a disabled button leaves the focus where it was.
    if (hit < 0
        || (mDesc.mControls[static_cast<size_t>(hit)].mKind == TOOL_CONTROL_BUTTON
            && mDesc.mControls[static_cast<size_t>(hit)].mDisabled))
        return;
    mFocus = hit;
    const size_t index = static_cast<size_t>(hit);
    const TextClip& r = mRects[index];
    switch (mDesc.mControls[index].mKind) {
    case TOOL_CONTROL_BUTTON:
        if (IsPressable(index))
            mPressed = hit;
        break;
    case TOOL_CONTROL_LIST: {
        // A click 40 pixels down with rows of 18 hits (40 - 2) / 18 = 2 rows below the top one
        // shown.
        const int row = mStates[index].mTop + (y - r.mY - kFieldInset) / mRowHeight;
        // The inset is tested by itself because integer division would turn the small negative
        // offset into row 0. The space below the last item selects nothing.
        if (y - r.mY < kFieldInset || row >= static_cast<int>(mDesc.mControls[index].mItems.size()))
            break;
        // Selecting comes before the command, so a double click reports with the clicked row
        // already selected.
        Select(index, row);
        if (doubleClick)
            Command(kToolListChosen);
        break;
    }
    case TOOL_CONTROL_EDIT: {
        // A click in a multi-line field only gives it the focus; its caret stays.
        if (mDesc.mControls[index].mMultiLine)
            break;
        // The caret goes to the character boundary nearest the click.
        const TextFont& font = FontOf(index);
        State& state = mStates[index];
        state.mAllSelected = false;
        const int at = x - (r.mX + kFieldInset + 1);
        size_t caret = 0;
        while (caret < state.mText.size()) {
            const int left = font.MeasureString(state.mText.substr(0, caret));
            const int right = left + font.GetAdvance(static_cast<uint8_t>(state.mText[caret]));
            // The boundary is the middle of the character: one from 14 to 21 has it at 18, so 17
            // puts the caret before it and 18 after it.
            if (at < (left + right + 1) / 2)
                break;
            ++caret;
        }
        state.mCaret = caret;
        break;
    }
    }
}

// Positive rows scroll up. It moves the focused control, not the one under the pointer, and leaves
// a list's selection alone, even out of view.
void ToolWindowView::Wheel(int rows)
{
    if (mDone || mFocus < 0)
        return;
    const size_t index = static_cast<size_t>(mFocus);
    if (mDesc.mControls[index].mKind == TOOL_CONTROL_EDIT && mDesc.mControls[index].mMultiLine) {
        ScrollLines(index, -rows);
        return;
    }
    if (mDesc.mControls[index].mKind != TOOL_CONTROL_LIST)
        return;
    const int count = static_cast<int>(mDesc.mControls[index].mItems.size());
    const int top = std::max(0, count - VisibleRows(index));
    mStates[index].mTop = std::clamp(mStates[index].mTop - rows, 0, top);
}

void ToolWindowView::DrawList(std::vector<uint32_t>& pixels, size_t index) const
{
    const TextClip& r = mRects[index];
    const State& state = mStates[index];
    const std::vector<std::string>& items = mDesc.mControls[index].mItems;
    const bool focused = static_cast<int>(index) == mFocus;
    FillPlainRect(pixels, mWidth, r, kPlainField);
    FramePlainRect(pixels, mWidth, r, focused ? kPlainFocus : kPlainBorder, 1);
    const TextClip inside = Shrink(r, kFieldInset);
    const TextPixels target = PlainTarget(pixels, mWidth);
    const int rows = VisibleRows(index);
    for (int row = 0; row < rows && state.mTop + row < static_cast<int>(items.size()); ++row) {
        const int item = state.mTop + row;
        const int y = inside.mY + row * mRowHeight;
        const bool selected = item == state.mSelected;
        if (selected)
            FillPlainRect(pixels, mWidth, { inside.mX, y, inside.mWidth, mRowHeight }, kPlainHighlight);
        const int shade = selected ? 255 : 0;
        // Text starts 1 pixel down, which splits the row's 2 spare pixels above and below.
        mFont.DrawString(
            target, inside, inside.mX + 2, y + 1, items[static_cast<size_t>(item)], shade, shade, shade);
    }
    // A thumb on the right edge when there are more rows than fit.
    const int count = static_cast<int>(items.size());
    if (count > rows && inside.mHeight > 0) {
        // The thumb's length is the visible share, at least 8 pixels: 5 of 20 rows in 80 pixels
        // give 20. Its top then moves over the other 60 and reaches the bottom at the last page,
        // top row 15.
        const int length = std::max(8, inside.mHeight * rows / count);
        const int top = inside.mY + (inside.mHeight - length) * state.mTop / std::max(1, count - rows);
        FillPlainRect(pixels, mWidth,
            { inside.mX + inside.mWidth - kScrollBarWidth, top, kScrollBarWidth, length }, kPlainBorder);
    }
}

void ToolWindowView::DrawEdit(std::vector<uint32_t>& pixels, size_t index) const
{
    const TextClip& r = mRects[index];
    const State& state = mStates[index];
    const TextFont& font = FontOf(index);
    const bool editable = IsEditable(index);
    // A read-only field can have the focus but shows no sign of it: no blue frame, highlight or
    // caret.
    const bool focused = static_cast<int>(index) == mFocus && editable;
    // A read-only line is plain text on the window.
    FillPlainRect(pixels, mWidth, r, editable ? kPlainField : kPlainBackground);
    if (editable)
        FramePlainRect(pixels, mWidth, r, focused ? kPlainFocus : kPlainBorder, 1);
    const TextClip inside = Shrink(r, kFieldInset);
    // The text slides left so the caret stays in view.
    const int caretX = font.MeasureString(state.mText.substr(0, state.mCaret));
    // In a field 100 wide inside, a caret at 130 gives a shift of 33 and is drawn at column 98,
    // just within the edge.
    const int shift = std::max(0, caretX - (inside.mWidth - 3));
    const int x = inside.mX + 1 - shift;
    const int y = r.mY + (r.mHeight - font.GetHeight()) / 2;
    const bool highlighted = focused && state.mAllSelected;
    if (highlighted) {
        FillPlainRect(pixels, mWidth,
            { x, y, std::min(font.MeasureString(state.mText), inside.mWidth), font.GetHeight() },
            kPlainHighlight);
    }
    const int shade = highlighted ? 255 : 0;
    font.DrawString(PlainTarget(pixels, mWidth), inside, x, y, state.mText, shade, shade, shade);
    if (focused && !state.mAllSelected) {
        const TextClip caret { x + caretX, y, 1, font.GetHeight() };
        // FillPlainRect clips to the window's pixels only, so the caret is checked against the
        // field here.
        if (caret.mX >= inside.mX && caret.mX < inside.mX + inside.mWidth)
            FillPlainRect(pixels, mWidth, caret, 0xFF000000);
    }
}

void ToolWindowView::DrawMultiLine(std::vector<uint32_t>& pixels, size_t index) const
{
    const TextClip& r = mRects[index];
    const State& state = mStates[index];
    const ToolControl& control = mDesc.mControls[index];
    const TextFont& font = FontOf(index);
    const bool focused = static_cast<int>(index) == mFocus;
    FillPlainRect(pixels, mWidth, r, IsEditable(index) ? kPlainField : kPlainBackground);
    // A read-only field without a scroll bar gets no frame and looks like text on the window.
    if (control.mScrollBar || IsEditable(index))
        FramePlainRect(pixels, mWidth, r, focused && IsEditable(index) ? kPlainFocus : kPlainBorder, 1);
    const TextClip inside = TextArea(index);
    const TextPixels target = PlainTarget(pixels, mWidth);
    const std::vector<Line> lines = WrapLines(index);
    const int rows = VisibleRows(index);
    const int rowHeight = RowHeightOf(index);
    for (int row = 0; row < rows && state.mTop + row < static_cast<int>(lines.size()); ++row) {
        const Line& line = lines[static_cast<size_t>(state.mTop + row)];
        const int y = inside.mY + row * rowHeight;
        font.DrawString(
            target, inside, inside.mX + 1, y, state.mText.substr(line.mStart, line.mLength), 0, 0, 0);
        // The caret belongs to the line that holds it, to the last line at the end of the text, or
        // to the line before a break it stands inside. In "ab\r\ncd" offset 3 lies between the
        // lines' text and shows after "ab", while 4 shows before "cd".
        const bool caretHere = state.mCaret >= line.mStart
            && (state.mCaret < line.mStart + line.mLength
                || static_cast<size_t>(state.mTop + row) + 1 == lines.size()
                || lines[static_cast<size_t>(state.mTop + row) + 1].mStart > state.mCaret);
        if (focused && IsEditable(index) && caretHere) {
            // A caret inside the line break lies past the shown text and is drawn at its end.
            const size_t into = std::min(state.mCaret - line.mStart, line.mLength);
            const int x = inside.mX + 1 + font.MeasureString(state.mText.substr(line.mStart, into));
            if (x < inside.mX + inside.mWidth)
                FillPlainRect(pixels, mWidth, { x, y, 1, font.GetHeight() }, 0xFF000000);
        }
    }
    // The scroll bar: its track, and a thumb when there are more lines than fit.
    const int count = static_cast<int>(lines.size());
    if (control.mScrollBar) {
        // The track fills the strip that TextArea kept free, after its gap of 1 pixel.
        const TextClip track { inside.mX + inside.mWidth + 1, inside.mY, kScrollBarWidth, inside.mHeight };
        FillPlainRect(pixels, mWidth, track, kPlainButtonFace);
        if (count > rows && track.mHeight > 0) {
            const int length = std::max(8, track.mHeight * rows / count);
            const int top = track.mY + (track.mHeight - length) * state.mTop / std::max(1, count - rows);
            FillPlainRect(pixels, mWidth, { track.mX, top, track.mWidth, length }, kPlainBorder);
        }
    }
}

// The pressed look lasts from the press until the button is released, even while the pointer is
// elsewhere.
void ToolWindowView::DrawButton(std::vector<uint32_t>& pixels, size_t index) const
{
    const int at = static_cast<int>(index);
    DrawPlainButton(pixels, mWidth, FontOf(index), mRects[index], mDesc.mControls[index].mText, at == mFocus,
        at == mPressed, mDesc.mControls[index].mDisabled);
}

void ToolWindowView::Draw(std::vector<uint32_t>& pixels) const
{
    // The vector is resized to the window and cleared on every call, so the caller may pass it in
    // any size and nothing of the last picture remains.
    pixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), kPlainBackground);
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        switch (mDesc.mControls[i].mKind) {
        case TOOL_CONTROL_LIST:
            DrawList(pixels, i);
            break;
        case TOOL_CONTROL_EDIT:
            if (mDesc.mControls[i].mMultiLine)
                DrawMultiLine(pixels, i);
            else
                DrawEdit(pixels, i);
            break;
        case TOOL_CONTROL_BUTTON:
            DrawButton(pixels, i);
            break;
        }
    }
}

} // namespace Kolvi
