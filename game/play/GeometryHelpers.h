#pragma once

#include <cstdint>
#include <vector>

namespace Kolvi {

struct Piece;

// Scales the vector in place to the length; a zero vector stays as it is.
void ScaleVector(float vector[2], float length);
// (bx - ax)^2 + (by - ay)^2.
float SquaredDistance(float ax, float ay, float bx, float by);
// Between the top-left points of two pieces.
float SquaredDistance(const Piece& a, const Piece& b);
// Truncation towards zero; 0 for a value no int32 holds (or NaN).
int32_t TruncToInt(float value);
// The index of the first element equal to value; -1 when absent.
int32_t FindIndex(const std::vector<int32_t>& values, int32_t value);

} // namespace Kolvi
