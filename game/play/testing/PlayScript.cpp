/*
 * Turns a text of timed input lines into events and passes single events to a game. Parsing goes
 * line by line, checks each line completely, and hands over the list only if all lines are good,
 * sorted by update. Delivery is a plain mapping from event kind to one call on the game; when to
 * deliver is left to the caller, which can walk the sorted list once from front to back.
 */
#include "game/play/testing/PlayScript.h"

#include "game/play/Game.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace Kolvi {

namespace {

    bool ReadInt(std::istringstream& in, int32_t& value)
    {
        // The whole word must be the number: "12a" fails because parsing stops before its end,
        // "+5" because from_chars takes no plus sign, and a value too large for 32 bits by its
        // error code. "-5" is accepted, as a wheel delta needs.
        std::string word;
        if (!(in >> word))
            return false;
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data(), end, value);
        return result.ec == std::errc() && result.ptr == end;
    }

    bool ParseLine(const std::string& line, ScriptEvent& event, std::string& reason)
    {
        std::istringstream in(line);
        if (!ReadInt(in, event.mUpdate) || event.mUpdate < 1) {
            reason = "the update must be a number of 1 or more";
            return false;
        }
        std::string kind;
        if (!(in >> kind)) {
            reason = "no event kind";
            return false;
        }
        // The branches only note whether their arguments were read; the check at the end reports
        // for all of them.
        bool ok = true;
        if (kind == "move" || kind == "drag") {
            event.mKind = kind == "move" ? ScriptEvent::MOVE : ScriptEvent::DRAG;
            ok = ReadInt(in, event.mX) && ReadInt(in, event.mY);
        } else if (kind == "down" || kind == "up") {
            event.mKind = kind == "down" ? ScriptEvent::DOWN : ScriptEvent::UP;
            ok = ReadInt(in, event.mX) && ReadInt(in, event.mY) && ReadInt(in, event.mValue);
        } else if (kind == "wheel") {
            event.mKind = ScriptEvent::WHEEL;
            ok = ReadInt(in, event.mValue);
        } else if (kind == "key") {
            event.mKind = ScriptEvent::KEY;
            std::string key;
            ok = static_cast<bool>(in >> key);
            // A single character stands for itself, so "key 5" is the character 5 and "key #" the
            // hash sign, while "key #5" is code 5. A space can only be given as "#32", since
            // reading a word skips blanks.
            if (ok && key.size() == 1) {
                // Going through unsigned char keeps the value in 0 to 255 where plain char is
                // signed.
                event.mValue = static_cast<unsigned char>(key[0]);
            } else if (ok && key.size() > 1 && key[0] == '#') {
                const char* end = key.data() + key.size();
                const auto result = std::from_chars(key.data() + 1, end, event.mValue);
                ok = result.ec == std::errc() && result.ptr == end && event.mValue >= 0 && event.mValue < 256;
            } else {
                ok = false;
            }
        } else if (kind == "freeze") {
            event.mKind = ScriptEvent::FREEZE;
        } else if (kind == "thaw") {
            event.mKind = ScriptEvent::THAW;
        } else {
            reason = "unknown event \"" + kind + "\"";
            return false;
        }
        std::string rest;
        // A word left over is an error too, so "freeze 1" is refused.
        if (!ok || (in >> rest)) {
            reason = "bad arguments for \"" + kind + "\"";
            return false;
        }
        return true;
    }

} // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    // Collected apart, so that events keeps its old content when a line is bad.
    std::vector<ScriptEvent> parsed;
    for (int number = 1; std::getline(in, line); ++number) {
        // Lines ended in the Windows manner keep a carriage return after getline.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // The test is on the first character that is not blank, so an indented '#' also starts a
        // comment. Skipped lines still count in number, which keeps the error's line true to the
        // text.
        if (first == std::string::npos || line[first] == '#')
            continue;
        ScriptEvent event;
        std::string reason;
        if (!ParseLine(line, event, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        parsed.push_back(event);
    }
    // Lines may stand in any order. The stable sort keeps those of one update as written, so a
    // "move" before a "down" stays before it.
    std::stable_sort(parsed.begin(), parsed.end(),
        [](const ScriptEvent& a, const ScriptEvent& b) { return a.mUpdate < b.mUpdate; });
    events = std::move(parsed);
    return true;
}

void DeliverEvent(CGame& game, const ScriptEvent& event)
{
    switch (event.mKind) {
    case ScriptEvent::MOVE:
        game.MouseMove(event.mX, event.mY);
        break;
    case ScriptEvent::DRAG:
        game.MouseDrag(event.mX, event.mY);
        break;
    case ScriptEvent::DOWN:
        game.MouseDown(event.mX, event.mY, event.mValue);
        break;
    case ScriptEvent::UP:
        game.MouseUp(event.mX, event.mY, event.mValue);
        break;
    case ScriptEvent::WHEEL:
        game.MouseWheel(event.mValue);
        break;
    case ScriptEvent::KEY:
        game.KeyChar(static_cast<char>(event.mValue));
        break;
    case ScriptEvent::FREEZE:
        game.SetFrozen(true);
        break;
    case ScriptEvent::THAW:
        game.SetFrozen(false);
        break;
    }
}

} // namespace Kolvi
