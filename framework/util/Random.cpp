/*
 * Supplies random numbers from one shared generator, or from a source installed in its place. Rand
 * looks for that source on each draw, so while one is installed SeedRandom still resets gRandom
 * but does not affect what Rand returns.
 */
#include "framework/util/Random.h"

namespace Kolvi {

namespace {

constexpr int MIDDLE = 397;
constexpr uint32_t MATRIX_A = 0x9908B0DFu;
constexpr uint32_t UPPER_MASK = 0x80000000u;
constexpr uint32_t LOWER_MASK = 0x7FFFFFFFu;

constexpr uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far)
{
    const uint32_t y = (upper & UPPER_MASK) | (lower & LOWER_MASK);
    return far ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
}

} // namespace

// Built at compile time, so it is ready before any other start-up code runs.
constinit MersenneTwister gRandom;

namespace {
RandomSource* gRandomSource = nullptr;
} // namespace

void MersenneTwister::Regenerate()
{
    constexpr int N = STATE_SIZE;
    int i = 0;
    for (; i < N - MIDDLE; ++i)
        mState[i] = Twist(mState[i], mState[i + 1], mState[i + MIDDLE]);
    // From i = 227 on, i + 397 passes the end and wraps to i - 227, a word this pass has already
    // renewed. The words must therefore be replaced in place and in ascending order.
    for (; i < N - 1; ++i)
        mState[i] = Twist(mState[i], mState[i + 1], mState[i + MIDDLE - N]);
    mState[N - 1] = Twist(mState[N - 1], mState[0], mState[MIDDLE - 1]);
    mIndex = 0;
}

int MersenneTwister::Next()
{
    if (mIndex >= STATE_SIZE || mIndex < 0)
        Regenerate();
    uint32_t y = mState[mIndex++];
    // The shifts scramble the copy in y; mState keeps the raw word, which the next Regenerate
    // needs.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return static_cast<int>(y & 0x7FFFFFFFu);
}

void SeedRandom(uint32_t seed)
{
    gRandom.Seed(seed);
}

void InstallRandomSource(RandomSource* source)
{
    gRandomSource = source;
}

int Rand()
{
    if (gRandomSource != nullptr)
        return gRandomSource->Next();
    return gRandom.Next();
}

} // namespace Kolvi
