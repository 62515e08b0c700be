#pragma once

#include "framework/util/Random.h"
#include "support/game/GameAppTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace KolviTest {

// Rand hands out the scripted numbers in turn, then counts on from the last
// (or from 0), and counts its draws; installed while it lives.
class ScriptedRand : public Kolvi::RandomSource {
public:
    explicit ScriptedRand(std::vector<int> numbers = {});
    ~ScriptedRand() override;
    int Next() override;

    std::vector<int> mNumbers;
    size_t mDraws = 0;
};

// One loaded application for every test of a suite (the data tree copy and
// the loading are the costly part); each test starts from one current
// profile, adventure mode and a cleared game state.
class LoadedAppTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    static TestGameApp& App() { return *sFixture->mApp; }
    static GameAppFixture& Fixture() { return *sFixture; }
    // The current profile (the list's only one).
    static Kolvi::PlayerProfile& Profile();
    // The text of key in the application's table ("" for none).
    static std::string Text(const char* key);
    // Puts a text in front of the table's own for key until the test ends.
    void OverrideText(const char* key, const std::string& text);
    // The effects played since the test began that are id.
    static int CountEffects(int id);

private:
    static std::unique_ptr<GameAppFixture> sFixture;
    size_t mOverrides = 0;
};

} // namespace KolviTest
