#include "framework/geometry/Matrix3.h"

#include <cmath>

namespace Kolvi {

// All sums run in float and each product is rounded to float before it is
// added; nothing here may be fused into a multiply-add, which would change
// the last bit of transformed corners.

void Matrix3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Matrix3::Multiply(Matrix3& out, const Matrix3& other) const
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) {
                float product = m[r][k] * other.m[k][c];
                sum += product;
            }
            out.m[r][c] = sum;
        }
    }
}

Vector2 Matrix3::TransformPoint(const Vector2& p) const
{
    return Vector2(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
}

Vector3 Matrix3::TransformVector(const Vector3& v) const
{
    return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
        m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z, m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

void Matrix3::PreMultiply(const Matrix3& e)
{
    Matrix3 result(false);
    e.Multiply(result, *this);
    *this = result;
}

void Matrix3::Translate(float tx, float ty)
{
    Matrix3 e;
    e.m[0][2] = tx;
    e.m[1][2] = ty;
    PreMultiply(e);
}

void Matrix3::Rotate(float radians)
{
    float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    float s = static_cast<float>(std::sin(static_cast<double>(radians)));
    Matrix3 e;
    e.m[0][0] = c;
    e.m[0][1] = s;
    e.m[1][0] = -s;
    e.m[1][1] = c;
    PreMultiply(e);
}

void Matrix3::Scale(float sx, float sy)
{
    Matrix3 e;
    e.m[0][0] = sx;
    e.m[1][1] = sy;
    PreMultiply(e);
}

} // namespace Kolvi
