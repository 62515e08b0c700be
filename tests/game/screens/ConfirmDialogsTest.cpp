/*
 * Presses the buttons of the six confirmation dialogs and checks what each answer does to the
 * application, the profiles and the score tables. Open puts a dialog under DIALOG_CONFIRM and then
 * empties the application's records, so the calls and sounds found afterwards come from the answer
 * alone. Button 0 carries out the action; button 1, tried on the exit dialog, just closes it.
 * Profiles and scores are globals which the tests fill beforehand and read back after the answer.
 */
#include "support/game/DialogTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

// The answers of the six yes-or-no dialogs.

namespace {

using namespace Kolvi;
using namespace KolviTest;

using Calls = std::vector<std::string>;

// Profiles named in order, the one at index current current.
void SetProfiles(const std::vector<PlayerProfile>& profiles, size_t current)
{
    // gCurrentProfile is an iterator into gProfiles, and assign invalidates the old one, so the
    // list is filled first. The index must be below the number of profiles, since the iterator is
    // dereferenced for the name.
    gProfiles.assign(profiles.begin(), profiles.end());
    gCurrentProfile = std::next(gProfiles.begin(), static_cast<long>(current));
    // The header keeps its own count and its own copy of the current name, and both have to agree
    // with the list.
    gProfileHeader.mCount = static_cast<int32_t>(profiles.size());
    std::memcpy(gProfileHeader.mCurrentName, gCurrentProfile->mName, sizeof(gProfileHeader.mCurrentName));
}

std::vector<std::string> ProfileNames()
{
    std::vector<std::string> names;
    for (const PlayerProfile& p : gProfiles)
        names.emplace_back(p.mName);
    return names;
}

ScoreEntry Entry(const char* name, int32_t score)
{
    ScoreEntry entry;
    std::strncpy(entry.mName, name, sizeof(entry.mName) - 1);
    entry.mScore = score;
    return entry;
}

// Extra arguments go to the constructor after the application, for example the mode of
// CDialogClearScore. The records are emptied last so that nothing from the opening remains in
// them.
template <class D, class... Extra> D* Open(DialogTestApp& app, Extra... extra)
{
    auto* dialog = new D("head", "lines", &app, extra...);
    AddCentredDialog(app, dialog, DIALOG_CONFIRM);
    app.mEffects.clear();
    app.mCalls.clear();
    return dialog;
}

TEST(ConfirmDialogs, EveryButtonSoundsAndOnlyTheFirstTwoAnswer)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    auto* dialog = Open<CDialogExit>(app);
    // None of these ids is an answer. Each sounds and leaves the dialog open, and the same dialog
    // still accepts a real answer afterwards.
    for (int id : { 2, -1, 1000 })
        dialog->ButtonReleased(id);
    EXPECT_EQ(app.mEffects, std::vector<int>(3, SOUND_BUTTON));
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), dialog);
    EXPECT_TRUE(app.mCalls.empty());

    dialog->ButtonReleased(1);
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
    EXPECT_TRUE(app.mCalls.empty());
}

TEST(ConfirmDialogs, ExitShutsDownWithTheDialogStillOpen)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    auto* dialog = Open<CDialogExit>(app);
    dialog->ButtonReleased(0);
    EXPECT_EQ(app.mCalls, Calls({ "Shutdown" }));
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), dialog);
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_BUTTON }));
}

TEST(ConfirmDialogs, QuitSavesChangesScreensDropsTheGameAtOnceThenCloses)
{
    // The rows outlive the application, which deletes its screens.
    TestRow main, menu;
    DialogFixture f;
    DialogTestApp& app = f.App();
    InstallTestRow(app, SCREEN_MAIN_MENU, main);
    InstallTestRow(app, SCREEN_GAME_MENU, menu);
    app.mGame = app.MakeGameScreen(1);
    app.mWidgetManager->AddWidget(app.mGame);
    gCurrentGame = app.mGame; // as its level start does
    app.ShowScreen(SCREEN_GAME_MENU, 1, -1);
    auto* dialog = Open<CDialogQuit>(app);
    dialog->ButtonReleased(0);
    // The order matters: the game is saved while its screen still exists, and the screen is
    // dropped while the dialog is still open. Dropping first would leave nothing to save.
    EXPECT_EQ(app.mCalls, Calls({ "SaveGame", "ChangeScreen 2 2 10 -1", "DropScreen 7 (dialog open)" }));
    EXPECT_EQ(app.mGame, nullptr);
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
    EXPECT_EQ(main.mCreated, 1);

    // Without a game screen nothing is saved.
    auto* again = Open<CDialogQuit>(app);
    again->ButtonReleased(0);
    // mGame is null by now, so SaveGame is missing, but the request to drop the screen is still
    // made.
    EXPECT_EQ(app.mCalls, Calls({ "ChangeScreen 2 2 10 -1", "DropScreen 7 (dialog open)" }));
}

