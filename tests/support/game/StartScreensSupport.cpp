/*
 * Runs the application with its screen and stage changes written down, for tests of the screens
 * before a game. StartScreenFixture puts a RecordingGameApp into the general fixture, loads it and
 * sets one profile and a mode. Arrive brings a screen into view and empties the records, so a test
 * then sees what its own actions caused. SetText and RemoveText edit the loaded text table in
 * place and undo nothing.
 */
#include "support/game/StartScreensSupport.h"

#include "game/foundation/BaseMenu.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/GameGlobals.h"

#include <algorithm>
#include <cstring>

namespace KolviTest {

using namespace Kolvi;

void RecordingGameApp::ChangeScreen(int slide, ScreenId newScreen, ScreenId oldScreen, int extra)
{
    // Recorded before the switch, so a change made during the switch comes later in the list.
    mChanges.push_back(std::to_string(slide) + " " + std::to_string(newScreen) + " " + std::to_string(oldScreen) + " "
        + std::to_string(extra));
    if (mForward)
        GameApp::ChangeScreen(slide, newScreen, oldScreen, extra);
}

void RecordingGameApp::OpenGameScreen(int, int) { }

void RecordingGameApp::ChangeStage(int stage)
{
    mStageChanges.push_back(stage);
    // Forwarded whatever mForward says; that flag holds back screen changes alone.
    GameApp::ChangeStage(stage);
}

void SetText(GameApp& app, const char* key, const std::string& text)
{
    std::vector<TextEntry>& texts = app.mEngineResource->mTexts;
    auto entry = std::find_if(texts.begin(), texts.end(), [key](const TextEntry& e) { return std::strcmp(e.mKey, key) == 0; });
    if (entry == texts.end()) {
        texts.emplace_back();
        // Growing the vector may move its entries, so the position is taken anew.
        entry = texts.end() - 1;
        std::strncpy(entry->mKey, key, sizeof(entry->mKey) - 1);
    }
    // The copy below stops one byte short of the field, so this zero is what ends a text that
    // fills it.
    std::memset(entry->mText, 0, sizeof(entry->mText));
    std::strncpy(entry->mText, text.c_str(), sizeof(entry->mText) - 1);
}

void RemoveText(GameApp& app, const char* key)
{
    std::vector<TextEntry>& texts = app.mEngineResource->mTexts;
    // Drops every entry with the key, while SetText changes the first one it finds.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                    [key](const TextEntry& e) { return std::strcmp(e.mKey, key) == 0; }),
        texts.end());
}

PlayerProfile FreshProfile(const char* name)
{
    PlayerProfile profile = MakeProfile(name, 1);
    for (int mode = 0; mode < kModeCount; ++mode) {
        profile.mMaxStage[mode] = 1;
        profile.mMaxLevel[mode] = 1;
    }
    return profile;
}

StartScreenFixture::StartScreenFixture(const PlayerProfile& profile, int mode)
{
    // Set before Start, which makes an application of its own when there is none yet. The cast
    // below relies on this too.
    f.mApp = std::make_unique<RecordingGameApp>();
    app = static_cast<RecordingGameApp*>(f.mApp.get());
    f.Start();
    f.Load();
    app->HideCompanyLogo();
    // After the start and load, so the given profile replaces whatever they left in the list.
    SetProfile(profile);
    gGameMode = mode;
    ClearRecords();
}

void StartScreenFixture::SetProfile(const PlayerProfile& profile)
{
    gProfiles.clear();
    gProfiles.push_back(profile);
    gCurrentProfile = gProfiles.begin();
}

PlayerProfile& StartScreenFixture::Profile()
{
    return *gCurrentProfile;
}

CBaseMenu* StartScreenFixture::Arrive(ScreenId id, int extra)
{
    if (!app->ShowScreen(id, SLIDE_LEFT, extra))
        return nullptr;
    CBaseMenu* screen = app->GetScreen(id);
    for (int i = 0; i < 200 && screen->mSlideX != 0; ++i)
        f.Tick();
    ClearRecords();
    return screen;
}

int StartScreenFixture::TickUntilIdle()
{
    int ticks = 0;
    // A result of 2000 means the bound was reached, perhaps with the landscape still busy; 0 means
    // it was idle already.
    while (app->IsLandscapeBusy() && ticks < 2000) {
        f.Tick();
        ++ticks;
    }
    return ticks;
}

void StartScreenFixture::ClearRecords()
{
    app->mChanges.clear();
    app->mStageChanges.clear();
    app->mEffects.clear();
    app->mMusic->ClearCalls();
}

int StartScreenFixture::Effects(int id) const
{
    return static_cast<int>(std::count(app->mEffects.begin(), app->mEffects.end(), id));
}

} // namespace KolviTest
