/*
 * Turns the text of a recorded run into settings and a sorted script, plays it in a PlaySession
 * and collects state digests at checkpoints. ParseScenario reads the setting lines itself, hands
 * the "event" lines to ParseScript and expands "sweep" lines with SweepEvents, then merges both
 * sets of events by update. RunScenario steps the session and returns the digests it took without
 * comparing them with the scenario's own; WithDigests puts such a list back into the text.
 */
#include "game/play/testing/Scenario.h"

#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace Kolvi {

namespace {

    // The whole word has to be a number: "12x" fails although value then already holds 12. An
    // empty word, a leading plus, a value out of T's range and, for an unsigned T, a minus sign
    // fail too, as does a "0x" prefix in base 16.
    template <typename T> bool Number(const std::string& word, T& value, int base = 10)
    {
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data(), end, value, base);
        return !word.empty() && result.ec == std::errc() && result.ptr == end;
    }

    constexpr int32_t kLongestFixtureValue = 1000000;
    // The limit for all sweep lines of a scenario together; a shot makes three events.
    constexpr int32_t kMostSweepShots = 10000;
    // Keeps the update numbers of a sweep, computed in 32 bits by SweepEvents, far from overflow.
    constexpr int64_t kLastSweepUpdate = 1 << 30;

    // The reverse of parsing for one event, so that sweep shots can stand in the script text
    // beside the written lines.
    std::string ScriptLine(const ScriptEvent& event)
    {
        // Indexed by the event's kind, so the order must follow the enumerators of
        // ScriptEvent::Kind.
        static const char* const kKinds[] = { "move", "drag", "down", "up", "wheel", "key", "freeze", "thaw" };
        std::string line = std::to_string(event.mUpdate);
        line += ' ';
        line += kKinds[event.mKind];
        const auto add = [&line](int32_t value) {
            line += ' ';
            line += std::to_string(value);
        };
        switch (event.mKind) {
        case ScriptEvent::MOVE:
        case ScriptEvent::DRAG:
            add(event.mX);
            add(event.mY);
            break;
        case ScriptEvent::DOWN:
        case ScriptEvent::UP:
            add(event.mX);
            add(event.mY);
            add(event.mValue);
            break;
        case ScriptEvent::WHEEL:
            add(event.mValue);
            break;
        case ScriptEvent::KEY:
            // The key goes out as a number behind '#': value 32 at update 5 gives "5 key #32".
            line += " #";
            line += std::to_string(event.mValue);
            break;
        default:
            break;
        }
        return line;
    }

} // namespace

const char* OutcomeName(PlayOutcome outcome)
{
    switch (outcome) {
    case OUTCOME_WON:
        return "won";
    case OUTCOME_LOST:
        return "lost";
    default:
        return "playing";
    }
}

