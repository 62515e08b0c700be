#include "game/play/testing/Scenario.h"

#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Kolvi {

namespace {

    template <typename T> bool Number(const std::string& word, T& value, int base = 10)
    {
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data(), end, value, base);
        return !word.empty() && result.ec == std::errc() && result.ptr == end;
    }

    // "sweep first last every left right step y" after its first word.
    bool Sweep(const std::string& firstWord, std::istream& words, std::vector<ScriptEvent>& out)
    {
        int32_t v[7] = {};
        std::string word = firstWord;
        for (int i = 0; i < 7; ++i) {
            if ((i > 0 && !(words >> word)) || !Number(word, v[i]))
                return false;
        }
        const int32_t first = v[0];
        const int32_t last = v[1];
        const int32_t every = v[2];
        const int32_t left = v[3];
        const int32_t right = v[4];
        const int32_t step = v[5];
        const int32_t y = v[6];
        if (first < 1 || last < first || last == INT32_MAX || every < 1 || right < left || step < 0
            || (last - first) / every > 100000)
            return false;
        const int64_t span = static_cast<int64_t>(right) - left + 1;
        int64_t k = 0;
        for (int64_t u = first; u <= last; u += every, ++k) {
            const int32_t at = static_cast<int32_t>(u);
            const int32_t x = static_cast<int32_t>(left + (k * step) % span);
            out.push_back({ at, ScriptEvent::MOVE, x, y, 0 });
            out.push_back({ at, ScriptEvent::DOWN, x, y, 1 });
            out.push_back({ at + 1, ScriptEvent::UP, x, y, 1 });
        }
        return true;
    }

} // namespace

int ModeByName(const std::string& word)
{
    static const char* const kNames[] = { "adventure", "arcade", "action" };
    for (int mode = 0; mode < 3; ++mode) {
        if (word == kNames[mode] || word == std::to_string(mode))
            return mode;
    }
    return -1;
}

std::string DigestText(uint64_t digest)
{
    char text[20];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error)
{
    Scenario parsed;
    std::istringstream in(text);
    std::string line;
    std::string script;
    std::vector<ScriptEvent> sweeps;
    bool haveMode = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string item;
        if (!(words >> item) || item[0] == '#') {
            script += '\n';
            continue;
        }
        std::string a;
        std::string b;
        std::string rest;
        bool ok = true;
        if (item == "event") {
            std::getline(words, rest);
            script += rest + '\n';
            continue;
        }
        script += '\n';
        words >> a;
        if (item == "mode") {
            parsed.mMode = ModeByName(a);
            ok = parsed.mMode >= 0;
            haveMode = ok;
        } else if (item == "seed") {
            ok = Number(a, parsed.mSeed);
        } else if (item == "updates") {
            ok = Number(a, parsed.mUpdates) && parsed.mUpdates > 0;
        } else if (item == "columns") {
            ok = Number(a, parsed.mColumns) && parsed.mColumns >= 1 && parsed.mColumns <= 26;
        } else if (item == "target") {
            ok = Number(a, parsed.mScoreTarget) && parsed.mScoreTarget > 0;
        } else if (item == "sweep") {
            ok = Sweep(a, words, sweeps);
        } else if (item == "digest") {
            int32_t update = 0;
            uint64_t digest = 0;
            ok = Number(a, update) && (words >> b) && Number(b, digest, 16);
            parsed.mDigests.emplace_back(update, digest);
        } else {
            error = "line " + std::to_string(number) + ": unknown item \"" + item + "\"";
            return false;
        }
        if (!ok || (words >> rest)) {
            error = "line " + std::to_string(number) + ": bad \"" + item + "\" line";
            return false;
        }
    }
    if (!haveMode || parsed.mUpdates <= 0) {
        error = "the scenario needs a mode and a number of updates";
        return false;
    }
    // Script lines keep their own line numbers.
    if (!ParseScript(script, parsed.mEvents, error))
        return false;
    parsed.mEvents.insert(parsed.mEvents.end(), sweeps.begin(), sweeps.end());
    std::stable_sort(parsed.mEvents.begin(), parsed.mEvents.end(),
        [](const ScriptEvent& x, const ScriptEvent& y) { return x.mUpdate < y.mUpdate; });
    parsed.mScript = script;
    scenario = std::move(parsed);
    return true;
}

std::string WithDigests(const std::string& text, const std::vector<std::pair<int32_t, uint64_t>>& digests)
{
    std::istringstream in(text);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        if (line.rfind("digest ", 0) == 0)
            continue;
        out += line + '\n';
    }
    for (const auto& [update, digest] : digests)
        out += "digest " + std::to_string(update) + " " + DigestText(digest) + '\n';
    return out;
}

LevelData ScenarioLevel(const Scenario& scenario)
{
    LevelData level = MakeFixtureLevel(scenario.mMode);
    for (LevelVariant& v : level.mVariants) {
        if (scenario.mColumns != 0)
            v.mChainLength = scenario.mColumns;
        if (scenario.mScoreTarget != 0)
            v.mScoreTarget = scenario.mScoreTarget;
    }
    return level;
}

bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps)
{
    PlaySession session;
    if (!session.Start(ScenarioLevel(scenario), scenario.mMode, scenario.mSeed, error))
        return false;
    session.SetScript(scenario.mEvents);
    digests.clear();
    for (int32_t update = 1; update <= scenario.mUpdates; ++update) {
        session.Step();
        if (update % kCheckpointPeriod == 0 || update == scenario.mUpdates) {
            std::string dump;
            digests.emplace_back(update, session.Digest(dumps != nullptr ? &dump : nullptr));
            if (dumps != nullptr)
                dumps->push_back(dump);
        }
    }
    return true;
}

std::string CheckScenarioFile(const std::string& path, bool regenerate)
{
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return path + ": cannot be read";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    Scenario scenario;
    std::string error;
    std::vector<std::pair<int32_t, uint64_t>> digests;
    if (!ParseScenario(text, scenario, error) || !RunScenario(scenario, digests, error))
        return path + ": " + error;
    if (regenerate) {
        std::ofstream(path, std::ios::binary) << WithDigests(text, digests);
        return "";
    }
    std::string differences;
    if (digests.size() != scenario.mDigests.size())
        differences += path + ": " + std::to_string(digests.size()) + " checkpoints, the file has "
            + std::to_string(scenario.mDigests.size()) + "\n";
    for (size_t i = 0; i < digests.size() && i < scenario.mDigests.size(); ++i) {
        if (digests[i] != scenario.mDigests[i])
            differences += path + " at update " + std::to_string(digests[i].first) + ": "
                + DigestText(digests[i].second) + ", the file has update "
                + std::to_string(scenario.mDigests[i].first) + " " + DigestText(scenario.mDigests[i].second) + "\n";
    }
    return differences;
}

} // namespace Kolvi
