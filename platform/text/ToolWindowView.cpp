#include "platform/text/ToolWindowView.h"

#include "platform/text/PlainPaint.h"

#include <algorithm>

namespace Kolvi {

namespace {

constexpr size_t kMaxEditText = 255;
constexpr int kFieldInset = 2;
constexpr int kScrollBarWidth = 4;

bool Inside(const TextClip& r, int x, int y)
{
    return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
}

TextClip Shrink(const TextClip& r, int by)
{
    return { r.mX + by, r.mY + by, std::max(0, r.mWidth - 2 * by), std::max(0, r.mHeight - 2 * by) };
}

} // namespace

ToolWindowView::ToolWindowView(const TextFont& font, const ToolWindowDesc& desc)
    : mFont(font)
    , mDesc(desc)
{
    // Dialog units: x counts quarters of the average character width, y
    // eighths of the character height.
    const int alphabet = font.MeasureString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int charWidth = std::max(1, (alphabet / 26 + 1) / 2);
    const int charHeight = std::max(1, font.GetHeight());
    const auto toX = [&](int units) { return units * charWidth / 4; };
    const auto toY = [&](int units) { return units * charHeight / 8; };
    mWidth = std::max(1, toX(desc.mWidth));
    mHeight = std::max(1, toY(desc.mHeight));
    mRowHeight = charHeight + 2;
    for (const ToolControl& control : desc.mControls) {
        mRects.push_back({ toX(control.mX), toY(control.mY), toX(control.mWidth), toY(control.mHeight) });
        State state;
        if (control.mKind == TOOL_CONTROL_EDIT) {
            state.mText = control.mText.substr(0, kMaxEditText);
            state.mCaret = state.mText.size();
            state.mAllSelected = !state.mText.empty();
        }
        mStates.push_back(state);
    }
    // The first list or field has the keys, else the default button.
    for (size_t i = 0; i < desc.mControls.size() && mFocus < 0; ++i) {
        if (desc.mControls[i].mKind != TOOL_CONTROL_BUTTON)
            mFocus = static_cast<int>(i);
    }
    if (mFocus < 0)
        mFocus = FindButton(true);
    if (mFocus < 0 && !desc.mControls.empty())
        mFocus = 0;
}

int ToolWindowView::VisibleRows(size_t index) const
{
    return std::max(1, (mRects[index].mHeight - 2 * kFieldInset) / mRowHeight);
}

int ToolWindowView::FindButton(bool wantDefault) const
{
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        const ToolControl& control = mDesc.mControls[i];
        if (control.mKind == TOOL_CONTROL_BUTTON && (wantDefault ? control.mDefault : control.mCancel))
            return static_cast<int>(i);
    }
    return -1;
}

void ToolWindowView::Finish(int command)
{
    if (mDone)
        return;
    mAnswer = ToolWindowAnswer();
    mAnswer.mCommand = command;
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        if (mDesc.mControls[i].mKind == TOOL_CONTROL_LIST && mAnswer.mSelected < 0)
            mAnswer.mSelected = mStates[i].mSelected;
        if (mDesc.mControls[i].mKind == TOOL_CONTROL_EDIT && mAnswer.mText.empty())
            mAnswer.mText = mStates[i].mText;
    }
    mDone = true;
}

void ToolWindowView::Close()
{
    Finish(0);
}

void ToolWindowView::MoveFocus(int step)
{
    const int count = static_cast<int>(mDesc.mControls.size());
    if (count == 0)
        return;
    mFocus = ((mFocus < 0 ? 0 : mFocus) + step + count) % count;
}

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
        Select(index, selected < 0 ? 0 : selected - 1);
        break;
    case TOOL_KEY_DOWN:
        Select(index, selected + 1);
        break;
    case TOOL_KEY_PAGE_UP:
        Select(index, selected - rows);
        break;
    case TOOL_KEY_PAGE_DOWN:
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
        state.mAllSelected = all;
        break;
    }
}