TEST(ConfirmDialogs, ClearScoreEmptiesOnlyItsTableAndAlwaysWritesTheFile)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    struct Case {
        int mMode;
        size_t mEntries;
    };
    // An empty, a short and a full table. The empty one shows that the file is written even when
    // there is nothing to clear.
    for (const Case& c : { Case { 1, 0 }, Case { 1, 3 }, Case { 2, 10 } }) {
        // Puts both numbers into one label: mode 2 with 10 entries reads 210.
        SCOPED_TRACE(c.mMode * 100 + static_cast<int>(c.mEntries));
        gHighScores.assign(3, HighScoreTable());
        for (size_t i = 0; i < c.mEntries; ++i)
            gHighScores[c.mMode].push_back(Entry("Ann", 1000 - static_cast<int32_t>(i)));
        // An entry in a table that is not being cleared, to show that it survives both in memory
        // and in the file.
        gHighScores[0].push_back(Entry("Kept", 77));
        // With the old file gone, finding one afterwards proves that this answer wrote it.
        std::filesystem::remove("highscore.dat");
        auto* dialog = Open<CDialogClearScore>(app, c.mMode);
        dialog->ButtonReleased(0);
        EXPECT_TRUE(gHighScores[c.mMode].empty());
        ASSERT_EQ(gHighScores[0].size(), 1u);
        EXPECT_TRUE(std::filesystem::exists("highscore.dat"));
        EXPECT_EQ(app.mCalls, Calls({ "RefreshScores " + std::to_string(c.mMode) }));
        EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
        // What was written reads back as the tables now stand.
        ASSERT_TRUE(LoadHighScores());
        EXPECT_TRUE(gHighScores[c.mMode].empty());
        EXPECT_EQ(gHighScores[0].size(), 1u);
    }
}

TEST(ConfirmDialogs, DeleteRemovesTheCurrentProfileAndRefillsThePlayerList)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    SetProfiles({ MakeProfile("Ann", 1), MakeProfile("Bob", 1), MakeProfile("Cid", 1) }, 1);
    auto* dialog = Open<CDialogDelete>(app);
    dialog->ButtonReleased(0);
    EXPECT_EQ(ProfileNames(), std::vector<std::string>({ "Ann", "Cid" }));
    // The iterator may be the end of the list after a deletion, so this must hold before it is
    // dereferenced.
    ASSERT_TRUE(HasCurrentProfile());
    // With Bob removed from the middle, Ann before him becomes current, not Cid, who moves into
    // his place.
    EXPECT_STREQ(gCurrentProfile->mName, "Ann");
    EXPECT_EQ(app.mCalls, Calls({ "RefreshPlayerList" }));
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);

    // The last one goes too.
    SetProfiles({ MakeProfile("Zed", 1) }, 0);
    Open<CDialogDelete>(app)->ButtonReleased(0);
    EXPECT_TRUE(gProfiles.empty());
    EXPECT_FALSE(HasCurrentProfile());
}

// Fills one mode with values that differ from a fresh start, such as 1 life against 3 and level 7
// against 1, so a field that a reset misses shows up.
PlayerProfile ProfileInPlay(int mode, int32_t score)
{
    PlayerProfile p = MakeProfile("Bob", 1);
    p.mScore[mode] = score;
    p.mLives[mode] = 1;
    p.mGold[mode] = 40;
    p.mStage[mode] = 4;
    p.mLevel[mode] = 7;
    p.mPass[mode] = 2;
    p.mDifficulty[mode] = 2;
    std::strcpy(p.mSavedGame[mode], "save/Bob2471.sav");
    return p;
}

// Covers only what the two restarting dialogs have in common. Stage, level and pass depend on the
// dialog, so the callers check those. A profile must be current, as the iterator is dereferenced.
void ExpectModeBlockReset(int mode)
{
    const PlayerProfile& p = *gCurrentProfile;
    EXPECT_EQ(p.mScore[mode], 0);
    EXPECT_EQ(p.mLives[mode], 3);
    EXPECT_EQ(p.mGold[mode], 0);
    EXPECT_EQ(p.mSavedGame[mode][0], '\0');
}

