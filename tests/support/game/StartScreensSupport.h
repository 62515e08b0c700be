#pragma once

#include "support/game/GameAppTestSupport.h"

#include <string>
#include <vector>

namespace KolviTest {

// The application with every screen change recorded as "slide new old
// extra"; the game screen is never made (its change is only recorded).
// mForward off records without switching.
class RecordingGameApp : public TestGameApp {
public:
    void ChangeScreen(int slide, Kolvi::ScreenId newScreen, Kolvi::ScreenId oldScreen, int extra) override;
    void OpenGameScreen(int slide, int oldScreen) override;
    void ChangeStage(int stage) override;

    std::vector<std::string> mChanges;
    std::vector<int> mStageChanges;
    bool mForward = true;
};

// Started and loaded with the company logo gone and one current profile
// (the one given, written field by field by the test).
struct StartScreenFixture {
    GameAppFixture f;
    RecordingGameApp* app = nullptr;

    explicit StartScreenFixture(const Kolvi::PlayerProfile& profile, int mode = 0);
    Kolvi::PlayerProfile& Profile();
    // Replaces the one profile (the mode stays).
    void SetProfile(const Kolvi::PlayerProfile& profile);
    // Shows the screen and lets it slide into view; clears the records.
    Kolvi::CBaseMenu* Arrive(Kolvi::ScreenId id, int extra = -1);
    // Ticks until the landscape is idle; the ticks taken.
    int TickUntilIdle();
    // Clears the recorded changes, effects and music calls.
    void ClearRecords();
    int Effects(int id) const;
};

// Sets (or adds) the text of key in the application's text table.
void SetText(Kolvi::GameApp& app, const char* key, const std::string& text);
void RemoveText(Kolvi::GameApp& app, const char* key);

// A profile named name, every mode at pass 0, stage 1, level 1 with
// maxStage and maxLevel 1.
Kolvi::PlayerProfile FreshProfile(const char* name);

} // namespace KolviTest
