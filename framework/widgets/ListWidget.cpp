/*
 * Keeps and draws a scrolling list of text rows, and lets lists linked through mPrevList and
 * mNextList act as columns of one table. Adding, removing and sorting rows starts at ChainHead and
 * visits every linked list, so an index names the same row in each column. MouseMove sets
 * mHiliteIdx, and MouseDown reports that row. The scroll bar clamps a value and hands it to
 * ScrollMoved, which stores the position that Draw and MouseMove use to convert between rows and
 * pixels. Rows change before the bar gets its new maximum, because that call can lead straight
 * back into ScrollMoved.
 */
#include "framework/widgets/ListWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <cctype>
#include <memory>

namespace Kolvi {

namespace {

// Byte-wise, ignoring case: below zero when a sorts before b.
int CompareIgnoreCase(const std::string& a, const std::string& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The cast matters: tolower is undefined for a negative char other than EOF, which bytes
        // above 127 can be.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // All shared bytes match, so the shorter text sorts first: "Ab" comes before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

template <typename Item> void InsertAt(std::vector<Item>& items, int index, const Item& item)
{
    // An index past the end appends instead, which covers a chained list that holds fewer rows
    // than the one being changed.
    const size_t at = static_cast<size_t>(index) < items.size() ? static_cast<size_t>(index) : items.size();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
}

} // namespace

// The row height is taken from the font once, here. Changing mFont later leaves it as it was
// unless mItemHeight is set to -1.
ListWidget::ListWidget(int id, Font* font, Image* hiliteImage, Image* selectImage, ListListener* listener)
    : mId(id)
    , mFont(font)
    , mListListener(listener)
    , mItemHeight(font != nullptr ? font->GetHeight() : -1)
    , mHiliteImage(hiliteImage)
    , mSelectImage(selectImage)
{
    // Draw takes the outline from entry 1, and AddLine records entry 2 as the colour of a new
    // line.
    static const int kColors[][3] = {
        { 255, 255, 255 },
        { 255, 255, 255 },
        { 0, 0, 0 },
        { 0, 192, 0 },
        { 0, 0, 128 },
        { 255, 255, 255 },
    };
    SetColors(kColors, 6);
}

ListWidget* ListWidget::ChainHead()
{
    ListWidget* head = this;
    while (head->mPrevList != nullptr)
        head = head->mPrevList;
    return head;
}

int ListWidget::RowHeight()
{
    if (mItemHeight != -1)
        return mItemHeight;
    return mFont != nullptr ? mFont->GetHeight() : 0;
}

// Builds the text a row is sorted by, from this column and the ones after it; columns before it
// have no say. Sort therefore gives a different order depending on which list of the chain it is
// called on.
std::string ListWidget::SortKeyOf(int line)
{
    std::string key = GetStringAt(line);
    // Zeros in front make numbers compare correctly as text: with a width of 5, "42" becomes
    // "00042" and sorts before "00107". Longer text is left uncut.
    if (static_cast<int>(key.size()) < mSortKeyWidth)
        key.insert(0, static_cast<size_t>(mSortKeyWidth) - key.size(), '0');
    if (mNextList == nullptr)
        return key;
    // The next column's key goes first here, so it decides the order and this column only breaks
    // ties.
    if (mSortFromChild)
        return mNextList->SortKeyOf(line) + key;
    return key + mNextList->SortKeyOf(line);
}

// Sorts the keys together with a list of the original row numbers, then rebuilds every column from
// those numbers. Keys are computed once, before any row moves, and compared with regard to case,
// unlike the sorted insertion in AddLine.
void ListWidget::Sort(bool ascending)
{
    const int count = GetLineCount();
    std::vector<std::string> keys;
    std::vector<int> order;
    for (int i = 0; i < count; ++i) {
        keys.push_back(SortKeyOf(i));
        order.push_back(i);
    }
    for (int pass = count - 1; pass >= 1; --pass) {
        for (int i = 0; i < pass; ++i) {
            const int cmp = keys[static_cast<size_t>(i)].compare(keys[static_cast<size_t>(i) + 1]);
            // Equal keys are not swapped, so rows that tie keep their earlier order in both
            // directions.
            if ((ascending && cmp > 0) || (!ascending && cmp < 0)) {
                std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(i) + 1]);
                std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(i) + 1]);
            }
        }
    }
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        std::vector<std::string> lines;
        std::vector<Color> colors;
        for (int from : order) {
            // Row numbers come from this list, so each column is checked against its own length
            // before it is read.
            const size_t index = static_cast<size_t>(from);
            if (index < list->mLines.size())
                lines.push_back(list->mLines[index]);
            if (index < list->mLineColors.size())
                colors.push_back(list->mLineColors[index]);
        }
        list->mLines = std::move(lines);
        list->mLineColors = std::move(colors);
        list->MarkDirty();
    }
}