TEST(ConfirmDialogs, DelScoreEntersTheScoreThenStartsTheModeAnew)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    SetProfiles({ ProfileInPlay(MODE_ARCADE, 5000) }, 0);
    gHighScores.assign(3, HighScoreTable());
    gHighScores[MODE_ARCADE].push_back(Entry("Ann", 9000));
    gHighScores[MODE_ARCADE].push_back(Entry("Cid", 100));
    auto* dialog = Open<CDialogDelScore>(app, static_cast<int>(MODE_ARCADE));
    dialog->ButtonReleased(0);
    // Entered between the two; a short table is filled up to ten.
    ASSERT_EQ(gHighScores[MODE_ARCADE].size(), 10u);
    EXPECT_STREQ(gHighScores[MODE_ARCADE][1].mName, "Bob");
    EXPECT_EQ(gHighScores[MODE_ARCADE][1].mScore, 5000);
    EXPECT_EQ(gHighScores[MODE_ARCADE][2].mScore, 100);
    ExpectModeBlockReset(MODE_ARCADE);
    EXPECT_EQ(gCurrentProfile->mStage[MODE_ARCADE], 1);
    EXPECT_EQ(gCurrentProfile->mLevel[MODE_ARCADE], 1);
    EXPECT_EQ(gCurrentProfile->mPass[MODE_ARCADE], 0);
    EXPECT_EQ(app.mCalls, Calls({ "ChangeScreen 1 5 14 -1" }));
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
}

TEST(ConfirmDialogs, DelScoreWithAScoreTooLowLeavesTheTableButResetsTheMode)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    // The lowest of the ten entries is 10000 - 9 = 9991, so 50 finds no place.
    SetProfiles({ ProfileInPlay(MODE_ACTION, 50) }, 0);
    gHighScores.assign(3, HighScoreTable());
    for (int i = 0; i < 10; ++i)
        gHighScores[MODE_ACTION].push_back(Entry("Top", 10000 - i));
    // A copy, since the answer works on the table itself.
    const HighScoreTable before = gHighScores[MODE_ACTION];
    Open<CDialogDelScore>(app, static_cast<int>(MODE_ACTION))->ButtonReleased(0);
    ASSERT_EQ(gHighScores[MODE_ACTION].size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(gHighScores[MODE_ACTION][i].mScore, before[i].mScore);
    ExpectModeBlockReset(MODE_ACTION);
    EXPECT_EQ(gCurrentProfile->mStage[MODE_ACTION], 1);
}

TEST(ConfirmDialogs, MapRestartsAtTheChosenLevelKeepingTheDifficulty)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    // The level number and the application's stage count from 0, while the stage and level kept in
    // the profile count from 1.
    struct Case {
        int mLevelNumber;
        int mPass;
        int mShownStage; // the application's mStage
        int mStage;
        int mLevel;
        Calls mCalls;
    };
    // Ten levels make a stage: 23 gives stage 23 / 10 + 1 = 3 and level 23 % 10 + 1 = 4, and 9 is
    // still stage 1, level 10. ChangeStage is called only when the application shows another
    // stage: stage 3 is its number 2, so the third row, which already shows 2, goes straight to
    // the start.
    const Case cases[] = {
        { 23, 2, 0, 3, 4, { "ChangeStage 2", "StartFromMap" } },
        { 9, 1, 4, 1, 10, { "ChangeStage 0", "StartFromMap" } },
        { 23, 3, 2, 3, 4, { "StartFromMap" } },
        { 0, 0, 0, 1, 1, { "StartFromMap" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLevelNumber * 10 + c.mShownStage);
        // Each row needs a new profile, because the previous answer has reset the old one.
        SetProfiles({ ProfileInPlay(MODE_ADVENTURE, 0) }, 0);
        gHighScores.assign(3, HighScoreTable());
        app.mStage = c.mShownStage;
        Open<CDialogMap>(app, c.mLevelNumber, c.mPass, static_cast<int>(MODE_ADVENTURE))->ButtonReleased(0);
        const PlayerProfile& p = *gCurrentProfile;
        EXPECT_EQ(p.mStage[MODE_ADVENTURE], c.mStage);
        EXPECT_EQ(p.mLevel[MODE_ADVENTURE], c.mLevel);
        EXPECT_EQ(p.mPass[MODE_ADVENTURE], c.mPass);
        // 2 is the value ProfileInPlay stored; the restart leaves it alone.
        EXPECT_EQ(p.mDifficulty[MODE_ADVENTURE], 2);
        ExpectModeBlockReset(MODE_ADVENTURE);
        EXPECT_EQ(app.mCalls, c.mCalls);
        EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
    }
}

TEST(ConfirmDialogs, WithoutAProfileTheAnswersStillEndTheDialog)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    gProfiles.clear();
    // The end iterator stands for having no current profile.
    gCurrentProfile = gProfiles.end();
    Open<CDialogDelete>(app)->ButtonReleased(0);
    Open<CDialogDelScore>(app, 0)->ButtonReleased(0);
    Open<CDialogMap>(app, 12, 0, 0)->ButtonReleased(0);
    // 7 is beyond the three tables the other tests set up, so the answer also has to cope with a
    // mode out of range.
    Open<CDialogClearScore>(app, 7)->ButtonReleased(0);
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
}

} // namespace
