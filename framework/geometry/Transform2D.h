#pragma once

#include "framework/geometry/Matrix3.h"

namespace Kolvi {

// A 2-D transform kept in a cheap simple form (translations with either a
// rotation or a scale) until a combination needs the full matrix.
//
// Simple form, for a point p:
//   rotated:  PostTrans * R * PreTrans * p
//   scaled:   PostTrans * (S * p + PreTrans)
//   neither:  PostTrans * PreTrans * p
// Drawing code that wants to avoid the matrix reads mComplex, mHaveRot and
// mHaveScale and the simple fields directly.
class Transform2D {
public:
    Matrix3 mMatrix;
    bool mNeedUpdate = true; // mMatrix no longer matches the simple form
    bool mComplex = false; // the transform lives in mMatrix alone
    bool mHaveRot = false;
    bool mHaveScale = false;
    float mPreTransX = 0;
    float mPreTransY = 0;
    float mPostTransX = 0;
    float mPostTransY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mAngle = 0; // radians

    Transform2D() { Reset(); }

    void Reset();
    void RotateRad(float radians);
    void Scale(float sx, float sy);
    void MakeComplex();
    const Matrix3& GetMatrix();

private:
    void UpdateMatrix();
};

} // namespace Kolvi
