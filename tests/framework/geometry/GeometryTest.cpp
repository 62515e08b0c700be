/*
 * Pins down the float arithmetic of Matrix3 and the point at which Transform2D leaves its simple
 * form, an angle or a scale plus translations, for a full matrix. Points are column vectors and
 * each operation multiplies from the left, so a later call acts on the result of the earlier ones.
 * Most matrices are compared exactly, which is why expected values are often built with the same
 * sequence of Matrix3 calls.
 */
#include "framework/geometry/Matrix3.h"
#include "framework/geometry/Transform2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Kolvi::Matrix3;
using Kolvi::Transform2D;
using Kolvi::Vector2;
using Kolvi::Vector3;

namespace {

const float PI = std::numbers::pi_v<float>;

// Takes the values row by row. The list must hold at least nine, since the iterator is not
// compared with its end. Every element is overwritten, so the initial contents of the matrix do
// not matter.
Matrix3 Make(std::initializer_list<float> values)
{
    Matrix3 m(false);
    auto it = values.begin();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = *it++;
    return m;
}

// Compares without a tolerance, so a change in the order or precision of the arithmetic shows up.
void ExpectMatrixEq(const Matrix3& a, const Matrix3& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a.m[r][c], b.m[r][c]) << "element " << r << "," << c;
}

} // namespace

