#pragma once

#include "framework/geometry/Color.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

#include <string>
#include <vector>

namespace Kolvi {

class Font;
class Graphics;
class Image;
class ListListener;
class ScrollbarWidget;

// Lines of text, one per row, with a hover image and a selection image drawn
// under their rows, an optional scroll bar it listens to, and optional chains
// of lists that act as the columns of one table: every line operation on one
// list of a chain is applied to all of them at the same index.
class ListWidget : public Widget, public ScrollListener {
public:
    int mId;
    Font* mFont; // not owned, never null
    ScrollbarWidget* mScrollBar = nullptr; // not owned
    int mJustify = 0; // 0 left, 1 centred, anything else right
    std::vector<std::string> mLines;
    std::vector<Color> mLineColors; // in step with mLines; not drawn
    double mPosition = 0; // first visible line
    double mPageSize = 0; // visible lines
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListListener; // not owned; may be null
    ListWidget* mPrevList = nullptr;
    ListWidget* mNextList = nullptr;
    bool mSortFromChild = false;
    bool mDrawOutline = true;
    int mSortKeyWidth = 0;
    int mItemHeight; // -1: the font's height
    bool mDrawSelectWhenHilited = false;
    bool mDoFingerWhenHilited = true;
    Image* mHiliteImage; // not owned
    Image* mSelectImage; // not owned
    Color mColor { 255, 255, 255, 255 };
    bool mColorize = false;

    ListWidget(int id, Font* font, Image* hiliteImage, Image* selectImage, ListListener* listener);

    virtual std::string SortKeyOf(int line);
    virtual void Sort(bool ascending);
    // "" for a line that does not exist.
    virtual std::string GetStringAt(int line);
    virtual int AddLine(const std::string& text, bool sorted);
    virtual void SetLine(int line, const std::string& text);
    virtual int GetLineCount();
    virtual int FindLine(const std::string& text);
    virtual void SetLineColor(const std::string& text, const Color& color);
    virtual void RemoveLine(int line);
    virtual void RemoveAll();
    virtual int PreferredWidth();
    virtual int PreferredHeight();
    virtual void SetSelect(int line);

    void SetHilite(int line, bool notify);

    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseWheel(int delta) override;
    void OrderChanged() override;
    void DetachedFromManager(WidgetManager* manager) override;
    void ScrollMoved(int id, double value) override;

    // The row height in force.
    int RowHeight();
    // The first list of this one's chain.
    ListWidget* ChainHead();
};

} // namespace Kolvi
