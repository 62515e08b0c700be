#pragma once

#include "framework/util/Random.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

namespace KolviTest {

// While it lives, Rand hands out the scripted numbers in order. Running out is
// a test failure (the code drew more than the test expected) and gives 0.
class ScriptedRandom : public Kolvi::RandomSource {
public:
    ScriptedRandom(std::initializer_list<int> numbers = {})
        : mNumbers(numbers)
    {
        Kolvi::InstallRandomSource(this);
    }
    ~ScriptedRandom() override { Kolvi::InstallRandomSource(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    void Add(std::initializer_list<int> numbers) { mNumbers.insert(mNumbers.end(), numbers); }
    void Add(int number, int times = 1) { mNumbers.insert(mNumbers.end(), times, number); }

    int Next() override
    {
        ++mDrawn;
        if (mNumbers.empty()) {
            ADD_FAILURE() << "Rand drawn more often than scripted (draw " << mDrawn << ")";
            return 0;
        }
        const int number = mNumbers.front();
        mNumbers.pop_front();
        return number;
    }

    int Drawn() const { return mDrawn; }
    int Left() const { return static_cast<int>(mNumbers.size()); }

private:
    std::deque<int> mNumbers;
    int mDrawn = 0;
};

} // namespace KolviTest