TEST(Matrix3, IdentityAndMultiply)
{
    ExpectMatrixEq(Matrix3(), Make({ 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
    Matrix3 a = Make({ 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    Matrix3 b = Make({ 9, 8, 7, 6, 5, 4, 3, 2, 1 });
    Matrix3 out(false);
    a.Multiply(out, b);
    // The first element is 1*9 + 2*6 + 3*3 = 30, which fixes the operand order: b times a would
    // start with 90.
    ExpectMatrixEq(out, Make({ 30, 24, 18, 84, 69, 54, 138, 114, 90 }));
}

TEST(Matrix3, MultiplyRoundsEachSumToFloat)
{
    // 1 + 2^-24 is not a float: the first sum rounds back to 1, so adding -1
    // leaves 0; a wider accumulator would keep 2^-24.
    const float tiny = std::ldexp(1.0f, -24);
    Matrix3 a = Make({ 1, tiny, -1, 0, 1, 0, 0, 0, 1 });
    Matrix3 out(false);
    a.Multiply(out, Matrix3());
    EXPECT_EQ(out.m[0][0], 1.0f);
    // The first column is all ones, so element 0,0 adds up the whole first row of a.
    Matrix3 col = Make({ 1, 0, 0, 1, 0, 0, 1, 0, 0 });
    a.Multiply(out, col);
    EXPECT_EQ(out.m[0][0], 0.0f);
}

TEST(Matrix3, TranslateThenRotateActsInThatOrder)
{
    Matrix3 m;
    m.Translate(5, 0);
    m.Rotate(PI / 2);
    // The origin moves to (5, 0), and a positive quarter turn takes +x to -y, giving (0, -5).
    Vector2 p = m.TransformPoint(Vector2(0, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, -5.0f, 1e-5f);
}

TEST(Matrix3, ElementaryMatrices)
{
    Matrix3 t;
    t.Translate(3, -4);
    ExpectMatrixEq(t, Make({ 1, 0, 3, 0, 1, -4, 0, 0, 1 }));
    Matrix3 s;
    s.Scale(2, 5);
    ExpectMatrixEq(s, Make({ 2, 0, 0, 0, 5, 0, 0, 0, 1 }));
    Matrix3 r;
    r.Rotate(0.25f);
    // Computed in double and then rounded to float; the exact comparison below depends on that.
    float c = static_cast<float>(std::cos(0.25)), sn = static_cast<float>(std::sin(0.25));
    ExpectMatrixEq(r, Make({ c, sn, 0, -sn, c, 0, 0, 0, 1 }));
    // Scale after translate scales the translation too.
    t.Scale(2, 2);
    ExpectMatrixEq(t, Make({ 2, 0, 6, 0, 2, -8, 0, 0, 1 }));
}

TEST(Matrix3, TransformVectorIsTheFullProduct)
{
    Matrix3 m = Make({ 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    EXPECT_EQ(m.TransformVector(Vector3(1, 10, 100)), Vector3(321, 654, 987));
    // A point gets 1 as its third coordinate: 1 + 20 + 3 = 24 and 4 + 50 + 6 = 60.
    EXPECT_EQ(m.TransformPoint(Vector2(1, 10)), Vector2(24, 60));
}

TEST(Transform2D, ResetIsIdentity)
{
    Transform2D t;
    EXPECT_FALSE(t.mComplex);
    EXPECT_FALSE(t.mHaveRot);
    EXPECT_FALSE(t.mHaveScale);
    EXPECT_TRUE(t.mNeedUpdate);
    EXPECT_EQ(t.mScaleX, 1.0f);
    EXPECT_EQ(t.mScaleY, 1.0f);
    ExpectMatrixEq(t.GetMatrix(), Matrix3());
    // The matrix is built on demand, and fetching it clears the flag.
    EXPECT_FALSE(t.mNeedUpdate);
}

TEST(Transform2D, RotationsAddUpInSimpleForm)
{
    Transform2D t;
    t.RotateRad(0.5f);
    t.RotateRad(0.5f);
    EXPECT_FALSE(t.mComplex);
    EXPECT_TRUE(t.mHaveRot);
    EXPECT_FALSE(t.mHaveScale);
    EXPECT_EQ(t.mAngle, 1.0f);
    // The angles are summed first, so the expected matrix comes from one rotation by 1.0, not from
    // a product of two.
    Matrix3 expected;
    expected.Rotate(1.0f);
    ExpectMatrixEq(t.GetMatrix(), expected);
}

TEST(Transform2D, ScalesMultiplyInSimpleForm)
{
    Transform2D t;
    t.Scale(2, 3);
    t.Scale(2, 3);
    EXPECT_FALSE(t.mComplex);
    EXPECT_TRUE(t.mHaveScale);
    EXPECT_EQ(t.mScaleX, 4.0f);
    EXPECT_EQ(t.mScaleY, 9.0f);
    ExpectMatrixEq(t.GetMatrix(), Make({ 4, 0, 0, 0, 9, 0, 0, 0, 1 }));

    Transform2D zero;
    zero.Scale(0, 2);
    EXPECT_FALSE(zero.mComplex);
    EXPECT_EQ(zero.mScaleX, 0.0f);
}

TEST(Transform2D, ScalingARotatedTransformGoesComplex)
{
    Transform2D t;
    t.RotateRad(0.7f);
    t.Scale(2, 3);
    EXPECT_TRUE(t.mComplex);
    Matrix3 expected;
    expected.Rotate(0.7f);
    expected.Scale(2, 3);
    ExpectMatrixEq(t.GetMatrix(), expected);
    // Further operations go to the matrix.
    t.RotateRad(0.1f);
    expected.Rotate(0.1f);
    ExpectMatrixEq(t.GetMatrix(), expected);
    // The angle stays at its value from before the change, because later rotations touch only the
    // matrix.
    EXPECT_EQ(t.mAngle, 0.7f);
}

TEST(Transform2D, NegativeScaleGoesComplex)
{
    Transform2D t;
    t.Scale(2, 3);
    t.Scale(-1, 1);
    EXPECT_TRUE(t.mComplex);
    ExpectMatrixEq(t.GetMatrix(), Make({ -2, 0, 0, 0, 3, 0, 0, 0, 1 }));
}

TEST(Transform2D, PreTranslationMakesScaleComplex)
{
    Transform2D t;
    t.mPreTransX = 10;
    t.mPostTransY = 5;
    // Both translations are already in the matrix when the scale acts: 10 * 2 = 20 and 5 * 2 = 10.
    t.Scale(2, 2);
    EXPECT_TRUE(t.mComplex);
    // Simple form (translate 10, then post-translate 0,5) followed by the scale.
    ExpectMatrixEq(t.GetMatrix(), Make({ 2, 0, 20, 0, 2, 10, 0, 0, 1 }));
}

TEST(Transform2D, RotatingAScaledTransformGoesComplex)
{
    Transform2D t;
    t.Scale(2, 3);
    t.RotateRad(0.3f);
    EXPECT_TRUE(t.mComplex);
    EXPECT_EQ(t.mAngle, 0.0f);
    Matrix3 expected = Make({ 2, 0, 0, 0, 3, 0, 0, 0, 1 });
    expected.Rotate(0.3f);
    ExpectMatrixEq(t.GetMatrix(), expected);
    t.Scale(0.5f, 0.5f);
    expected.Scale(0.5f, 0.5f);
    ExpectMatrixEq(t.GetMatrix(), expected);
}

TEST(Transform2D, MatrixOfTheSimpleForms)
{
    // Scaled: the pre-translation is not scaled.
    Transform2D s;
    s.mPreTransX = 3;
    s.mPreTransY = 4;
    s.mPostTransX = 100;
    // Set by hand, because calling Scale with a pre-translation present would make the transform
    // complex.
    s.mHaveScale = true;
    s.mScaleX = 2;
    s.mScaleY = 5;
    ExpectMatrixEq(s.GetMatrix(), Make({ 2, 0, 103, 0, 5, 4, 0, 0, 1 }));

    // Rotated: the pre-translation is rotated.
    Transform2D r;
    r.mPreTransX = 1;
    r.mPostTransY = 7;
    r.RotateRad(PI / 2);
    // The origin goes to (1, 0), turns to (0, -1), and the post-translation of 7 brings it to (0,
    // 6).
    Vector2 p = r.GetMatrix().TransformPoint(Vector2(0, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 6.0f, 1e-6f);
}