// Does no range checks: ParseScenario makes sure beforehand that the updates fit. A count of zero
// or less gives no events.
std::vector<ScriptEvent> SweepEvents(
    int32_t first, int32_t every, int32_t count, int32_t left, int32_t right, int32_t y, int32_t step)
{
    std::vector<ScriptEvent> events;
    // The x of shot k, folded back and forth between left and right.
    const int64_t width = static_cast<int64_t>(right) - left;
    for (int32_t k = 0; k < count; ++k) {
        int64_t x = left;
        if (width > 0) {
            // One trip there and back is 2 * width long. With left 100, right 300 and step 150 the
            // shots fall at 100, 250, 200 and 150: for k = 2 along is 300, past the width of 200,
            // so x is 100 + 400 - 300. A negative step leaves a negative remainder, which is
            // lifted into the range first.
            int64_t along = (static_cast<int64_t>(k) * step) % (2 * width);
            if (along < 0)
                along += 2 * width;
            x = along <= width ? left + along : left + 2 * width - along;
        }
        const int32_t update = first + k * every;
        // The move comes before the press of the same update, and the later stable sort relies on
        // this order.
        for (ScriptEvent::Kind kind : { ScriptEvent::MOVE, ScriptEvent::DOWN, ScriptEvent::UP }) {
            ScriptEvent event;
            event.mKind = kind;
            event.mUpdate = kind == ScriptEvent::UP ? update + 1 : update;
            event.mX = static_cast<int32_t>(x);
            event.mY = y;
            event.mValue = kind == ScriptEvent::MOVE ? 0 : 1;
            events.push_back(event);
        }
    }
    return events;
}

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
    // Sixteen digits with leading zeros and no prefix, the form the "digest" item reads back in
    // base 16.
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error)
{
    // Filled in place of the caller's scenario, which stays as it was when any line is bad.
    Scenario parsed;
    std::istringstream in(text);
    std::string line;
    std::string script;
    bool haveMode = false;
    std::vector<std::vector<ScriptEvent>> sweeps;
    int32_t sweepShots = 0; // over all sweep lines
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string item;
        // Blank lines, comments and setting lines each leave an empty line in the script, so an
        // error from ParseScript names the line of the scenario text.
        if (!(words >> item) || item[0] == '#') {
            script += '\n';
            continue;
        }
        std::string a;
        std::string b;
        std::string rest;
        bool ok = true;
        int32_t value = 0;
        if (item == "event") {
            std::getline(words, rest);
            script += rest + '\n';
            continue;
        }
        script += '\n';
        // Stays empty when the item has no argument, which the number items then reject through
        // Number.
        words >> a;
        if (item == "mode") {
            parsed.mMode = ModeByName(a);
            ok = parsed.mMode >= 0;
            haveMode = ok;
        } else if (item == "seed") {
            ok = Number(a, parsed.mSeed);
        } else if (item == "updates") {
            ok = Number(a, parsed.mUpdates) && parsed.mUpdates > 0;
        } else if (item == "tracks") {
            ok = Number(a, value) && value >= 1 && value <= kMostFixtureTracks;
            parsed.mShape.mTracks = value;
        } else if (item == "colours") {
            ok = Number(a, value) && value >= 1 && value <= 8;
            parsed.mShape.mColours = value;
        } else if (item == "bonuses") {
            // Kinds 1 to 15 that are bonuses; 11 has no meaning.
            parsed.mShape.mBonusKinds.clear();
            // Takes words until the line runs out: "bonuses 3 7" reads 3 from a, then 7 from b,
            // then stops on the empty word. A line without kinds never enters the loop and fails
            // the check below.
            for (std::string word = a; ok && !word.empty(); word = (words >> b) ? b : std::string()) {
                ok = Number(word, value) && value >= 1 && value <= 15 && value != 11;
                parsed.mShape.mBonusKinds.push_back(value);
            }
            ok = ok && !parsed.mShape.mBonusKinds.empty();
        } else if (item == "interval") {
            ok = Number(a, value) && value >= 1 && value <= kLongestFixtureValue;
            parsed.mShape.mBonusInterval = value;
        } else if (item == "chain" || item == "target") {
            ok = Number(a, value) && value >= 1 && value <= kLongestFixtureValue;
            (item == "chain" ? parsed.mShape.mChainLength : parsed.mShape.mScoreTarget) = value;
        } else if (item == "end") {
            ok = a == "won" || a == "lost";
            parsed.mEnd = a == "won" ? OUTCOME_WON : OUTCOME_LOST;
        } else if (item == "sweep") {
            // In the order first, every, count, left, right, y, step. The count is compared with
            // what remains of the shot limit, so no sum can overflow, and the end of the sweep is
            // worked out in 64 bits before it is accepted.
            int32_t v[7] = {};
            ok = Number(a, v[0]);
            for (int i = 1; ok && i < 7; ++i)
                ok = (words >> b) && Number(b, v[i]);
            // Apart by two updates at least, as the press and the release
            // take one each.
            ok = ok && v[0] >= 1 && v[1] >= 2 && v[2] >= 0 && v[2] <= kMostSweepShots - sweepShots && v[3] <= v[4]
                && static_cast<int64_t>(v[0]) + static_cast<int64_t>(v[1]) * v[2] < kLastSweepUpdate;
            if (ok) {
                sweeps.push_back(SweepEvents(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
                sweepShots += v[2];
            }
        } else if (item == "digest") {
            int32_t update = 0;
            uint64_t digest = 0;
            ok = Number(a, update) && (words >> b) && Number(b, digest, 16);
            parsed.mDigests.emplace_back(update, digest);
        } else {
            error = "line " + std::to_string(number) + ": unknown item \"" + item + "\"";
            return false;
        }
        // Shared by the setting items: a word left over makes the line bad, so "seed 5 6" is
        // refused.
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
    // Sweep events also go into the script text, after the numbered lines, so mScript holds the
    // same input as mEvents though not in update order.
    for (const std::vector<ScriptEvent>& sweep : sweeps) {
        for (const ScriptEvent& event : sweep) {
            parsed.mEvents.push_back(event);
            script += ScriptLine(event) + '\n';
        }
    }
    // Stable, because events of one update must keep their order: a written event stays before a
    // sweep's, and a sweep's move before its press.
    std::stable_sort(parsed.mEvents.begin(), parsed.mEvents.end(),
        [](const ScriptEvent& x, const ScriptEvent& y) { return x.mUpdate < y.mUpdate; });
    parsed.mScript = script;
    scenario = std::move(parsed);
    return true;
}

// Drops the lines that begin with "digest " and appends the new ones at the end; the other lines
// keep their order, and the last one gains a line break if it had none.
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
    std::vector<std::string>* dumps, ScenarioEnding* ending)
{
    return RunScenario(scenario, digests, error, dumps, ending, ScenarioHooks());
}

// Fails only when the level does not start, and then digests, dumps and ending are left untouched.
bool RunScenario(const Scenario& scenario, std::vector<std::pair<int32_t, uint64_t>>& digests, std::string& error,
    std::vector<std::string>* dumps, ScenarioEnding* ending, const ScenarioHooks& hooks)
{
    PlaySession session;
    // Must run before Start, since a hook may call SetDrawing, which has no use later.
    if (hooks.mBeforeStart)
        hooks.mBeforeStart(session);
    if (!session.Start(MakeFixtureLevel(scenario.mMode, scenario.mShape), scenario.mMode, scenario.mSeed, error))
        return false;
    session.SetScript(scenario.mEvents);
    digests.clear();
    if (dumps != nullptr)
        dumps->clear();
    for (int32_t update = 1; update <= scenario.mUpdates; ++update) {
        session.Step();
        if (hooks.mAfterStep)
            hooks.mAfterStep(session, update);
        // With an expected end, the run stops on either outcome, won or lost; the caller learns
        // which from ending. A run of 1200 updates is digested at 500, 1000 and 1200, one that
        // ends at 730 at 500 and 730, and one of 1000 has a single digest at its last update.
        const bool last = update == scenario.mUpdates || (scenario.mEnd != OUTCOME_PLAYING && session.Ended());
        if (update % kCheckpointPeriod == 0 || last) {
            std::string dump;
            digests.emplace_back(update, session.Digest(dumps != nullptr ? &dump : nullptr));
            if (dumps != nullptr)
                dumps->push_back(dump);
        }
        if (last)
            break;
    }
    if (ending != nullptr) {
        ending->mOutcome = session.Outcome();
        ending->mOutcomeUpdate = session.OutcomeUpdate();
        ending->mLastUpdate = session.Updates();
        ending->mEnded = session.Ended();
    }
    return true;
}

} // namespace Kolvi
