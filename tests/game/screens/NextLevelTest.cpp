/*
 * Sets the global game state and the current profile, builds the statistics screen from them, and
 * reads back the texts, rectangles, file names and sounds it produced. The state has to be in
 * place before the screen is made, because file name, record line, tips and values are already
 * settled when construction returns. The reveal tests then count calls to Update, and the button
 * tests swap in test rows for the screens that the button opens. Tests that write a record delete
 * the records folder again, since a later check expects it to be absent.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/MenuNextLevel.h"
#include "support/game/ResultScreensSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

// The level statistics screen after a won level.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Returns an empty string when the file can't be opened, so callers that compare two reads must
// first make sure the file has content.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts digits from the right end, so the first group may be shorter than three.
std::string Grouped(const std::string& digits)
{
    // "1234567" -> "1" sep "234" sep "567"
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For "1234567" the remaining count is 6 at i = 1 and 3 at i = 4, which places the two
        // separators. The i > 0 test keeps a number such as "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += gDigitSeparator;
        out += digits[i];
    }
    return out;
}

class NextLevel : public LoadedAppTest {
protected:
    // With the default SLIDE_NONE the screen starts in place and takes its first reveal step on
    // the first update. SLIDE_LEFT makes it travel in first, which delays the steps and blocks the
    // button.
    std::unique_ptr<CMenuNextLevel> Make(int slide = SLIDE_NONE)
    {
        return std::make_unique<CMenuNextLevel>(&App(), slide, "nextlev");
    }
    // Writes the same values as current and furthest progress, so the level played counts as the
    // furthest one reached. A replay of an earlier level needs the fields set one by one, as the
    // button test does.
    void SetProgress(int mode, int pass, int stage, int level)
    {
        gGameMode = mode;
        Profile().mPass[mode] = Profile().mMaxPass[mode] = pass;
        Profile().mStage[mode] = Profile().mMaxStage[mode] = stage;
        Profile().mLevel[mode] = Profile().mMaxLevel[mode] = level;
    }
    // Asks the screen's own layout for the place, so expectations follow the layout data instead
    // of fixed pixels.
    static LayoutRect LayoutOf(CMenuNextLevel& screen, const char* key)
    {
        LayoutRect r;
        screen.GetRect(r, key);
        return r;
    }
};

bool Same(const LayoutRect& a, const LayoutRect& b)
{
    return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

// The player's record of the level the level start read: in the data
// folder (the working folder while the platform gives none), never in the
// level file.
const char kLevelFile[] = "data/levels/adventure/level2-7.lev";
// The path is relative, so the record lands under the working folder, and removing "records" there
// clears it.
const char kRecordFile[] = "records/adventure/level2-7.rec";

TEST_F(NextLevel, ABeatenRecordIsWrittenToThePlayersRecordOfTheLevelTheLevelStartRead)
{
    const std::string before = ReadFile(kLevelFile);
    // A missing level file would read as empty both times and make the unchanged check below pass
    // for nothing.
    ASSERT_GT(before.size(), 4u);
    // Pass 4, stage 5, level 7 leads to level2-7, so the first number in an adventure name is not
    // simply the stage.
    SetProgress(MODE_ADVENTURE, 4, 5, 7);
    gLevelData.mRecordScore = 12345;
    gTotalScore = 20000;
    auto screen = Make();
    EXPECT_STREQ(screen->mLevelFileName, kLevelFile);
    EXPECT_EQ(ReadFile(kLevelFile), before);
    // The score is stored as four bytes, lowest first: 20000 is 0x4E20, giving 20 4E 00 00. The
    // explicit length is needed because the zero bytes would otherwise end the string after two
    // characters.
    EXPECT_EQ(ReadFile(kRecordFile), std::string("\x20\x4e\x00\x00", 4));
    // Must stop the test on null, since the next line compares the pointer's text with a string.
    ASSERT_NE(screen->mTexts[CMenuNextLevel::TEXT_RECORD], nullptr);
    EXPECT_EQ(screen->mTexts[CMenuNextLevel::TEXT_RECORD], Text("new_record"));
    EXPECT_TRUE(Same(screen->mRects[CMenuNextLevel::RECT_RECORD], LayoutOf(*screen, "new_record")));
    std::filesystem::remove_all("records");
}

TEST_F(NextLevel, ScoreNotAboveTheRecordWritesNothingAndShowsTheOldRecord)
{
    const std::string before = ReadFile(kLevelFile);
    gLevelData.mRecordScore = 12345;
    // 12345 equals the record and 100 is below it. A tie doesn't count as a new record, so both
    // must leave the disk untouched.
    for (int score : { 12345, 100 }) {
        SetProgress(MODE_ADVENTURE, 4, 5, 7);
        gTotalScore = score;
        auto screen = Make();
        EXPECT_STREQ(screen->mLevelFileName, kLevelFile);
        EXPECT_EQ(ReadFile(kLevelFile), before);
        EXPECT_FALSE(std::filesystem::exists("records"));
        EXPECT_EQ(std::string(screen->mTexts[CMenuNextLevel::TEXT_RECORD]), Text("old_record") + " " + Grouped("12345"));
        EXPECT_EQ(screen->mTexts[CMenuNextLevel::TEXT_RECORD], screen->mOldRecord);
        // Old and new record lines share the one layout place, "new_record".
        EXPECT_TRUE(Same(screen->mRects[CMenuNextLevel::RECT_RECORD], LayoutOf(*screen, "new_record")));
    }
}

TEST_F(NextLevel, AnUnwritableRecordShowsTheOldRecord)
{
    // A folder where the record file should be: nothing can be written there.
    std::filesystem::create_directories(kRecordFile);
    SetProgress(MODE_ADVENTURE, 4, 5, 7);
    gLevelData.mRecordScore = 500;
    // Far above the record of 500, so only the failed write can explain why the old record line is
    // shown.
    gTotalScore = 1000000;
    {
        auto screen = Make();
        EXPECT_STREQ(screen->mLevelFileName, kLevelFile);
        EXPECT_EQ(std::string(screen->mTexts[CMenuNextLevel::TEXT_RECORD]), Text("old_record") + " 500");
    }
    EXPECT_TRUE(std::filesystem::is_directory(kRecordFile));
    std::filesystem::remove_all("records");
}

TEST_F(NextLevel, FileNamesFollowTheModeAndOnlyRealPassesAndStagesNameOne)
{
    struct Case {
        int mMode, mPass, mStage, mLevel;
        const char* mFile;
    };
    // The refused rows sit around the accepted limits: adventure takes pass 4 but not 5 or -1, and
    // stage 5 but not 0 or 6. An empty name is the expected result for a refused combination, and
    // the screen must still come up.
    const Case cases[] = {
        { MODE_ADVENTURE, 0, 1, 1, "data/levels/adventure/level1-1.lev" },
        { MODE_ADVENTURE, 4, 5, 7, "data/levels/adventure/level2-7.lev" },
        { MODE_ARCADE, 2, 3, 4, "data/levels/arcade/level3-4.lev" },
        { MODE_ACTION, 1, 2, 9, "data/levels/action/level2-9.lev" },
        { MODE_ADVENTURE, 5, 1, 1, "" },
        { MODE_ADVENTURE, -1, 1, 1, "" },
        { MODE_ADVENTURE, 0, 0, 1, "" },
        { MODE_ADVENTURE, 0, 6, 1, "" },
        { MODE_ARCADE, 7, 3, 1, "" },
        { MODE_ACTION, 1000000, 2, 1, "" },
    };
    gLevelData.mRecordScore = 77;
    // Below the record of 77, so no row writes a file and the old record line is expected even
    // where no level file is named.
    gTotalScore = 0;
    for (const Case& c : cases) {
        SetProgress(c.mMode, c.mPass, c.mStage, c.mLevel);
        auto screen = Make();
        EXPECT_STREQ(screen->mLevelFileName, c.mFile) << c.mMode << " " << c.mPass << " " << c.mStage;
        EXPECT_EQ(std::string(screen->mTexts[CMenuNextLevel::TEXT_RECORD]), Text("old_record") + " 77");
        EXPECT_EQ(screen->mTipImage, nullptr);
    }
}

TEST_F(NextLevel, LongTextsAreCutToTheirFields)
{
    // 128 characters overrun both fields. The label alone fills the record field, so the record
    // number after it is cut away entirely.
    OverrideText("stage", std::string(128, 's'));
    OverrideText("old_record", std::string(128, 'r'));
    SetProgress(MODE_ADVENTURE, 0, 1, 2);
    gLevelData.mRecordScore = 1;
    auto screen = Make();
    // 31 and 63 characters remain, each leaving one place for the terminating zero in 32 and 64.
    EXPECT_EQ(std::string(screen->mStageTitle), std::string(31, 's'));
    EXPECT_EQ(std::string(screen->mOldRecord), std::string(63, 'r'));
    // The lowest int is written as a subtraction because 2147483648 itself doesn't fit an int.
    // Grouped, it needs a sign, ten digits and three separators, the longest text a score can
    // give.
    gTotalScore = -2147483647 - 1;
    Profile().mScore[MODE_ADVENTURE] = -2147483647 - 1;
    auto extreme = Make();
    // The loop variable has to be a reference: sizeof then gives the size of the whole buffer
    // rather than that of a pointer.
    for (const auto& value : extreme->mValues)
        EXPECT_LT(std::strlen(value), sizeof(value));
}

TEST_F(NextLevel, StageTitleNamesTheLevelPlayed)
{
    // Pass, stage and level all differ, so a title built from the pass would be caught: stage 3
    // and level 8 must give "3 - 8".
    SetProgress(MODE_ACTION, 1, 3, 8);
    auto screen = Make();
    EXPECT_EQ(std::string(screen->mStageTitle), Text("stage") + " 3 - 8");
    // The title is filled in even though its display flag stays off.
    EXPECT_EQ(screen->mShowStageTitle, 0);
}

TEST_F(NextLevel, LinesLabelsAndValuesFollowTheMode)
{
    // Each counter gets its own value, so two swapped lines can't pass.
    gStatShots = 11;
    gStatChainRecord = 22;
    gStatBestCombo = 33;
    gStatCoins = 44;
    gStatLostShots = 55;
    gStatGems = 66;
    // A null label stands for a line the mode doesn't show. Its value must then be an empty
    // string, and its rectangle is not checked.
    struct Case {
        int mMode;
        const char* mLabels[6];
        const char* mRects[6];
        const char* mValues[6];
    };
    const Case cases[] = {
        { MODE_ADVENTURE, { "shots", "max_chain", "combo", "coins", "lost_shot", "gems" },
            { "shots", "max_chain", "combo", "coins", "lost_shot", "gems" }, { "11", "22", "33", "44", "55", "66" } },
        { MODE_ARCADE, { "shots", "max_dropped", "combo", "coins", nullptr, nullptr },
            { "fired_arc", "max_dropped", "max_com_arc", "coins_arc", nullptr, nullptr },
            { "11", "22", "33", "44", "", "" } },
        { MODE_ACTION, { "shots", "max_chain", "combo", "coins", "lost_shot", nullptr },
            { "shots", "max_chain", "combo", "coins", "lost_shot", nullptr }, { "11", "22", "33", "44", "55", "" } },
    };
    for (const Case& c : cases) {
        SetProgress(c.mMode, 0, 1, 1);
        auto screen = Make();
        for (int i = 0; i < 6; ++i) {
            // Relies on the six line entries following one another in the enumeration; the
            // rectangles are indexed the same way.
            const char* label = screen->mTexts[CMenuNextLevel::TEXT_LINE1 + i];
            if (c.mLabels[i] == nullptr) {
                EXPECT_EQ(label, nullptr) << c.mMode << " " << i;
            } else {
                ASSERT_NE(label, nullptr) << c.mMode << " " << i;
                EXPECT_EQ(label, Text(c.mLabels[i])) << c.mMode << " " << i;
            }
            if (c.mRects[i] != nullptr) {
                EXPECT_TRUE(Same(screen->mRects[CMenuNextLevel::RECT_LINE1 + i], LayoutOf(*screen, c.mRects[i])))
                    << c.mMode << " " << i;
            }
            // Line values start at index 1, so line i is found at 1 + i.
            EXPECT_STREQ(screen->mValues[1 + i], c.mValues[i]) << c.mMode << " " << i;
        }
    }
    // The arcade places are the arcade ones, not the chain modes'.
    SetProgress(MODE_ARCADE, 0, 1, 1);
    auto arcade = Make();
    EXPECT_FALSE(Same(arcade->mRects[CMenuNextLevel::RECT_LINE1], LayoutOf(*arcade, "shots")));
}

TEST_F(NextLevel, ScoresAreGroupedAndMusicFadesIn)
{
    SetProgress(MODE_ADVENTURE, 0, 1, 1);
    gTotalScore = 1234567;
    Profile().mScore[MODE_ADVENTURE] = 9876;
    auto screen = Make();
    EXPECT_EQ(std::string(screen->mValues[CMenuNextLevel::kValueTotal]), Grouped("1234567"));
    EXPECT_EQ(std::string(screen->mValues[CMenuNextLevel::kValueProfile]), Grouped("9876"));
    // The whole call list is compared, so a second music call while the screen is built would fail
    // too.
    EXPECT_EQ(App().mMusic->Calls(), (std::vector<std::string> { "FadeIn 0 0 0.001 0" }));
}

TEST_F(NextLevel, TipImageMovesTheTipTexts)
{
    // One key has a tip picture and the other has none, which covers both layouts.
    for (const char* key : { "tip_swap", "tip_rack" }) {
        SetProgress(MODE_ADVENTURE, 2, 1, 1);
        // The tip comes from the variant matching the pass: pass 2 set above, variant 2 filled
        // here.
        std::strcpy(gLevelData.mVariants[2].mTipKey, key);
        std::strcpy(gLevelData.mVariants[2].mNameKey, "tip_coins");
        auto screen = Make();
        const bool image = std::string(key) == "tip_swap";
        EXPECT_EQ(screen->mTipImage != nullptr, image) << key;
        // Turns the case into a factor: with a picture the title moves 10 to the left and the tip
        // text 20 to the right, without one both stay at their layout places.
        const int shift = image ? 1 : 0;
        EXPECT_EQ(screen->mRects[CMenuNextLevel::RECT_TIP_TITLE].mX, LayoutOf(*screen, "tip").mX - 10 * shift);
        EXPECT_EQ(screen->mRects[CMenuNextLevel::RECT_TIP].mX, LayoutOf(*screen, "tips_rect").mX + 20 * shift);
        EXPECT_EQ(std::string(screen->mTexts[CMenuNextLevel::TEXT_TIP]), Text(key));
        EXPECT_EQ(std::string(screen->mTexts[CMenuNextLevel::TEXT_NAME]), Text("tip_coins"));
    }
}

TEST_F(NextLevel, RevealStepsEveryThirtyUpdatesWithASoundPerShownLine)
{
    struct Case {
        int mMode;
        int mSounds;
    };
    // The sound counts equal the number of lines each mode shows. The steps are eight in every
    // mode, so those without a shown line pass silently but still take their time.
    for (const Case& c : { Case { MODE_ADVENTURE, 6 }, Case { MODE_ARCADE, 4 }, Case { MODE_ACTION, 5 } }) {
        SetProgress(c.mMode, 0, 1, 1);
        auto screen = Make(SLIDE_LEFT);
        // Drops whatever was recorded during construction, so only the reveal's sounds are
        // counted.
        App().mEffects.clear();
        std::vector<int> stepAt;
        int arrived = 0;
        // The last step falls at update 290; running on to 400 shows that no ninth step follows.
        for (int update = 1; update <= 400; ++update) {
            const int step = screen->mStep;
            screen->Update();
            // Keeps only the first update at which the slide has reached its end.
            if (arrived == 0 && screen->mSlideX == 0)
                arrived = update;
            if (screen->mStep != step)
                stepAt.push_back(update);
        }
        ASSERT_EQ(arrived, 80);
        // The first step comes in the very update that ends the slide, and seven more follow 30
        // apart: 80 + 7 * 30 = 290.
        EXPECT_EQ(stepAt, (std::vector<int> { 80, 110, 140, 170, 200, 230, 260, 290 })) << c.mMode;
        EXPECT_EQ(screen->mStep, 8);
        EXPECT_EQ(CountEffects(SOUND_BRULIK), c.mSounds) << c.mMode;
    }
}

TEST_F(NextLevel, GlowGrowsAndSplashAdvancesBetweenSteps)
{
    Image* glow = gGameImages.mGlow;
    Image* splash = gGameImages.mSplashBig;
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(splash, nullptr);
    auto screen = Make();
    screen->Update(); // step 1
    ASSERT_EQ(screen->mStep, 1);
    EXPECT_EQ(screen->mGlowWidth, 0);
    int frame = 0;
    // Covers the 29 updates between two steps. The glow gains one pixel each way per update and
    // stops at the picture's own size.
    for (int k = 1; k < 30; ++k) {
        screen->Update();
        EXPECT_EQ(screen->mGlowWidth, std::min(k, glow->GetWidth())) << k;
        EXPECT_EQ(screen->mGlowHeight, std::min(k, glow->GetHeight())) << k;
        // The frame moves when the screen's own update count is a multiple of 6, so the test
        // follows that count and not k. It may reach mRows, one past the last row's index, and
        // then stays there.
        if (screen->mUpdateCount % 6 == 0 && frame < splash->mRows)
            ++frame;
        EXPECT_EQ(screen->mSplashFrame, frame) << k;
    }
    // The thirtieth update after step 1 takes step 2 and starts glow and splash again from zero.
    screen->Update();
    EXPECT_EQ(screen->mStep, 2);
    EXPECT_EQ(screen->mGlowWidth, 0);
    EXPECT_EQ(screen->mSplashFrame, 0);
    // Drawn with every image, mid-reveal and finished.
    MemoryImage target;
    target.Create(800, 600);
    Graphics g(&target);
    screen->Draw(&g);
    // Step 8 is due 180 updates after step 2, so 200 are enough to finish.
    for (int i = 0; i < 200; ++i)
        screen->Update();
    EXPECT_EQ(screen->mStep, 8);
    screen->Draw(&g);
}

TEST_F(NextLevel, MissingGlowAndSplashDrawNothingAndKeepTheTiming)
{
    // The pictures are shared globals, so their pointers are kept here and put back at the end for
    // whatever runs next.
    Image* glow = gGameImages.mGlow;
    Image* splash = gGameImages.mSplashBig;
    gGameImages.mGlow = nullptr;
    gGameImages.mSplashBig = nullptr;
    MemoryImage target;
    target.Create(800, 600);
    Graphics g(&target);
    auto screen = Make();
    std::vector<int> stepAt;
    for (int update = 1; update <= 250; ++update) {
        const int step = screen->mStep;
        screen->Update();
        // Ten drawings are spread over the reveal, so drawing without the pictures is tried at
        // many stages.
        if (update % 25 == 0)
            screen->Draw(&g);
        if (screen->mStep != step)
            stepAt.push_back(update);
        EXPECT_EQ(screen->mGlowWidth, 0);
        EXPECT_LE(screen->mSplashFrame, 1);
    }
    // The same 30-update spacing as with the pictures, starting at 1 because there is no slide: 1
    // + 7 * 30 = 211.
    EXPECT_EQ(stepAt, (std::vector<int> { 1, 31, 61, 91, 121, 151, 181, 211 }));
    gGameImages.mGlow = glow;
    gGameImages.mSplashBig = splash;
}

TEST_F(NextLevel, ButtonLeadsByWhatTheLevelFinished)
{
    struct Case {
        int mPass, mMaxPass, mStage, mLevel, mMaxStage, mMaxLevel;
        int mScreen;
        int mExtra;
    };
    // Finishing level 10 at the furthest progress leads to the stage screen, with 1, 2 or 3 passed
    // on depending on the pass and stage completed. The last row replays 2-4 while 3-7 is the
    // furthest, and leads to the map.
    const Case cases[] = {
        { 0, 0, 3, 10, 3, 10, SCREEN_STAGE, 1 },
        { 1, 1, 5, 10, 5, 10, SCREEN_STAGE, 2 },
        { 4, 4, 5, 10, 5, 10, SCREEN_STAGE, 3 },
        { 0, 2, 2, 4, 3, 7, SCREEN_MAP, 1 },
    };
    for (const Case& c : cases) {
        TestRow stage;
        TestRow map;
        InstallTestRow(App(), SCREEN_STAGE, stage);
        InstallTestRow(App(), SCREEN_MAP, map);
        // Written field by field because SetProgress would make the furthest progress equal to the
        // current one, which rules out the replay row.
        PlayerProfile& p = Profile();
        p.mPass[0] = c.mPass;
        p.mMaxPass[0] = c.mMaxPass;
        p.mStage[0] = c.mStage;
        p.mLevel[0] = c.mLevel;
        p.mMaxStage[0] = c.mMaxStage;
        p.mMaxLevel[0] = c.mMaxLevel;
        auto screen = Make();
        App().mEffects.clear();
        screen->ButtonReleased(0);
        ASSERT_FALSE(App().mEffects.empty());
        EXPECT_EQ(App().mEffects.front(), SOUND_BUTTON);
        const TestRow& shown = c.mScreen == SCREEN_STAGE ? stage : map;
        EXPECT_EQ(shown.mExtras, std::vector<int> { c.mExtra }) << c.mStage << " " << c.mPass;
        // Exactly one of the two screens may have been opened, not both.
        EXPECT_EQ(stage.mCreated + map.mCreated, 1);
        // The rows are locals of this loop pass, so the opened screen is removed and the table
        // entries cleared before they go out of scope.
        App().HideScreen(c.mScreen);
        App().mScreenRows[SCREEN_STAGE].mCreate = nullptr;
        App().mScreenRows[SCREEN_MAP].mCreate = nullptr;
    }
}

TEST_F(NextLevel, ButtonDoesNothingWhileSlidingAndOnlyIdZeroLeads)
{
    TestRow map;
    InstallTestRow(App(), SCREEN_MAP, map);
    auto sliding = Make(SLIDE_LEFT);
    App().mEffects.clear();
    // During a slide the press is dropped before even the button sound.
    sliding->ButtonReleased(0);
    EXPECT_TRUE(App().mEffects.empty());
    auto still = Make();
    // An id other than 0 still makes the button sound but opens nothing.
    still->ButtonReleased(3);
    EXPECT_EQ(App().mEffects, std::vector<int> { SOUND_BUTTON });
    EXPECT_EQ(map.mCreated, 0);
    App().mScreenRows[SCREEN_MAP].mCreate = nullptr;
}

TEST_F(NextLevel, EnterActsAsTheButtonOnceAttached)
{
    TestRow map;
    InstallTestRow(App(), SCREEN_MAP, map);
    SetProgress(MODE_ADVENTURE, 0, 2, 3);
    auto screen = Make();
    WidgetManager& manager = *App().mWidgetManager;
    // Attaching gives the screen the keyboard focus and puts its button into the manager; the key
    // below depends on that focus.
    manager.AddWidget(screen.get());
    EXPECT_EQ(manager.mFocusWidget, screen.get());
    ASSERT_NE(screen->mContinueButton, nullptr);
    EXPECT_EQ(screen->mContinueButton->mId, 0);
    EXPECT_EQ(screen->mContinueButton->mLabel, Text("continue"));
    EXPECT_TRUE(manager.HasWidget(screen->mContinueButton));
    // 13 is the carriage return that Enter sends. Level 3 of stage 2 doesn't finish the stage, so
    // it leads to the map.
    manager.KeyChar(13);
    EXPECT_EQ(map.mExtras, std::vector<int> { 1 });
    // The screen is owned by this test, so it must leave the manager before it is destroyed. Its
    // button has to leave with it.
    manager.RemoveWidget(screen.get());
    EXPECT_FALSE(manager.HasWidget(screen->mContinueButton));
    App().HideScreen(SCREEN_MAP);
    App().mScreenRows[SCREEN_MAP].mCreate = nullptr;
}

// The rows of the screen's picture that differ between two drawings.
std::pair<int, int> DifferingRows(MemoryImage& a, MemoryImage& b)
{
    // Stays at -1 for both when the pictures are equal. Both pictures must have the same size,
    // since the loop bounds come from the first one only.
    int first = -1, last = -1;
    for (int y = 0; y < a.mHeight; ++y)
        for (int x = 0; x < a.mWidth; ++x)
            if (a.GetBits()[y * a.mWidth + x] != b.GetBits()[y * b.mWidth + x]) {
                if (first < 0)
                    first = y;
                last = y;
                // Leaves only the inner loop: one differing pixel settles a row, and the search
                // goes on with the next.
                break;
            }
    return { first, last };
}

// Drawn with the data set's fonts, the big total stands wholly below the
// "Level score" label that shares its rectangle, and above the first line.
TEST_F(NextLevel, TheTotalStandsClearUnderTheLevelScoreLabel)
{
    SetProgress(MODE_ADVENTURE, 0, 2, 3);
    // The highest int gives ten digits, so the total is tested at its longest.
    gTotalScore = 2147483647;
    auto screen = Make();
    const char* label = screen->mTexts[CMenuNextLevel::TEXT_LEVEL_SCORE];
    ASSERT_NE(label, nullptr);
    // Copied because the drawings below overwrite the screen's own buffer.
    const std::string total = screen->mValues[CMenuNextLevel::kValueTotal];
    ASSERT_FALSE(total.empty());
    // Draws the screen with the given label and total, where null or an empty string leaves that
    // part out. All else stays the same between drawings, so a comparison isolates one part.
    auto draw = [&screen](const char* text, const std::string& value) {
        auto image = std::make_unique<MemoryImage>();
        image->Create(800, 600);
        screen->mTexts[CMenuNextLevel::TEXT_LEVEL_SCORE] = text;
        std::snprintf(screen->mValues[CMenuNextLevel::kValueTotal], sizeof(screen->mValues[0]), "%s", value.c_str());
        Graphics g(image.get());
        screen->Draw(&g);
        return image;
    };
    const auto neither = draw(nullptr, "");
    // The temporary picture lives until the end of the full expression, long enough for the
    // comparison.
    const auto labelRows = DifferingRows(*draw(label, ""), *neither);
    const auto totalRows = DifferingRows(*draw(nullptr, total), *neither);
    // A part that drew nothing would give -1, and the order checks below could then pass without
    // meaning.
    ASSERT_GE(labelRows.first, 0);
    ASSERT_GE(totalRows.first, 0);
    // Both row numbers are inclusive, so the strict comparison means that label and total share no
    // row.
    EXPECT_LT(labelRows.second, totalRows.first) << "the label's last row and the total's first";
    EXPECT_LT(totalRows.second, screen->mRects[CMenuNextLevel::RECT_LINE1].mY);
}

} // namespace
