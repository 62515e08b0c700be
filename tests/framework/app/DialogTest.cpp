/*
 * Checks the size, button placement, dragging and drawing of Dialog against exact numbers, which a
 * fixed font and a 640 by 480 widget manager make possible. Mouse input goes through the manager,
 * and DialogApp logs what the dialog reports back. Dialogs handed to AddDialog are left to the
 * application, while those that are not are deleted by the test that made them.
 */
#include "support/RecordingImage.h"
#include "tests/framework/widgets/ControlTestSupport.h"

#include "framework/app/KolviAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::FixedFont;
using KolviTest::ListenerLog;
using KolviTest::SizedImage;

namespace {

// Records what the dialogs report to it.
class DialogApp : public KolviAppBase {
public:
    std::vector<std::string> mReports;

    void DialogButtonReleased(int dialogId, int buttonId) override
    {
        mReports.push_back("released " + std::to_string(dialogId) + " " + std::to_string(buttonId));
        // The entry is logged before the base call because the base goes on to report the button
        // through ButtonReleased, and the log has to keep that order.
        KolviAppBase::DialogButtonReleased(dialogId, buttonId);
    }
    void ButtonReleased(int id) override { mReports.push_back("button " + std::to_string(id)); }
};

struct DialogFixture : ::testing::Test {
    // Declared before the application so that the fake platform exists when the application is
    // built and outlives it.
    ScopedFakePlatform platform { 5000 };
    DialogApp app;
    WidgetManager& manager = *app.mWidgetManager;
    FixedFont font;

    void SetUp() override { manager.SetSize(640, 480); }

    // Builds a dialog without images or texts, with fonts of known size. The caller owns it until
    // it is given to AddDialog.
    Dialog* Make(int id, int mode)
    {
        auto* dialog = new Dialog(nullptr, nullptr, id, false, "", "", "", mode);
        dialog->SetHeaderFont(&font);
        dialog->SetLinesFont(&font);
        return dialog;
    }
};

} // namespace

TEST_F(DialogFixture, AnEmptyDialogPrefersTheFourVerticalInsets)
{
    Dialog* dialog = Make(1, 0);
    EXPECT_EQ(dialog->GetPreferredHeight(300), 48);
    // The largest 32-bit int stands for "no button released yet".
    EXPECT_EQ(dialog->mResult, 2147483647);
    EXPECT_EQ(dialog->mPriority, 1);
    delete dialog;
}

TEST_F(DialogFixture, ThePreferredHeightAddsEachPart)
{
    auto* dialog = new Dialog(nullptr, nullptr, 1, false, "Head", "Body", "Foot", 2);
    dialog->SetHeaderFont(&font);
    dialog->SetLinesFont(&font);
    // 48 + header 10 + 10 + one line 10 + 8 + footer 10 + 8 + button 24 + 8.
    EXPECT_EQ(dialog->GetPreferredHeight(300), 136);
    delete dialog;
}

TEST_F(DialogFixture, AWidthZeroDialogIsLaidOutOnTheWindow)
{
    app.mWidth = 640;
    app.mHeight = 480;
    Dialog* dialog = Make(1, 0);
    app.AddDialog(dialog);
    // Half of the window's 640. The dialog is centred across at (640 - 320) / 2 = 160, placed a
    // fifth of the way down at 480 / 5 = 96, and takes its preferred height of 48.
    EXPECT_EQ(dialog->mWidth, 320);
    EXPECT_EQ(dialog->mX, 160);
    EXPECT_EQ(dialog->mY, 96);
    EXPECT_EQ(dialog->mHeight, 48);
    EXPECT_EQ(app.GetDialog(1), dialog);
}

TEST_F(DialogFixture, TheButtonsSitOnTheContentBottomBesideEachOther)
{
    Dialog* dialog = Make(1, 1);
    dialog->Resize(100, 50, 300, 200);
    // Width (300 - 24 - 24 - 8) / 2 = 122; top 50 + 200 - 24 - 24.
    EXPECT_EQ(dialog->mYesButton->GetRect(), Rect(124, 202, 122, 24));
    // Starts 8 pixels after the first button: 124 + 122 + 8 = 254.
    EXPECT_EQ(dialog->mNoButton->GetRect(), Rect(254, 202, 122, 24));
    EXPECT_EQ(dialog->mYesButton->mLabel, "YES");
    EXPECT_EQ(dialog->mNoButton->mLabel, "NO");
    delete dialog;

    // In mode 3 the footer text becomes the label of the only button, which takes the whole
    // content width, 300 - 24 - 24 = 252.
    auto* single = new Dialog(nullptr, nullptr, 2, false, "", "", "Done", 3);
    single->Resize(0, 0, 300, 200);
    EXPECT_EQ(single->mNoButton, nullptr);
    EXPECT_EQ(single->mYesButton->mLabel, "Done");
    EXPECT_EQ(single->mYesButton->GetRect(), Rect(24, 152, 252, 24));
    delete single;
}

