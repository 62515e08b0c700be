/*
 * Checks that AddCentredDialog centres a dialog in the window and that a second dialog under the
 * same id takes the first one's place, with both deleted in the end.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/ScreenHost.h"

#include <gtest/gtest.h>

// Placing and adding the game's dialogs.

namespace {

using namespace Kolvi;
using namespace KolviTest;

struct CountedDialog : Dialog {
    CountedDialog(int id, int& deleted)
        : Dialog(nullptr, nullptr, id, true, "", "", "", 0)
        , mDeleted(deleted)
    {
    }
    // Counts through a reference, so the counter must outlive the dialog.
    ~CountedDialog() override { ++mDeleted; }
    int& mDeleted;
};

TEST(ScreenHost, DialogsAreCentredAndReplaceTheOneUnderTheirId)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    ASSERT_EQ(app.mWidth, 800);
    ASSERT_EQ(app.mHeight, 600);
    int deleted = 0;
    auto* first = new CountedDialog(DIALOG_CONFIRM, deleted);
    AddCentredDialog(app, first, DIALOG_CONFIRM);
    // (800 - 431) / 2 and (600 - 249) / 2, rounded down.
    EXPECT_EQ(first->mX, 184);
    EXPECT_EQ(first->mY, 175);
    EXPECT_EQ(first->mWidth, 431);
    EXPECT_EQ(first->mHeight, 249);
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), first);

    auto* second = new CountedDialog(DIALOG_CONFIRM, deleted);
    AddCentredDialog(app, second, DIALOG_CONFIRM);
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), second);
    EXPECT_FALSE(app.mWidgetManager->HasWidget(first));
    // Finishing here deletes the remaining dialog while the counter still exists.
    f.Finish();
    EXPECT_EQ(deleted, 2);
}

} // namespace
