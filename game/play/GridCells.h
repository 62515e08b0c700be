#pragma once

#include <array>
#include <cstdint>

namespace Kolvi {

// A cell of the arcade grid with the row type it is reached with.
struct GridCell {
    int32_t mRow;
    int32_t mColumn;
    int32_t mType;
};

// Row types: 1 shifted 16 px right, 2 unshifted.
constexpr int32_t kShiftedRow = 1;
constexpr int32_t kPlainRow = 2;

inline int32_t OtherRowType(int32_t type) { return type == kShiftedRow ? kPlainRow : kShiftedRow; }

// The six touching cells in the order the group count and the connection
// test visit them; false for a row type without neighbours.
inline bool VisitOrder(int32_t r, int32_t c, int32_t t, std::array<GridCell, 6>& out)
{
    const int32_t o = OtherRowType(t);
    if (t == kShiftedRow) {
        out = { { { r + 1, c, o }, { r, c - 1, t }, { r - 1, c, o }, { r - 1, c + 1, o }, { r, c + 1, t },
            { r + 1, c + 1, o } } };
        return true;
    }
    if (t == kPlainRow) {
        out = { { { r + 1, c - 1, o }, { r, c - 1, t }, { r - 1, c - 1, o }, { r - 1, c, o }, { r, c + 1, t },
            { r + 1, c, o } } };
        return true;
    }
    return false;
}

// The same cells as left, right, the two above and the two below (the colour
// bomb's order). A type other than 1 or 2 is taken as unshifted.
inline std::array<GridCell, 6> AroundOrder(int32_t r, int32_t c, int32_t t)
{
    const int32_t o = OtherRowType(t);
    if (t == kShiftedRow)
        return { { { r, c - 1, t }, { r, c + 1, t }, { r + 1, c, o }, { r + 1, c + 1, o }, { r - 1, c, o },
            { r - 1, c + 1, o } } };
    return { { { r, c - 1, t }, { r, c + 1, t }, { r + 1, c - 1, o }, { r + 1, c, o }, { r - 1, c - 1, o },
        { r - 1, c, o } } };
}

} // namespace Kolvi