TEST_F(DialogFixture, ReleasingTheSecondButtonSetsTheResultAndTellsTheApplication)
{
    Dialog* dialog = Make(5, 1);
    dialog->Resize(100, 100, 300, 150);
    app.AddDialog(dialog);
    // The dialog's buttons are widgets of their own. They must be in the manager too, or the click
    // below would not reach one.
    ASSERT_TRUE(manager.HasWidget(dialog->mNoButton));
    const Rect no = dialog->mNoButton->GetRect();
    const int x = no.mX + 5;
    const int y = no.mY + 5;
    manager.MouseMove(x, y);
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
    EXPECT_EQ(dialog->mResult, 1001);
    // 1001 is the second button's id within the dialog. The application also gets a button id that
    // carries the dialog's, 3000 + 5.
    EXPECT_EQ(app.mReports, (std::vector<std::string> { "released 5 1001", "button 3005" }));
}

TEST_F(DialogFixture, DraggingStopsEightPixelsOffTheScreen)
{
    Dialog* dialog = Make(1, 0);
    dialog->Resize(100, 100, 200, 100);
    app.AddDialog(dialog);
    manager.MouseMove(150, 150);
    manager.MouseDown(150, 150, 1);
    EXPECT_TRUE(dialog->mDragging);
    EXPECT_EQ(app.mCursorNum, 2);
    // The mouse keeps its y, so only x moves, and it stops at -8.
    manager.MouseMove(-1000, 150);
    EXPECT_EQ(dialog->mX, -8);
    EXPECT_EQ(dialog->mY, 100);
    manager.MouseMove(2000, 2000);
    EXPECT_EQ(dialog->mX, 640 - 200 + 8);
    EXPECT_EQ(dialog->mY, 480 - 100 + 8);
    manager.MouseUp(2000, 2000, 1);
    EXPECT_FALSE(dialog->mDragging);
    EXPECT_EQ(app.mCursorNum, 0);
}

TEST_F(DialogFixture, ARightClickDoesNotDrag)
{
    Dialog* dialog = Make(1, 0);
    dialog->Resize(100, 100, 200, 100);
    app.AddDialog(dialog);
    manager.MouseMove(150, 150);
    // A click count of -1 denotes the right button.
    manager.MouseDown(150, 150, -1);
    manager.MouseMove(50, 50);
    EXPECT_FALSE(dialog->mDragging);
    EXPECT_EQ(dialog->mX, 100);
    manager.MouseUp(50, 50, -1);
}

TEST_F(DialogFixture, ADialogWithoutAButtonImageTurnsLaterButtonLabelsBlack)
{
    // The table is shared for the whole run, so only what follows an
    // image-less dialog can be pinned here.
    SizedImage buttonSheet(30, 30);
    // Building the dialog is enough to change the shared colour table, so it can be deleted at
    // once.
    delete new Dialog(nullptr, nullptr, 2, false, "", "", "", 0);
    auto* later = new Dialog(nullptr, &buttonSheet, 3, false, "", "", "", 1);
    EXPECT_EQ(later->mYesButton->GetColor(0), Color(0, 0, 0));
    EXPECT_EQ(later->mNoButton->GetColor(1), Color(0, 0, 0));
    // Taken from the height of the button sheet.
    EXPECT_EQ(later->mButtonHeight, 30);
    // Colour 3 of the dialog is passed on to its buttons as their colour 0.
    later->SetColor(3, Color(1, 2, 3));
    EXPECT_EQ(later->mYesButton->GetColor(0), Color(1, 2, 3));
    delete later;
}

TEST_F(DialogFixture, TheDrawnLookHasAFrameAFillAndAShadow)
{
    Dialog* dialog = Make(1, 0);
    dialog->Resize(0, 0, 200, 100);
    RecordingImage screen(640, 480);
    Graphics g(&screen);
    dialog->Draw(&g);
    ASSERT_GE(screen.mCalls.size(), 4u);
    EXPECT_EQ(screen.mCalls[0].mSlot, "DrawRect");
    // DrawRect covers one pixel more than its width and height, so the frame spans 12 to 187 and
    // the fill lies just inside it.
    EXPECT_EQ(screen.mCalls[0].mRect, Rect(12, 12, 175, 75));
    EXPECT_EQ(screen.mCalls[1].mRect, Rect(13, 13, 174, 74));
    EXPECT_EQ(screen.mCalls[1].mColor, Color(80, 80, 80));
    EXPECT_EQ(screen.mCalls[2].mRect, Rect(188, 24, 12, 64));
    EXPECT_EQ(screen.mCalls[2].mColor, Color(0, 0, 0, 128));
    // The right shadow strip ends at row 88, where this one begins, so the half-transparent black
    // is not laid twice over the corner.
    EXPECT_EQ(screen.mCalls[3].mRect, Rect(24, 88, 176, 12));
    delete dialog;
}