std::string ListWidget::GetStringAt(int line)
{
    if (line < 0 || line >= GetLineCount())
        return std::string();
    return mLines[static_cast<size_t>(line)];
}

// Inserts a row into every column and returns its index. Sorted insertion expects the rows to be
// in ascending order already, since it stops at the first line that is greater; a text equal to
// existing ones lands after them.
int ListWidget::AddLine(const std::string& text, bool sorted)
{
    int at = GetLineCount();
    if (sorted) {
        for (int i = 0; i < GetLineCount(); ++i) {
            if (CompareIgnoreCase(text, mLines[static_cast<size_t>(i)]) < 0) {
                at = i;
                break;
            }
        }
    }
    const Color color = GetColor(2);
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        // The other columns get a "-" placeholder to stay in step; SetLine on each of them fills
        // in the real text.
        InsertAt(list->mLines, at, list == this ? text : std::string("-"));
        InsertAt(list->mLineColors, at, color);
        list->MarkDirty();
    }
    if (mScrollBar != nullptr)
        mScrollBar->SetMaxValue(GetLineCount());
    return at;
}

void ListWidget::SetLine(int line, const std::string& text)
{
    if (line < 0 || line >= GetLineCount())
        return;
    mLines[static_cast<size_t>(line)] = text;
    MarkDirty();
}

int ListWidget::GetLineCount()
{
    return static_cast<int>(mLines.size());
}

// Returns the first exact match, case included, or -1.
int ListWidget::FindLine(const std::string& text)
{
    for (int i = 0; i < GetLineCount(); ++i) {
        if (mLines[static_cast<size_t>(i)] == text)
            return i;
    }
    return -1;
}

// The text is looked up in this list only, then the colour is set at that index in every column.
// With duplicate texts only the first row changes.
void ListWidget::SetLineColor(const std::string& text, const Color& color)
{
    const int line = FindLine(text);
    if (line == -1)
        return;
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        if (static_cast<size_t>(line) < list->mLineColors.size())
            list->mLineColors[static_cast<size_t>(line)] = color;
        list->MarkDirty();
    }
}

void ListWidget::RemoveLine(int line)
{
    if (line < 0)
        return;
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        const size_t index = static_cast<size_t>(line);
        if (index < list->mLines.size())
            list->mLines.erase(list->mLines.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < list->mLineColors.size())
            list->mLineColors.erase(list->mLineColors.begin() + static_cast<std::ptrdiff_t>(index));
        // The indices keep their number, so they name the line that moved
        // into place; past the end they name nothing.
        if (list->mHiliteIdx >= list->GetLineCount())
            list->mHiliteIdx = -1;
        if (list->mSelectIdx >= list->GetLineCount())
            list->mSelectIdx = -1;
        list->MarkDirty();
    }
    // Comes after the erasing: if the view now lies past the end, the bar clamps its value and
    // reports the new position to its listener.
    if (mScrollBar != nullptr)
        mScrollBar->SetMaxValue(GetLineCount());
}

void ListWidget::RemoveAll()
{
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        list->mLines.clear();
        list->mLineColors.clear();
        // The indices are cleared directly, so no highlight change is reported.
        list->mHiliteIdx = -1;
        list->mSelectIdx = -1;
        list->MarkDirty();
    }
    if (mScrollBar != nullptr)
        mScrollBar->SetMaxValue(0);
}

int ListWidget::PreferredWidth()
{
    int widest = 0;
    if (mFont != nullptr) {
        for (const std::string& line : mLines) {
            const int width = mFont->StringWidth(line);
            if (width > widest)
                widest = width;
        }
    }
    return widest + 16;
}

int ListWidget::PreferredHeight()
{
    // The 8 pixels are the 4 that Draw leaves free above and below the rows.
    return RowHeight() * GetLineCount() + 8;
}

void ListWidget::SetSelect(int line)
{
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        list->mSelectIdx = line;
        list->MarkDirty();
    }
}

void ListWidget::SetHilite(int line, bool notify)
{
    const int old = mHiliteIdx;
    // Stored before the listener is called, so a listener that reads the list sees the new row. An
    // unchanged row is not reported.
    mHiliteIdx = line;
    if (old != line && notify && mListListener != nullptr)
        mListListener->ListHighlightMoved(mId, old, line);
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const int rowHeight = RowHeight();
    // Rows without height fit no count: one visible line.
    if (rowHeight > 0 && rowHeight + 8 < height)
        mPageSize = (height - 8) / rowHeight;
    else
        mPageSize = 1;
    if (mScrollBar != nullptr)
        mScrollBar->SetPageSize(mPageSize);
}

