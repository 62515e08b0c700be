#include "game/play/testing/Scenario.h"

#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace Kolvi {

namespace {

    template <typename T> bool Number(const std::string& word, T& value, int base = 10)
    {
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data(), end, value, base);
        return !word.empty() && result.ec == std::errc() && result.ptr == end;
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

bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps)
{
    PlaySession session;
    if (!session.Start(MakeFixtureLevel(scenario.mMode), scenario.mMode, scenario.mSeed, error))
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

} // namespace Kolvi