void ToolWindowView::Key(ToolKey key)
{
    if (mDone)
        return;
    const bool haveFocus = mFocus >= 0 && mFocus < static_cast<int>(mDesc.mControls.size());
    const ToolControlKind kind = haveFocus ? mDesc.mControls[static_cast<size_t>(mFocus)].mKind : TOOL_CONTROL_BUTTON;
    switch (key) {
    case TOOL_KEY_ESCAPE: {
        const int cancel = FindButton(false);
        Finish(cancel >= 0 ? mDesc.mControls[static_cast<size_t>(cancel)].mId : 0);
        return;
    }
    case TOOL_KEY_RETURN: {
        if (haveFocus && kind == TOOL_CONTROL_LIST) {
            Finish(kToolListChosen);
        } else if (haveFocus && kind == TOOL_CONTROL_BUTTON) {
            Finish(mDesc.mControls[static_cast<size_t>(mFocus)].mId);
        } else {
            const int ok = FindButton(true);
            if (ok >= 0)
                Finish(mDesc.mControls[static_cast<size_t>(ok)].mId);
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
    if (kind == TOOL_CONTROL_LIST)
        ListKey(index, key);
    else if (kind == TOOL_CONTROL_EDIT && key == TOOL_KEY_SPACE)
        Text(" ");
    else if (kind == TOOL_CONTROL_EDIT)
        EditKey(mStates[index], key);
    else if (key == TOOL_KEY_SPACE)
        Finish(mDesc.mControls[index].mId);
}

void ToolWindowView::Text(const std::string& text)
{
    if (mDone || mFocus < 0 || mDesc.mControls[static_cast<size_t>(mFocus)].mKind != TOOL_CONTROL_EDIT)
        return;
    State& state = mStates[static_cast<size_t>(mFocus)];
    if (state.mAllSelected) {
        state.mText.clear();
        state.mCaret = 0;
        state.mAllSelected = false;
    }
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || state.mText.size() >= kMaxEditText)
            continue;
        state.mText.insert(state.mCaret++, 1, c);
    }
}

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
        if (hit >= 0 && hit == mPressed)
            Finish(mDesc.mControls[static_cast<size_t>(hit)].mId);
        mPressed = -1;
        return;
    }
    if (hit < 0)
        return;
    mFocus = hit;
    const size_t index = static_cast<size_t>(hit);
    const TextClip& r = mRects[index];
    switch (mDesc.mControls[index].mKind) {
    case TOOL_CONTROL_BUTTON:
        mPressed = hit;
        break;
    case TOOL_CONTROL_LIST: {
        const int row = mStates[index].mTop + (y - r.mY - kFieldInset) / mRowHeight;
        if (y - r.mY < kFieldInset || row >= static_cast<int>(mDesc.mControls[index].mItems.size()))
            break;
        Select(index, row);
        if (doubleClick)
            Finish(kToolListChosen);
        break;
    }
    case TOOL_CONTROL_EDIT: {
        // The caret goes to the character boundary nearest the click.
        State& state = mStates[index];
        state.mAllSelected = false;
        const int at = x - (r.mX + kFieldInset + 1);
        size_t caret = 0;
        while (caret < state.mText.size()) {
            const int left = mFont.MeasureString(state.mText.substr(0, caret));
            const int right = left + mFont.GetAdvance(static_cast<uint8_t>(state.mText[caret]));
            if (at < (left + right + 1) / 2)
                break;
            ++caret;
        }
        state.mCaret = caret;
        break;
    }
    }
}

void ToolWindowView::Wheel(int rows)
{
    if (mDone || mFocus < 0)
        return;
    const size_t index = static_cast<size_t>(mFocus);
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
        mFont.DrawString(target, inside, inside.mX + 2, y + 1, items[static_cast<size_t>(item)], shade, shade, shade);
    }
    // A thumb on the right edge when there are more rows than fit.
    const int count = static_cast<int>(items.size());
    if (count > rows && inside.mHeight > 0) {
        const int length = std::max(8, inside.mHeight * rows / count);
        const int top = inside.mY + (inside.mHeight - length) * state.mTop / std::max(1, count - rows);
        FillPlainRect(pixels, mWidth, { inside.mX + inside.mWidth - kScrollBarWidth, top, kScrollBarWidth, length },
            kPlainBorder);
    }
}

void ToolWindowView::DrawEdit(std::vector<uint32_t>& pixels, size_t index) const
{
    const TextClip& r = mRects[index];
    const State& state = mStates[index];
    const bool focused = static_cast<int>(index) == mFocus;
    FillPlainRect(pixels, mWidth, r, kPlainField);
    FramePlainRect(pixels, mWidth, r, focused ? kPlainFocus : kPlainBorder, 1);
    const TextClip inside = Shrink(r, kFieldInset);
    // The text slides left so the caret stays in view.
    const int caretX = mFont.MeasureString(state.mText.substr(0, state.mCaret));
    const int shift = std::max(0, caretX - (inside.mWidth - 3));
    const int x = inside.mX + 1 - shift;
    const int y = r.mY + (r.mHeight - mFont.GetHeight()) / 2;
    const bool highlighted = focused && state.mAllSelected;
    if (highlighted) {
        FillPlainRect(pixels, mWidth,
            { x, y, std::min(mFont.MeasureString(state.mText), inside.mWidth), mFont.GetHeight() }, kPlainHighlight);
    }
    const int shade = highlighted ? 255 : 0;
    mFont.DrawString(PlainTarget(pixels, mWidth), inside, x, y, state.mText, shade, shade, shade);
    if (focused && !state.mAllSelected) {
        const TextClip caret { x + caretX, y, 1, mFont.GetHeight() };
        if (caret.mX >= inside.mX && caret.mX < inside.mX + inside.mWidth)
            FillPlainRect(pixels, mWidth, caret, 0xFF000000);
    }
}

void ToolWindowView::DrawButton(std::vector<uint32_t>& pixels, size_t index) const
{
    const int at = static_cast<int>(index);
    DrawPlainButton(pixels, mWidth, mFont, mRects[index], mDesc.mControls[index].mText, at == mFocus, at == mPressed);
}

void ToolWindowView::Draw(std::vector<uint32_t>& pixels) const
{
    pixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), kPlainBackground);
    for (size_t i = 0; i < mDesc.mControls.size(); ++i) {
        switch (mDesc.mControls[i].mKind) {
        case TOOL_CONTROL_LIST:
            DrawList(pixels, i);
            break;
        case TOOL_CONTROL_EDIT:
            DrawEdit(pixels, i);
            break;
        case TOOL_CONTROL_BUTTON:
            DrawButton(pixels, i);
            break;
        }
    }
}

} // namespace Kolvi
