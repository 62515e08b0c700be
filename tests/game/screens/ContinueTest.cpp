/*
 * Brings up the continue screen for a profile and checks its texts and its three buttons. Texts
 * lists the lines the screen built on arrival, and SavedGameFixture adds a save file that passes
 * the check. Button 1 then starts the saved game, on the next update or once the landscape shows
 * the saved stage, or goes to the map if the save does not check out. Button 0 goes back and
 * button 2 asks before starting anew. The tests compare the screen changes, sounds and music calls
 * that the application records.
 */
#include "support/game/StartScreensSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"
#include "game/play/SavedGameName.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/SkillMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

// The continue screen: its texts, built once, and the ways on from it.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// The texts of the screen in drawing order.
std::vector<std::string> Texts(const CContinueMenu& screen)
{
    std::vector<std::string> texts;
    for (const auto& text : screen.mTexts)
        texts.push_back(text.mText);
    return texts;
}

// Stage and level are set for arcade mode only, the mode these tests open the screen in.
PlayerProfile StageProfile(const char* name, int stage, int level)
{
    PlayerProfile profile = FreshProfile(name);
    profile.mStage[MODE_ARCADE] = stage;
    profile.mLevel[MODE_ARCADE] = level;
    return profile;
}

TEST(ContinueScreen, TextsOfTheProfile)
{
    PlayerProfile profile = StageProfile("abc", 2, 3);
    profile.mPass[MODE_ARCADE] = 1;
    profile.mDifficulty[MODE_ARCADE] = 0;
    profile.mScore[MODE_ARCADE] = 1234567;
    StartScreenFixture s(profile, MODE_ARCADE);
    SetText(*s.app, "stage", "Stage");
    // The key is made of stage, level and pass plus one: the stored pass 1 gives the final 2. The
    // next test leaves the pass at 0 and its key ends in 1.
    SetText(*s.app, "name_stage_2_3_2", "Sunny Ridge");
    SetText(*s.app, "diff_text", "Difficulty:");
    SetText(*s.app, "beginner", "Beginner");
    auto* screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->mStageLine, "Stage 2 - 3");
    EXPECT_STREQ(screen->mDifficultyLine, "Difficulty: Beginner");
    const std::vector<std::string> texts = Texts(*screen);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[2], "Stage 2 - 3");
    EXPECT_EQ(texts[3], "Sunny Ridge");
    EXPECT_EQ(texts[4], "Difficulty: Beginner");
    EXPECT_EQ(texts[6], "1,234,567");

    // Built once: a change of the profile while shown is not reflected.
    s.Profile().mScore[MODE_ARCADE] = 5;
    s.f.Tick(3);
    EXPECT_EQ(Texts(*screen), texts);
}

TEST(ContinueScreen, MissingLevelNameAndUnknownDifficulty)
{
    PlayerProfile profile = StageProfile("abc", 2, 3);
    // 7 has no difficulty name. The line becomes empty but is still added as a text.
    profile.mDifficulty[MODE_ARCADE] = 7;
    StartScreenFixture s(profile, MODE_ARCADE);
    // A missing level name, unlike an empty difficulty line, adds no text at all, which makes six
    // instead of seven.
    RemoveText(*s.app, "name_stage_2_3_1");
    auto* screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
    EXPECT_STREQ(screen->mDifficultyLine, "");
    // Title, question, stage, difficulty (empty), score caption, score.
    EXPECT_EQ(Texts(*screen).size(), 6u);
}

TEST(ContinueScreen, ScoresAreGrouped)
{
    struct Case {
        int mScore;
        const char* mSeparator;
        const char* mShown;
    };
    // Groups of three are counted from the right: 999 is the largest number without a separator
    // and 1000 the first with one.
    const Case cases[] = { { 0, ",", "0" }, { 999, ",", "999" }, { 1000, ",", "1,000" },
        { 1234567, ",", "1,234,567" }, { 1234567, ".", "1.234.567" } };
    StartScreenFixture s(StageProfile("abc", 1, 1), MODE_ARCADE);
    for (const Case& c : cases) {
        s.Profile().mScore[MODE_ARCADE] = c.mScore;
        gDigitSeparator[0] = c.mSeparator[0];
        // The texts are built on arrival, so each score needs a new arrival to be shown.
        auto* screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
        EXPECT_EQ(Texts(*screen).back(), c.mShown);
    }
}