void ListWidget::Draw(Graphics* g)
{
    // Text goes through a separate Graphics with a 4 pixel inset clip, while the row images and
    // the outline are drawn through g without that clip.
    std::unique_ptr<Graphics> text(g->Create());
    text->ClipRect(4, 4, mWidth - 8, mHeight - 8);
    text->SetFont(mFont);

    const int rowHeight = RowHeight();
    const int count = GetLineCount();
    const int first = static_cast<int>(mPosition);
    // One row more than the page is drawn because a fractional position leaves part of a row at
    // each end. At position 2.5 with 5 rows per page, rows 2 to 8 are covered.
    int last = static_cast<int>(mPageSize) + first + 1;
    if (last > count - 1)
        last = count - 1;
    const int fontHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    // Centres the font in a taller row: a row of 30 and a font of 20 give an offset of 5.
    const int textOffset = mItemHeight != -1 ? (mItemHeight - fontHeight) / 2 : 0;

    if (mColorize)
        g->SetColorizeImages(true);
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        // The fraction of mPosition shifts the rows upward: at 2.5 with rows of 20, row 2 starts
        // at -10 + 4 = -6. MouseMove reverses this formula, so the two must change together.
        const int y = static_cast<int>((i - mPosition) * rowHeight) + 4;
        if (mColorize)
            g->SetColor(mColor);
        if (i == mSelectIdx || (i == mHiliteIdx && mDrawSelectWhenHilited)) {
            if (mSelectImage != nullptr)
                g->DrawImage(mSelectImage, 0, y);
        }
        if (i == mHiliteIdx && mHiliteImage != nullptr)
            g->DrawImage(mHiliteImage, 0, y);

        if (mFont == nullptr)
            continue;
        const std::string& line = mLines[static_cast<size_t>(i)];
        int x = 4;
        if (mJustify == 1)
            x = (mWidth - mFont->StringWidth(line)) / 2;
        else if (mJustify != 0)
            x = mWidth - mFont->StringWidth(line) - 4;
        text->SetColor(mColorize ? mColor : Color(255, 255, 255, 255));
        text->DrawString(line, x, y + mFont->GetAscent() + textOffset);
    }
    if (mColorize)
        g->SetColorizeImages(false);
    if (mDrawOutline) {
        g->SetColor(GetColor(1));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

// Finds the row under the pointer and highlights it in all columns. With rows of 20 and position
// 2.5, y = 50 gives 46 / 20 + 2.5 = 4.8, so row 4.
void ListWidget::MouseMove(int, int y)
{
    const int rowHeight = RowHeight();
    int line = -1;
    if (rowHeight > 0) {
        // Truncated toward zero: a little above the first row still counts
        // as the first row.
        line = static_cast<int>(static_cast<double>(y - 4) / rowHeight + mPosition);
        if (line < 0 || line >= GetLineCount())
            line = -1;
    }
    // Without this, every small movement inside one row would repaint the whole chain and request
    // the cursor again.
    if (line == mHiliteIdx)
        return;
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        // Each column reports through its own listener and id, so one move can produce several
        // reports.
        list->SetHilite(line, true);
        list->MarkDirty();
    }
    RequestCursorNumber(this, line != -1 && mDoFingerWhenHilited ? 1 : 0);
}

void ListWidget::MouseLeave()
{
    for (ListWidget* list = ChainHead(); list != nullptr; list = list->mNextList) {
        list->SetHilite(-1, true);
        list->MarkDirty();
    }
    RequestCursorNumber(this, 0);
}

void ListWidget::MouseDown(int, int, int clickCount)
{
    // The row comes from the highlight, not from the click coordinates, so it depends on an
    // earlier MouseMove.
    if (mHiliteIdx != -1 && mListListener != nullptr)
        mListListener->ListLineClicked(mId, mHiliteIdx, clickCount);
}

void ListWidget::MouseWheel(int delta)
{
    if (mScrollBar == nullptr)
        return;
    // Five lines per event whatever the size of delta. SetValue clamps the result and reports it
    // to the bar's listener.
    if (delta > 0)
        mScrollBar->SetValue(mScrollBar->mValue - 5);
    else if (delta < 0)
        mScrollBar->SetValue(mScrollBar->mValue + 5);
}

// Passes the position on to the following columns first, so they scroll with this one. Columns
// before it are not reached, which means the bar should report to the head of the chain.
void ListWidget::ScrollMoved(int id, double value)
{
    if (mNextList != nullptr)
        mNextList->ScrollMoved(id, value);
    mPosition = value;
    MarkDirty();
}

// Puts the next column and the scroll bar back in front of this list after its place in the order
// has changed. Without a manager there is no order to keep.
void ListWidget::OrderChanged()
{
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr)
        return;
    if (mNextList != nullptr)
        manager->PlaceInFrontOf(mNextList, this);
    if (mScrollBar != nullptr)
        manager->PlaceInFrontOf(mScrollBar, this);
}

void ListWidget::DetachedFromManager(WidgetManager* manager)
{
    // The base class finishes detaching before the listener hears that the list has closed.
    Widget::DetachedFromManager(manager);
    if (mListListener != nullptr)
        mListListener->ListClosed(mId);
}

} // namespace Kolvi
