#pragma once

#include "game/play/testing/Scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace KolviTest {

inline std::string GoldenPath(const std::string& name)
{
    return std::string(KOLVI_TEST_SOURCE_DIR) + "/tests/game/play/goldens/" + name + ".scenario";
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plays the golden scenario of that name and compares its digests with the
// committed ones; with VORNS_REGENERATE_GOLDENS set, writes the digests of
// the current code into the file instead. How the run ended goes to ending.
inline void CheckGolden(const std::string& name, Kolvi::ScenarioEnding& ending)
{
    using namespace Kolvi;
    const bool regenerate = std::getenv("VORNS_REGENERATE_GOLDENS") != nullptr;
    const std::string path = GoldenPath(name);
    const std::string text = ReadText(path);
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(text, scenario, error)) << path << ": " << error;
    std::vector<std::pair<int32_t, uint64_t>> digests;
    ASSERT_TRUE(RunScenario(scenario, digests, error, nullptr, &ending)) << path << ": " << error;
    if (regenerate) {
        std::ofstream(path, std::ios::binary) << WithDigests(text, digests);
        return;
    }
    ASSERT_EQ(digests.size(), scenario.mDigests.size()) << path;
    for (size_t i = 0; i < digests.size(); ++i) {
        EXPECT_EQ(digests[i].first, scenario.mDigests[i].first) << path;
        EXPECT_EQ(DigestText(digests[i].second), DigestText(scenario.mDigests[i].second))
            << path << " at update " << digests[i].first;
    }
}

} // namespace KolviTest
