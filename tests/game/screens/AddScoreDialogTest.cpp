/*
 * Checks the add-score dialog both opened through the application and drawn on its own. The first
 * test follows it from OpenAddScoreDialog through the stored row, texts and single button to the
 * click that closes it and changes the screen. The second uses a subclass that records each text
 * with its rectangle, font and colour, and compares the records with the expected ones in drawing
 * order.
 */
#include "support/game/DialogTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/GameDialogs.h"

#include <gtest/gtest.h>

// The game-over dialog of a score that entered the table.

namespace {

using namespace Kolvi;
using namespace KolviTest;

using Calls = std::vector<std::string>;

struct RecordedText {
    Rect mRect;
    std::string mText;
    Font* mFont;
    Color mColor;
    int mLineSpacing;
    int mJustification;
};

// Writes down the word-wrapped texts it draws instead of drawing them.
class RecordingAddScore : public CDialogAddScore {
public:
    using CDialogAddScore::CDialogAddScore;
    std::vector<RecordedText> mDrawn;
    int DrawWordWrapped(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing,
        int justification) override
    {
        // Font and colour are state of the Graphics, not arguments, so they must be read during
        // the call, before the next text changes them. Empty texts are left out of the count.
        if (!text.empty())
            mDrawn.push_back({ rect, text, g->GetFont(), g->GetColor(), lineSpacing, justification });
        return 0;
    }
};

AddScoreDialogTexts Texts()
{
    return { "Well done, Bob", "you earned", "12,345", "excellent" };
}

TEST(AddScoreDialog, TheGameOpensItUnderTheMessageIdWithItsButton)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    GameContext& context = app;
    context.OpenAddScoreDialog(Texts(), 9, 184, 175, 431, 249, DIALOG_MESSAGE);
    auto* dialog = dynamic_cast<CDialogAddScore*>(app.GetDialog(DIALOG_MESSAGE));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetRect(), Rect(184, 175, 431, 249));
    EXPECT_EQ(dialog->mRow, 9);
    EXPECT_EQ(dialog->mTexts[0], "Well done, Bob");
    EXPECT_EQ(dialog->mTexts[3], "excellent");
    EXPECT_TRUE(dialog->mDialogHeader.empty());
    EXPECT_TRUE(dialog->mDialogLines.empty());
    EXPECT_EQ(dialog->mContentInsets.mLeft, 24);
    EXPECT_EQ(dialog->mSpaceAfterHeader, 10);
    ButtonWidget* done = dialog->mButtons[0].mWidget;
    ASSERT_NE(done, nullptr);
    // The button sits 120 and 155 px from the dialog's corner but keeps screen coordinates: 304
    // and 330.
    EXPECT_EQ(done->mX, 184 + 120);
    EXPECT_EQ(done->mY, 175 + 155);
    EXPECT_EQ(done->mLabel, app.TextOf("done"));
    EXPECT_EQ(dialog->mButtons[1].mWidget, nullptr);

    app.mCalls.clear();
    app.mEffects.clear();
    // Id 1 has no button here, so the dialog stays open and no call is made. It does sound, which
    // is the first of the two SOUND_BUTTON entries checked at the end.
    dialog->ButtonReleased(1);
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), dialog);
    EXPECT_TRUE(app.mCalls.empty());
    f.Tick();
    f.Click(done->mX + 5, done->mY + 5);
    // The row given on opening, 9, comes back as the last number of the screen change.
    EXPECT_EQ(app.mCalls, Calls({ "ChangeScreen 2 12 7 9" }));
    EXPECT_EQ(app.GetDialog(DIALOG_MESSAGE), nullptr);
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_BUTTON, SOUND_SLIDE }));
}

TEST(AddScoreDialog, DrawsItsFourTextsInTheirRectanglesAndFonts)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    const AddScoreDialogTexts texts = Texts();
    RecordingAddScore dialog(texts.mGreeting, texts.mCaption, texts.mScore, texts.mVerdict, &app, 0);
    dialog.Resize(184, 175, 431, 249);
    MemoryImage target;
    target.Create(800, 600);
    Graphics g(&target);
    // Draw works in the dialog's own coordinates, so the origin is moved to its corner first.
    g.Translate(184, 175);
    dialog.Draw(&g);
    // Without these two checks a null font would match a null expectation and the comparison would
    // prove nothing.
    ASSERT_NE(FONT_STAT_WHITE, nullptr);
    ASSERT_NE(FONT_STAT_YELOW, nullptr);
    const RecordedText expected[] = {
        { Rect(0, 40, 439, 20), texts.mGreeting, FONT_STAT_WHITE, Color(255, 255, 255), 20, 0 },
        { Rect(0, 80, 431, 20), texts.mCaption, FONT_STAT_WHITE, Color(255, 255, 255), 20, 0 },
        { Rect(0, 100, 431, 20), texts.mScore, FONT_STAT_YELOW, Color(255, 255, 255), 20, 0 },
        { Rect(0, 120, 431, 20), texts.mVerdict, FONT_STAT_YELOW, Color(255, 255, 255), 20, 0 },
    };
    // ASSERT, because the loop reads four elements whatever the size.
    ASSERT_EQ(dialog.mDrawn.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.mDrawn[i].mRect, expected[i].mRect);
        EXPECT_EQ(dialog.mDrawn[i].mText, expected[i].mText);
        EXPECT_EQ(dialog.mDrawn[i].mFont, expected[i].mFont);
        EXPECT_EQ(dialog.mDrawn[i].mColor, expected[i].mColor);
        EXPECT_EQ(dialog.mDrawn[i].mLineSpacing, 20);
        EXPECT_EQ(dialog.mDrawn[i].mJustification, 0);
    }
}

} // namespace