TEST(ContinueScreen, LongTextsAreCutToTheirLines)
{
    PlayerProfile profile = StageProfile("abc", 2, 3);
    profile.mDifficulty[MODE_ARCADE] = 2;
    StartScreenFixture s(profile, MODE_ARCADE);
    SetText(*s.app, "stage", std::string(128, 's'));
    SetText(*s.app, "diff_text", std::string(128, 'd'));
    SetText(*s.app, "expert", std::string(128, 'e'));
    auto* screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
    // The caption alone fills the line, 31 characters here and 47 in the difficulty line. What
    // would follow it, the numbers or the difficulty name, is cut off.
    EXPECT_EQ(std::string(screen->mStageLine), std::string(31, 's'));
    EXPECT_EQ(std::string(screen->mDifficultyLine), std::string(47, 'd'));
}

// A profile "abc" with a saved arcade game at pass 0, stage 2, level 3 whose
// file checks out.
struct SavedGameFixture {
    StartScreenFixture s;
    CContinueMenu* screen = nullptr;
    std::string path;

    explicit SavedGameFixture(int stage = 2, const char* name = "abc")
        : s(StageProfile(name, stage, 3), MODE_ARCADE)
    {
        Prepare(stage, name);
    }
    // A new profile and save, and a new screen.
    void Prepare(int stage, const char* name)
    {
        // The steps build on each other: the entry name comes from the profile, the path from the
        // entry, and the file is written to that path. Changing the profile later without a new
        // entry would leave the two in disagreement.
        s.SetProfile(StageProfile(name, stage, 3));
        const std::string entry = SavedGameName(s.Profile(), MODE_ARCADE);
        std::strncpy(s.Profile().mSavedGame[MODE_ARCADE], entry.c_str(), 63);
        path = SavedGamePath(entry);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The magic, then two equal words: they XOR to zero.
        WriteSave(std::string("VORN") + std::string("\x12\x34\x56\x78\x12\x34\x56\x78", 8));
        gContinueSavedGame = false;
        s.app->mMusic->mPlaying = { 3, 4 };
        // Each call replaces the screen pointer, so a test must press buttons on g.screen and not
        // on a pointer it kept from before.
        screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
    }
    void WriteSave(const std::string& bytes) const
    {
        // Without a path there is no file to write.
        if (path.empty())
            return;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Counts the requests to open the game, so a start that was made twice shows as 2.
    int GameOpenings() const
    {
        return static_cast<int>(std::count(s.app->mChanges.begin(), s.app->mChanges.end(), "1 7 14 -1"));
    }
};

TEST(ContinueScreen, SavedGameOnTheCurrentStageOpensOnTheNextUpdate)
{
    SavedGameFixture g;
    // The profile's stage 2 is the application's 1, which counts from 0. The right landscape is
    // already there and no stage change is needed.
    g.s.app->mStage = 1;
    g.screen->ButtonReleased(1);
    EXPECT_TRUE(gContinueSavedGame);
    // The press only notes the start; the screen change comes from the next update.
    EXPECT_TRUE(g.screen->mPendingStart);
    EXPECT_TRUE(g.s.app->mStageChanges.empty());
    EXPECT_TRUE(g.s.app->mChanges.empty());
    EXPECT_EQ(g.s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
    g.s.f.Tick();
    EXPECT_EQ(g.s.app->mChanges, std::vector<std::string>({ "1 7 14 -1" }));
    EXPECT_EQ(g.s.app->mMusic->Calls(), std::vector<std::string>({ "FadeOut 3 0 0.02" }));
    EXPECT_FALSE(g.screen->mPendingStart);
    // Further updates must not repeat the request.
    g.s.f.Tick(5);
    EXPECT_EQ(g.GameOpenings(), 1);
}

TEST(ContinueScreen, SavedGameOnAnotherStageWaitsForTheCrossFade)
{
    SavedGameFixture g(4);
    ASSERT_EQ(g.s.app->mStage, 0);
    g.screen->ButtonReleased(1);
    EXPECT_EQ(g.s.app->mStageChanges, std::vector<int>({ 3 }));
    ASSERT_TRUE(g.s.app->mDecor->mFading);
    // Cleared after the press, so the records checked below hold only what happened during and
    // after the wait.
    g.s.ClearRecords();
    int ticks = 0;
    // The limit ends the loop if the fade never does.
    while (g.s.app->mDecor->mFading && ticks < 1000) {
        // While a start is pending the other two buttons have to be ignored altogether: no screen
        // change, no dialog and, as the sound check below shows, no button sound.
        g.screen->ButtonReleased(0);
        g.screen->ButtonReleased(2);
        g.s.f.Tick();
        if (g.s.app->mDecor->mFading) {
            EXPECT_EQ(g.GameOpenings(), 0);
        }
        ++ticks;
    }
    EXPECT_GE(ticks, 100);
    // Only the slide of the change to the game was heard.
    EXPECT_EQ(g.s.app->mEffects, std::vector<int>({ SOUND_SLIDE }));
    EXPECT_EQ(g.s.app->mStage, 3);
    // The fade can end in a tick in which the game has not opened yet; the start then follows in
    // the next one.
    if (g.GameOpenings() == 0)
        g.s.f.Tick();
    EXPECT_EQ(g.s.app->mChanges, std::vector<std::string>({ "1 7 14 -1" }));
}

TEST(ContinueScreen, PressedWhileTheLandscapePansTheGameWaitsForTheStage)
{
    SavedGameFixture g(3);
    // The pan is already heading for 2, the application's number for the saved stage 3. The start
    // has to wait for it to arrive.
    g.s.app->StartLandscapePan(2, SLIDE_LEFT);
    ASSERT_TRUE(g.s.app->IsLandscapeBusy());
    g.screen->ButtonReleased(1);
    int ticks = 0;
    while (g.GameOpenings() == 0 && ticks < 3000) {
        g.s.f.Tick();
        ++ticks;
        if (g.GameOpenings() == 0)
            continue;
        // Looked at in the very tick the game opens: the stage must have been reached and no fade
        // may be running.
        EXPECT_EQ(g.s.app->mStage, 2);
        EXPECT_FALSE(g.s.app->mDecor->mFading);
    }
    EXPECT_EQ(g.GameOpenings(), 1);
    EXPECT_EQ(g.s.app->mStage, 2);
}

TEST(ContinueScreen, AnUncheckedSaveGoesToTheMap)
{
    enum Fault { FAULT_FLIPPED_BIT, FAULT_OTHER_ENTRY, FAULT_UNSAFE_NAME, FAULT_SLASH_NAME };
    SavedGameFixture g;
    g.s.app->mForward = false;
    for (Fault fault : { FAULT_FLIPPED_BIT, FAULT_OTHER_ENTRY, FAULT_UNSAFE_NAME, FAULT_SLASH_NAME }) {
        SCOPED_TRACE(fault);
        const char* name = fault == FAULT_UNSAFE_NAME ? "../x" : fault == FAULT_SLASH_NAME ? "a/b" : "abc";
        // Each round begins with a good save, so the fault put in afterwards is the only
        // difference.
        g.Prepare(2, name);
        // The last byte is 0x79 instead of 0x78, so the two words differ in one bit and no longer
        // XOR to zero.
        if (fault == FAULT_FLIPPED_BIT)
            g.WriteSave(std::string("VORN") + std::string("\x12\x34\x56\x78\x12\x34\x56\x79", 8));
        // The entry of this profile contains 0231; this one has 0131 and so does not match the
        // profile's stage.
        if (fault == FAULT_OTHER_ENTRY)
            std::strcpy(g.s.Profile().mSavedGame[MODE_ARCADE], "save\\abc0131.sav");
        if (fault == FAULT_UNSAFE_NAME || fault == FAULT_SLASH_NAME) {
            // The entry as a careless saver would have built it.
            std::string raw = std::string("save\\") + name + "0231.sav";
            std::strcpy(g.s.Profile().mSavedGame[MODE_ARCADE], raw.c_str());
            // A valid-looking file where the raw entry would point.
            std::filesystem::create_directories("save/a");
            for (const char* file : { "x0231.sav", "save/a/b0231.sav" }) {
                std::ofstream out(file, std::ios::binary);
                // Eight zero bytes are two equal words, so the content would pass. Only the name
                // can be what sends the player to the map.
                out << std::string("VORN") + std::string(8, '\0');
            }
        }
        g.screen->ButtonReleased(1);
        EXPECT_EQ(g.s.app->mChanges, std::vector<std::string>({ "1 4 14 -1" }));
        EXPECT_FALSE(gContinueSavedGame);
        EXPECT_FALSE(g.screen->mPendingStart);
    }
}

TEST(ContinueScreen, BackGoesToTheMainMenu)
{
    StartScreenFixture s(StageProfile("abc", 1, 1), MODE_ARCADE);
    s.app->mForward = false;
    auto* screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
    ASSERT_EQ(screen->mButtons.size(), 3u);
    screen->ButtonReleased(0);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "2 2 14 -1" }));
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
}

TEST(ContinueScreen, StartAnewAsksFirst)
{
    StartScreenFixture s(StageProfile("abc", 1, 1), MODE_ARCADE);
    auto* screen = static_cast<CContinueMenu*>(s.Arrive(SCREEN_CONTINUE));
    screen->ButtonReleased(2);
    auto* dialog = dynamic_cast<CDialogDelScore*>(s.app->GetDialog(DIALOG_CONFIRM));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mX, 184);
    EXPECT_EQ(dialog->mY, 175);
    // Nothing changes until the question is answered.
    EXPECT_TRUE(s.app->mChanges.empty());
}

} // namespace
