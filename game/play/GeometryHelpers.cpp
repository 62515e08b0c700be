/*
 * Small vector, distance, conversion and search helpers for the play code.
 */
#include "game/play/GeometryHelpers.h"

#include "game/play/Vorn.h"

#include <cmath>

namespace Kolvi {

void ScaleVector(float vector[2], float length)
{
    const float magnitude = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1]);
    // Without this a zero vector would divide by zero. (3, 4) scaled to length 10 becomes (6, 8).
    if (magnitude == 0.0f)
        return;
    vector[0] = vector[0] / magnitude * length;
    vector[1] = vector[1] / magnitude * length;
}

float SquaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    return dx * dx + dy * dy;
}

float SquaredDistance(const Piece& a, const Piece& b)
{
    return SquaredDistance(a.mX, a.mY, b.mX, b.mY);
}

int32_t TruncToInt(float value)
{
    // Converting an out-of-range float is undefined, so the range is tested first. Both bounds are
    // excluded and NaN fails the comparisons, giving 0; -2.7 gives -2.
    return value > -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value) : 0;
}

int32_t FindIndex(const std::vector<int32_t>& values, int32_t value)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace Kolvi
