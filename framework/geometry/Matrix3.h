#pragma once

#include "framework/geometry/Vector.h"

namespace Kolvi {

// A 3 x 3 float matrix, row-major. A point (x, y) is the column (x, y, 1), so
// m[0][2] and m[1][2] hold the translation.
class Matrix3 {
public:
    float m[3][3];

    Matrix3() { LoadIdentity(); }
    // With false the elements are left unset for the caller to fill.
    explicit Matrix3(bool loadIdentity)
    {
        if (loadIdentity)
            LoadIdentity();
    }

    void LoadIdentity();

    // out = this x other; out must be neither this nor other.
    void Multiply(Matrix3& out, const Matrix3& other) const;

    Vector2 TransformPoint(const Vector2& p) const;
    Vector3 TransformVector(const Vector3& v) const;

    // Each applies after what the matrix already holds (E x this).
    void Translate(float tx, float ty);
    void Rotate(float radians);
    void Scale(float sx, float sy);

private:
    void PreMultiply(const Matrix3& e);
};

} // namespace Kolvi
