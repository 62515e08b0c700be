/*
 * Checks the high-score screen both by the texts it draws and by the strings it keeps for its
 * cells. FillTables loads the global tables and gGameMode picks the one shown first, so both must
 * be set before the screen is created. The number passed to ShowAs decides the highlighting: 100
 * marks the current profile's names, while a row index marks that row. The arrow buttons then
 * change the shown mode on the same screen object.
 */
#include "support/game/MenuScreenSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/MenuScore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The high-score screen: its rows, highlights, mode titles and buttons.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// strncpy pads a short name with zeros, so the names used here are terminated; the field's last
// byte is left as the entry was constructed.
ScoreEntry TableEntry(const char* name, int32_t score)
{
    ScoreEntry entry;
    std::strncpy(entry.mName, name, sizeof(entry.mName) - 1);
    entry.mScore = score;
    return entry;
}

// Tables: adventure with Ann three times among others, arcade with one
// large score, action empty.
void FillTables()
{
    // Starts from three empty tables, so nothing from an earlier test remains and the last one
    // stays empty.
    gHighScores.assign(3, HighScoreTable());
    // Entries are written straight into the table in falling score order, as nothing here sorts
    // them. The first score is large enough to need two thousands separators.
    gHighScores[0] = { TableEntry("Ann", 1234567), TableEntry("Bob", 5000), TableEntry("Ann", 4000), TableEntry("Cid", 300),
        TableEntry("Ann", 20) };
    gHighScores[1] = { TableEntry("Bob", 77) };
}

// The texts drawn in one row's place, score and name cells.
std::vector<DrawnText> RowTexts(const std::vector<DrawnText>& drawn, int row)
{
    // Each row draws three texts in a row, so row 2 takes indices 6, 7 and 8.
    return { drawn[3 * row], drawn[3 * row + 1], drawn[3 * row + 2] };
}

TEST(Scores, RowsHighlightTheProfilesEntriesFromTheMainMenu)
{
    MenuFixture m;
    FillTables();
    gGameMode = 0;
    // 100 is not one of the ten rows, so the screen stores -1 as its highlight and goes by name
    // instead.
    auto* scores = m.ShowAs<CMenuScore>(SCREEN_SCORES, 100);
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->mHighlight, -1);
    const std::vector<DrawnText> drawn = m.DrawTexts(*scores);
    // Ten rows of three cells make 30 texts, and the mode title is drawn last, at index 30.
    ASSERT_EQ(drawn.size(), 31u);
    // Places without an entry are still drawn, as "Nobody" with a score of 0.
    const char* names[] = { "Ann", "Bob", "Ann", "Cid", "Ann", "Nobody", "Nobody", "Nobody", "Nobody", "Nobody" };
    const char* values[] = { "1,234,567", "5,000", "4,000", "300", "20", "0", "0", "0", "0", "0" };
    LayoutRect place;
    LayoutRect score;
    LayoutRect name;
    scores->GetRect(place, "numb");
    scores->GetRect(score, "scores");
    scores->GetRect(name, "names");
    for (int row = 0; row < 10; ++row) {
        const std::vector<DrawnText> cells = RowTexts(drawn, row);
        const std::string number = std::to_string(row + 1) + ".";
        EXPECT_EQ(cells[0].mText, number) << row;
        EXPECT_EQ(cells[0].mFont, "stat_yelow") << row;
        // Right-aligned: the text ends at the cell's right edge.
        EXPECT_EQ(cells[0].mX, place.mX + place.mWidth - 10 * static_cast<int>(number.size())) << row;
        // Rows are spaced by the height of the place cell, with a fixed 15 pixels added to reach
        // the text position.
        EXPECT_EQ(cells[0].mY, place.mY + row * place.mHeight + 15) << row;
        EXPECT_EQ(cells[1].mText, values[row]) << row;
        EXPECT_EQ(cells[1].mFont, "stat_yelow") << row;
        // "1,234,567" has 9 characters of 10 pixels, so it starts 90 pixels left of the cell's
        // right edge.
        EXPECT_EQ(cells[1].mX, score.mX + score.mWidth - 10 * static_cast<int>(std::strlen(values[row]))) << row;
        EXPECT_EQ(cells[2].mText, names[row]) << row;
        EXPECT_EQ(cells[2].mX, name.mX) << row;
        // Ann is the current profile, so rows 0, 2 and 4 stand out. The highlight changes the
        // name's font, not its colour.
        EXPECT_EQ(cells[2].mFont, std::string(names[row]) == "Ann" ? "stat_yelow" : "stat_white") << row;
        EXPECT_EQ(cells[2].mColor, Color(255, 255, 255)) << row;
    }
    EXPECT_EQ(drawn[30].mText, "Adventure");
    EXPECT_EQ(drawn[30].mFont, "general_black");
    EXPECT_EQ(drawn[30].mColor, Color(0, 0, 0));
}

