// vorns-playrun <level> <mode> <seed> <script> [updates] [--dump] [--draw]
// vorns-playrun --scenario <file> [--dump] [--draw]
//
// Plays the level file in the mode (adventure, arcade, action or 0-2) from
// the seed, with the script's input, headless, and prints the digest of the
// game's state every 500 updates and after the last one ("update digest"), or
// with --dump the text of the state at those points. A scenario file plays on
// the fixture level it describes, and the last line says how the level went
// ("won at 4210, ended at 4708"). With --draw a frame is drawn after every 9
// updates, as the main loop does, and the last line counts the frames and
// the Rand draws made while drawing; any such draw fails the run.
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/LevelData.h"
#include "game/play/testing/DrawnRun.h"
#include "game/play/testing/PlaySession.h"
#include "game/play/testing/Scenario.h"
#include "platform/system/SystemPlatform.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& text)
{
    std::fprintf(stderr, "vorns-playrun: %s\n", text.c_str());
    return 1;
}

// Prints what a drawn run drew; false when a frame drew from the generator.
bool ReportDrawing(const Kolvi::DrawOption& draw)
{
    std::printf("drew %d frames, %d Rand draws\n", draw.mFrames, draw.mRandDraws);
    return draw.mRandDraws == 0;
}

template <typename T> bool Number(const std::string& word, T& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return !word.empty() && result.ec == std::errc() && result.ptr == end;
}

int RunScenarioFile(const std::string& path, bool dump, bool drawn)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    Kolvi::Scenario scenario;
    std::string error;
    if (!Kolvi::ParseScenario(text.str(), scenario, error))
        return Fail(path + ": " + error);
    std::vector<std::pair<int32_t, uint64_t>> digests;
    std::vector<std::string> dumps;
    Kolvi::ScenarioEnding ending;
    Kolvi::DrawOption draw;
    draw.mPeriod = drawn ? 9 : 0;
    if (!Kolvi::RunScenarioDrawn(scenario, digests, error, draw, dump ? &dumps : nullptr, &ending))
        return Fail(path + ": " + error);
    for (size_t i = 0; i < digests.size(); ++i) {
        const std::string digest = Kolvi::DigestText(digests[i].second);
        if (dump)
            std::printf("update %d digest %s\n%s", digests[i].first, digest.c_str(), dumps[i].c_str());
        else
            std::printf("%d %s\n", digests[i].first, digest.c_str());
    }
    std::printf("%s at %d, %s at %d\n", Kolvi::OutcomeName(ending.mOutcome), ending.mOutcomeUpdate,
        ending.mEnded ? "ended" : "stopped", ending.mLastUpdate);
    if (drawn && !ReportDrawing(draw))
        return Fail("drawing a frame drew from the random generator");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The level and its layouts are read through the platform's files axis,
    // and a missing image is reported in the platform's error box.
    Kolvi::InstallSystemPlatform();
    std::vector<std::string> args;
    bool dump = false;
    bool drawn = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump")
            dump = true;
        else if (arg == "--draw")
            drawn = true;
        else
            args.push_back(arg);
    }
    if (args.size() == 2 && args[0] == "--scenario")
        return RunScenarioFile(args[1], dump, drawn);
    if (args.size() < 4 || args.size() > 5)
        return Fail("usage: vorns-playrun <level> <mode> <seed> <script> [updates] [--dump] [--draw]\n"
                    "       vorns-playrun --scenario <file> [--dump] [--draw]");
    const std::string& levelFile = args[0];
    const int mode = Kolvi::ModeByName(args[1]);
    if (mode < 0)
        return Fail("unknown mode \"" + args[1] + "\"");
    uint32_t seed = 0;
    if (!Number(args[2], seed))
        return Fail("bad seed \"" + args[2] + "\"");
    int32_t updates = 2000;
    if (args.size() == 5 && (!Number(args[4], updates) || updates < 1))
        return Fail("bad number of updates \"" + args[4] + "\"");

    std::ifstream scriptFile(args[3], std::ios::binary);
    if (!scriptFile)
        return Fail(args[3] + ": cannot be read");
    std::ostringstream scriptText;
    scriptText << scriptFile.rdbuf();
    std::vector<Kolvi::ScriptEvent> events;
    std::string error;
    if (!Kolvi::ParseScript(scriptText.str(), events, error))
        return Fail(args[3] + ": " + error);

    Kolvi::LevelData probe;
    if (!Kolvi::LoadLevel(levelFile.c_str(), &probe, 0, 800, 600, false))
        return Fail(levelFile + ": not a readable level file");

    Kolvi::PlaySession session;
    session.SetDrawing(drawn);
    if (!session.StartFromFile(levelFile, mode, seed, Kolvi::SessionProfile(), error))
        return Fail(levelFile + ": " + error);
    session.SetScript(events);
    Kolvi::DrawOption draw;
    Kolvi::MemoryImage screen;
    for (int32_t update = 1; update <= updates; ++update) {
        session.Step();
        if (drawn && update % draw.mPeriod == 0) {
            draw.mRandDraws += Kolvi::DrawSessionFrame(session, screen);
            ++draw.mFrames;
        }
        if (update % Kolvi::kCheckpointPeriod != 0 && update != updates)
            continue;
        std::string text;
        const uint64_t digest = session.Digest(dump ? &text : nullptr);
        if (dump)
            std::printf("update %d digest %s\n%s", update, Kolvi::DigestText(digest).c_str(), text.c_str());
        else
            std::printf("%d %s\n", update, Kolvi::DigestText(digest).c_str());
    }
    if (drawn && !ReportDrawing(draw))
        return Fail("drawing a frame drew from the random generator");
    return 0;
}
