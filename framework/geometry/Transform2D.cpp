/*
 * Collects rotations and scales in plain fields while one kind suffices, and switches to the
 * matrix once they mix. GetMatrix rebuilds the matrix from those fields only when they have been
 * marked as changed.
 */
#include "framework/geometry/Transform2D.h"

namespace Kolvi {

void Transform2D::Reset()
{
    mPreTransX = mPreTransY = 0;
    mPostTransX = mPostTransY = 0;
    mScaleX = mScaleY = 1;
    mAngle = 0;
    mHaveRot = false;
    mHaveScale = false;
    mComplex = false;
    // mMatrix still holds its old contents here; this flag makes the next UpdateMatrix rebuild it.
    mNeedUpdate = true;
}

void Transform2D::RotateRad(float radians)
{
    if (mComplex) {
        mMatrix.Rotate(radians);
    } else if (mHaveScale) {
        MakeComplex();
        mMatrix.Rotate(radians);
    } else {
        mAngle += radians;
        mHaveRot = true;
        mNeedUpdate = true;
    }
}

void Transform2D::Scale(float sx, float sy)
{
    if (mComplex) {
        mMatrix.Scale(sx, sy);
    } else if (mHaveRot || mPreTransX != 0 || mPreTransY != 0 || sx < 0 || sy < 0) {
        // Only a plain, unmirrored stretch from the origin stays simple.
        MakeComplex();
        mMatrix.Scale(sx, sy);
    } else {
        // Repeated stretches multiply: 2 and then 3 leaves a factor of 6.
        mScaleX *= sx;
        mScaleY *= sy;
        mHaveScale = true;
        mNeedUpdate = true;
    }
}

void Transform2D::MakeComplex()
{
    if (mComplex)
        return;
    mComplex = true;
    // Folds the simple fields in and clears mNeedUpdate. Without this, a later rebuild would
    // discard rotations and scales applied straight to mMatrix.
    UpdateMatrix();
}

const Matrix3& Transform2D::GetMatrix()
{
    UpdateMatrix();
    return mMatrix;
}

void Transform2D::UpdateMatrix()
{
    if (!mNeedUpdate)
        return;
    mNeedUpdate = false;

    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mPreTransX;
    mMatrix.m[1][2] = mPreTransY;
    mMatrix.m[2][2] = 1;
    // RotateRad and Scale never leave both flags set, since the second kind goes through
    // MakeComplex instead.
    if (mHaveScale) {
        mMatrix.m[0][0] = mScaleX; // the pre-translation is not scaled
        mMatrix.m[1][1] = mScaleY;
    } else if (mHaveRot) {
        mMatrix.Rotate(mAngle); // the pre-translation is rotated
    }
    if (mPostTransX != 0 || mPostTransY != 0)
        mMatrix.Translate(mPostTransX, mPostTransY);
}

} // namespace Kolvi