TEST(Scores, ARowFromTheScoreDialogStaysHighlightedAcrossModes)
{
    MenuFixture m;
    FillTables();
    gGameMode = 0;
    auto* scores = m.ShowAs<CMenuScore>(SCREEN_SCORES, 1);
    // The first step shows adventure, where row 1 is Bob although Ann is the current player; the
    // second shows arcade, where row 1 has no entry. The marked row stays the same in both.
    for (int step = 0; step < 2; ++step) {
        const std::vector<DrawnText> drawn = m.DrawTexts(*scores);
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(RowTexts(drawn, row)[2].mFont, row == 1 ? "stat_yelow" : "stat_white") << step << row;
        m.Click(*scores->mButtons[3]);
    }
}

TEST(Scores, TheArrowsStepThroughTheModes)
{
    MenuFixture m;
    FillTables();
    gGameMode = 0;
    auto* scores = m.ShowAs<CMenuScore>(SCREEN_SCORES, 100);
    ASSERT_EQ(scores->mButtons[2]->mLabel, "<");
    ASSERT_EQ(scores->mButtons[3]->mLabel, ">");
    // A button and the modes expected after three presses of it. Both runs start from mode 0, as
    // the first one ends there: right gives 1, 2, 0 and left wraps at once to 2, then 1, 0.
    struct Case {
        int mButton;
        int mModes[3];
    };
    const char* titles[] = { "Adventure", "Arcade", "Action" };
    for (const Case& c : { Case { 3, { 1, 2, 0 } }, Case { 2, { 2, 1, 0 } } }) {
        for (int mode : c.mModes) {
            m.Click(*scores->mButtons[c.mButton]);
            EXPECT_EQ(scores->mShownMode, mode);
            EXPECT_STREQ(scores->mTitle, titles[mode]);
        }
    }
    // Six presses, one click sound each and no slide sound, as the screen stays where it is.
    EXPECT_EQ(m.app->mEffects, std::vector<int>(6, SOUND_BUTTON));
    // One more step to arcade shows that the row texts are rebuilt with the mode and not just the
    // title.
    m.Click(*scores->mButtons[3]);
    EXPECT_STREQ(scores->mScoreTexts[0], "77");
    EXPECT_STREQ(scores->mNameTexts[0], "Bob");
    EXPECT_STREQ(scores->mNameTexts[1], "Nobody");
}

TEST(Scores, TextButtonsAreFittedToTheirLabels)
{
    MenuFixture m;
    auto* scores = m.ShowAs<CMenuScore>(SCREEN_SCORES, 100);
    // "<" is one character of 10 pixels in a 40-wide rectangle at 200: x 215.
    const ButtonWidget& previous = *scores->mButtons[2];
    EXPECT_EQ(previous.mX, 215);
    EXPECT_EQ(previous.mWidth, 10);
    EXPECT_EQ(previous.mHeight, 20);
    EXPECT_EQ(previous.mButtonImage, nullptr);
    const ButtonWidget& ok = *scores->mButtons[0];
    EXPECT_EQ(ok.mX, 405);
    // Fitted to its two characters, OK would be 20 wide; at 170 it keeps a size of its own, unlike
    // the arrows.
    EXPECT_EQ(ok.mWidth, 170);
    EXPECT_EQ(ok.mLabel, "OK");
}

TEST(Scores, OkReturnsToTheMainMenu)
{
    // The row outlives the application, which deletes its screens.
    TestRow main;
    MenuFixture m;
    InstallTestRow(*m.app, SCREEN_MAIN_MENU, main);
    auto* scores = m.ShowAs<CMenuScore>(SCREEN_SCORES, 100);
    m.Click(*scores->mButtons[0]);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }));
    EXPECT_EQ(main.mCreated, 1);
    EXPECT_EQ(scores->mSlideMode, SLIDE_LEFT);
}

TEST(Scores, AModeOutsideTheTablesHasNoTitleAndEmptyRows)
{
    MenuFixture m;
    FillTables();
    // There are three tables, so mode 7 has neither a table nor a title.
    gGameMode = 7;
    auto* scores = m.ShowAs<CMenuScore>(SCREEN_SCORES, 100);
    EXPECT_EQ(scores->mTitle, nullptr);
    EXPECT_STREQ(scores->mScoreTexts[0], "0");
    EXPECT_STREQ(scores->mNameTexts[9], "Nobody");
    // One text fewer than usual: the ten rows are drawn and the missing title is skipped.
    EXPECT_EQ(m.DrawTexts(*scores).size(), 30u);
}

} // namespace
