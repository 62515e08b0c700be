#pragma once

#include <array>
#include <cstdint>

namespace Kolvi {

// MT19937 with the multiplicative seeding of its early releases (each state
// word is the previous one times 69069) and 31-bit results.
class MersenneTwister {
public:
    static constexpr int STATE_SIZE = 624;
    static constexpr uint32_t DEFAULT_SEED = 4357;

    std::array<uint32_t, STATE_SIZE> mState {};
    int mIndex = STATE_SIZE; // STATE_SIZE: regenerate before the next result

    constexpr MersenneTwister() { Seed(DEFAULT_SEED); }

    // A seed of 0 counts as 4357.
    constexpr void Seed(uint32_t seed)
    {
        if (seed == 0)
            seed = DEFAULT_SEED;
        mState[0] = seed;
        for (int i = 1; i < STATE_SIZE; ++i)
            mState[i] = mState[i - 1] * 69069u;
        mIndex = STATE_SIZE;
    }

    // 0 to 2,147,483,647.
    int Next();

private:
    void Regenerate();
};

// The one generator all game randomness draws from. Only the main thread uses
// it; it takes no lock.
extern MersenneTwister gRandom;

// Numbers Rand hands out instead of gRandom's while installed: tests script
// the draws of the code they check.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int Next() = 0;
};

// Null puts gRandom back. Main thread only, like Rand.
void InstallRandomSource(RandomSource* source);

void SeedRandom(uint32_t seed);
// The next number of the installed source, else of gRandom.
int Rand();

} // namespace Kolvi
