/*
 * Small float value types, zero by default, that carry points and vectors into and out of Matrix3.
 */
#pragma once

namespace Kolvi {

// A float point, as transformed by Matrix3.
struct Vector2 {
    float x = 0;
    float y = 0;

    Vector2() = default;
    Vector2(float x_, float y_)
        : x(x_)
        , y(y_)
    {
    }

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    // Exact comparison without a tolerance, so rounding differences count as unequal.
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};

// In Matrix3::TransformVector, z multiplies the translation column: 1 applies the translation in
// full and 0 leaves it out.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    Vector3() = default;
    Vector3(float x_, float y_, float z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }

    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

} // namespace Kolvi
