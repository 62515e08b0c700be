#pragma once

#include "framework/kernels/BlitKernels.h"

#include <cstdint>

namespace Kolvi {

// The words of one source row at the columns a nearest stretch samples,
// which are the same for every destination row. The column pattern is read
// once: columns that run one by one need no copy, every second column is a
// fixed shuffle and so is every column twice; any other pattern is a gather
// (by vector at the AVX2 level).
class ColumnPicker {
public:
    using GatherFn = void (*)(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);

    // columns (count of them, each inside the source row) must outlive the picker.
    ColumnPicker(const int32_t* columns, int count, PixelKernelLevel level);

    // The sampled words of row: row + the first column when the columns run
    // one by one, else line (count words) filled.
    const uint32_t* Pick(const uint32_t* row, uint32_t* line) const
    {
        if (mContiguous)
            return row + mFirst;
        mGather(line, row + mFirst, mColumns, mCount);
        return line;
    }

private:
    const int32_t* mColumns;
    int mCount;
    int32_t mFirst = 0;
    bool mContiguous = false;
    GatherFn mGather;
};

namespace ColumnPickerDetail {

// line[j] = row[columns[j] - columns[0]]: the plain rule every form keeps.
void GatherScalar(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
// line[j] = row[2 j].
void GatherEvenSse2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
void GatherEvenAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
void GatherAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
// line[j] = row[j / 2].
void GatherTwiceSse2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
void GatherTwiceAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
// line[0] = row[0], then line[j] = row[(j + 1) / 2].
void GatherTwiceLateSse2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);
void GatherTwiceLateAvx2(uint32_t* line, const uint32_t* row, const int32_t* columns, int count);

} // namespace ColumnPickerDetail

} // namespace Kolvi
