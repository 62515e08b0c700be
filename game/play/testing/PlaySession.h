#pragma once

#include "game/foundation/LevelData.h"
#include "game/play/testing/PlayContext.h"
#include "game/play/testing/PlayScript.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

class CGame;
class FlyingVorns;

// How a session's level went so far.
enum PlayOutcome {
    OUTCOME_PLAYING,
    OUTCOME_WON, // the win banner came; ended once the game asked for the next level
    OUTCOME_LOST, // the chains reached the end; ended once a life was taken or the game was over
};

// The profile a session plays with, for its mode.
struct SessionProfile {
    int32_t mPass = 0;
    int32_t mStage = 1;
    int32_t mLevel = 1;
    int32_t mDifficulty = 1;
    int32_t mLives = 3;
    int32_t mGold = 0;
    int32_t mScore = 0;
};

// One headless game: a work folder of its own (the working folder while the
// session lives) with the level file, the recording context, the game screen
// started as the loading dialog starts it, and the updates run with a
// script's input.
class PlaySession {
public:
    PlaySession();
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Writes the level where the profile points, resets the game's globals,
    // seeds the generator and starts the level; false with the reason when
    // the level does not start.
    bool Start(const LevelData& level, int mode, uint32_t seed, const SessionProfile& profile, std::string& error);
    bool Start(const LevelData& level, int mode, uint32_t seed, std::string& error)
    {
        return Start(level, mode, seed, SessionProfile(), error);
    }

    // The same with the bytes of a level file, copied to where the profile
    // points.
    bool StartFromFile(const std::string& levelFile, int mode, uint32_t seed, const SessionProfile& profile,
        std::string& error);

    // Before Start: the context gets the art only drawing reads, painted
    // (PlayContext::AddDrawingArt).
    void SetDrawing(bool drawing) { mDrawing = drawing; }

    // The script's events, sorted by update.
    void SetScript(std::vector<ScriptEvent> events) { mScript = std::move(events); }
    // One update: the events of that update, then the game's tick.
    void Step();
    void Run(int32_t updates);
    int32_t Updates() const { return mUpdates; }

    // The first outcome the updates reached, and whether the level is over:
    // the game left it for the next one, restarted it for a lost life or
    // stopped at game over.
    PlayOutcome Outcome() const { return mOutcome; }
    bool Ended() const { return mEnded; }
    // The update at which the outcome came (0 while playing).
    int32_t OutcomeUpdate() const { return mOutcomeUpdate; }

    // The digest of the state now; with dump, also its text.
    uint64_t Digest(std::string* dump = nullptr) const;

    CGame* Game() { return mGame.get(); }
    PlayContext& Context() { return *mContext; }
    const std::filesystem::path& Folder() const { return mFolder; }

private:
    bool Begin(const LevelData* level, const std::string& levelFile, int mode, uint32_t seed,
        const SessionProfile& profile, std::string& error);

    std::filesystem::path mFolder;
    std::filesystem::path mPreviousFolder;
    std::unique_ptr<PlayContext> mContext;
    std::unique_ptr<CGame> mGame;
    // The game's flyers as the application makes them.
    std::unique_ptr<FlyingVorns> mGameFlyers;
    std::vector<ScriptEvent> mScript;
    size_t mNextEvent = 0;
    int32_t mUpdates = 0;
    int32_t mMode = 0;
    int32_t mStartLives = 0;
    PlayOutcome mOutcome = OUTCOME_PLAYING;
    int32_t mOutcomeUpdate = 0;
    bool mEnded = false;
    bool mDrawing = false;

    void Observe();
};

} // namespace Kolvi
