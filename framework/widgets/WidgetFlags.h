#pragma once

namespace Kolvi {

// What a widget takes part in. The manager's own set starts at 61: everything
// but the mark-dirty bit.
enum WidgetFlags {
    WIDGETFLAGS_UPDATE = 1,
    WIDGETFLAGS_MARK_DIRTY = 2,
    WIDGETFLAGS_DRAW = 4,
    WIDGETFLAGS_CLIP = 8,
    WIDGETFLAGS_ALLOW_MOUSE = 16,
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

// Bits to add and bits to remove; removal wins.
struct FlagsMod {
    int mAddFlags = 0;
    int mRemoveFlags = 0;

    FlagsMod() = default;
    FlagsMod(int addFlags, int removeFlags)
        : mAddFlags(addFlags)
        , mRemoveFlags(removeFlags)
    {
    }

    int Apply(int flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

inline int GetModFlags(int flags, const FlagsMod& mod)
{
    return mod.Apply(flags);
}

// Carried down the update and draw passes: the flags in front of the base
// modal widget, the flags behind it, and whether the walk has reached it.
struct ModalFlags {
    int mOverFlags = 0;
    int mUnderFlags = 0;
    bool mIsOver = false;

    int GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

struct Insets {
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;

    Insets() = default;
    Insets(int left, int top, int right, int bottom)
        : mLeft(left)
        , mTop(top)
        , mRight(right)
        , mBottom(bottom)
    {
    }
};

} // namespace Kolvi
