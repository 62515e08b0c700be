/*
 * Exercises how the application opens, replaces, closes and finally frees its dialogs. Closing
 * takes a dialog out of the id table and the widget manager at once, but the object goes onto
 * mDeferredDeletes and lives until ProcessDeferredDeletes reaches it. The tests therefore compare
 * three places that must agree: the table behind GetDialog and CountDialogs, the widget manager
 * with its modal base, and the deferred list. Tests that run a dialog's own loop set mLoaded first
 * and arrange beforehand whatever will end it.
 */
#include "AppTestSupport.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Only addresses are compared and widget is never read through, so the question may be asked about
// a dialog that has already been freed.
bool IsDeferred(const KolviAppBase& app, Widget* widget)
{
    return std::any_of(app.mDeferredDeletes.begin(), app.mDeferredDeletes.end(),
        [widget](const DeferredDelete& entry) { return entry.mWidget == widget; });
}

// A widget that runs an action on its next update.
class ActionWidget : public Widget {
public:
    std::function<void()> mAction;
    void Update() override
    {
        Widget::Update();
        if (mAction) {
            // The action leaves the member before it runs, so an update nested inside it finds
            // mAction empty and does not start it again. The explicit nullptr is needed because a
            // moved-from std::function may still hold something.
            auto action = std::move(mAction);
            mAction = nullptr;
            action();
        }
    }
};

} // namespace

TEST(AppDialogs, OpeningUnderAnIdInUseClosesTheOldDialogAndDefersItsDeletion)
{
    AppFixture f;
    Dialog* first = f.mApp->OpenDialog(3, false, "", "", "", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f.mApp->GetDialog(3), first);
    EXPECT_TRUE(f.mApp->mWidgetManager->HasWidget(first));

    Dialog* second = f.mApp->OpenDialog(3, false, "", "", "", 0);
    EXPECT_EQ(f.mApp->GetDialog(3), second);
    EXPECT_EQ(f.mApp->CountDialogs(), 1);
    EXPECT_FALSE(f.mApp->mWidgetManager->HasWidget(first));
    EXPECT_TRUE(IsDeferred(*f.mApp, first));
    // The result has to be read before the deferred deletes run, while the closed dialog still
    // exists.
    EXPECT_EQ(first->mResult, 0); // closed without a button
    f.mApp->ProcessDeferredDeletes();
    EXPECT_FALSE(IsDeferred(*f.mApp, first));
}

TEST(AppDialogs, ClosingAnUnknownIdChangesNothing)
{
    AppFixture f;
    f.mApp->OpenDialog(1, false, "", "", "", 0);
    EXPECT_FALSE(f.mApp->CloseDialog(2));
    EXPECT_FALSE(f.mApp->CloseDialog(static_cast<Dialog*>(nullptr)));
    EXPECT_EQ(f.mApp->CountDialogs(), 1);
    EXPECT_TRUE(f.mApp->mDeferredDeletes.empty());
}

TEST(AppDialogs, AModalDialogIsPushedAndPoppedWithItsButtons)
{
    AppFixture f;
    Dialog* dialog = f.mApp->OpenDialog(2, true, "", "", "", 1);
    WidgetManager& manager = *f.mApp->mWidgetManager;
    EXPECT_EQ(manager.mBaseModalWidget, dialog);
    EXPECT_TRUE(manager.HasWidget(dialog->mYesButton));
    EXPECT_TRUE(manager.HasWidget(dialog->mNoButton));
    EXPECT_TRUE(f.mApp->CloseDialog(dialog));
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    // The buttons leave the manager along with their dialog. Reading mYesButton is still possible
    // because closing only defers the deletion.
    EXPECT_FALSE(manager.HasWidget(dialog->mYesButton));
    EXPECT_EQ(f.mApp->CountDialogs(), 0);
}

TEST(AppDialogs, ADeletionAskedForAtDepthTwoWaitsForDepthTwo)
{
    AppFixture f;
    bool deleted = false;
    struct Marked : Widget {
        bool* mDeleted = nullptr;
        // The destructor writes through mDeleted, so the pointer must be set before the widget can
        // be freed.
        ~Marked() override { *mDeleted = true; }
    };
    auto* widget = new Marked();
    widget->mDeleted = &deleted;
    // The entry keeps the depth at which the deletion was asked for, here 2. A pass at depth 3
    // skips it, and the next pass back at depth 2 frees it.
    f.mApp->mUpdateAppDepth = 2;
    f.mApp->DeferDeleteWidget(widget);
    // A step nested inside the one that asked leaves it alone.
    f.mApp->mUpdateAppDepth = 3;
    f.mApp->ProcessDeferredDeletes();
    EXPECT_FALSE(deleted);
    f.mApp->mUpdateAppDepth = 2;
    f.mApp->ProcessDeferredDeletes();
    EXPECT_TRUE(deleted);
    f.mApp->mUpdateAppDepth = 0;
}

TEST(AppDialogs, RunUntilResultReturnsTheButtonAndClosesTheDialog)
{
    AppFixture f;
    f.mApp->mLoaded = true;
    Dialog* dialog = f.mApp->OpenDialog(4, true, "", "", "", 1);
    EXPECT_EQ(dialog->mWidth, 320);
    const Rect yes = dialog->mYesButton->GetRect();
    // Four pixels in from the button's corner, so that the press and the release both land on it.
    const int x = yes.mX + 4;
    const int y = yes.mY + 4;
    // The whole click is sent before the loop starts, because RunUntilResult does not return until
    // the dialog has a result.
    f.Send(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    f.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    f.Send(WM_LBUTTONUP, 0, MakeLParam(x, y));

    EXPECT_EQ(dialog->RunUntilResult(true), 1000);
    EXPECT_EQ(f.mApp->GetDialog(4), nullptr);
    EXPECT_EQ(f.mApp->CountDialogs(), 0);
    // The loop's return leaves the dialog on the deferred list, so the pointer is still good here.
    EXPECT_TRUE(IsDeferred(*f.mApp, dialog));
}

TEST(AppDialogs, ADialogClosedInsideItsOwnLoopEndsTheLoopSafely)
{
    AppFixture f;
    f.mApp->mLoaded = true;
    Dialog* dialog = f.mApp->OpenDialog(4, false, "", "", "", 1);
    ActionWidget closer;
    closer.mAction = [&f]() { f.mApp->CloseDialog(4); };
    f.mApp->mWidgetManager->AddWidget(&closer);

    // The nested step deletes the dialog; the loop notices and returns its result.
    EXPECT_EQ(dialog->RunUntilResult(true), 0);
    EXPECT_EQ(f.mApp->CountDialogs(), 0);
    // Unlike the button case above, the list is already empty: the dialog was freed before
    // RunUntilResult returned, and the pointer must not be used from here on.
    EXPECT_TRUE(f.mApp->mDeferredDeletes.empty());
    // The closer lives on the stack and goes away before the fixture, so the manager has to let go
    // of it first.
    f.mApp->mWidgetManager->RemoveWidget(&closer);
}

TEST(AppDialogs, OpenDialogsAreDeletedWithTheApplication)
{
    ScopedFakePlatform platform;
    auto* app = new TestApp();
    app->OpenDialog(1, true, "", "", "", 2);
    app->OpenDialog(2, false, "", "", "", 3);
    // The application now holds one modal dialog, one plain dialog and one that is closed but
    // still waiting for deletion; its destructor has to free all three.
    Dialog* closed = app->OpenDialog(3, false, "", "", "", 0);
    app->CloseDialog(closed);
    delete app; // the sanitizer build checks that nothing leaks
    SUCCEED();
}

// Adding a dialog that is already open under its id keeps it open and alive,
// modal state included; closing it afterwards deletes it once.
TEST(AppDialogs, ReAddingAnOpenDialogKeepsIt)
{
    for (bool modal : { false, true }) {
        AppFixture f;
        Dialog* dialog = f.mApp->OpenDialog(4, modal, "", "", "", 0);
        WidgetManager& manager = *f.mApp->mWidgetManager;
        // The first form takes the id from the dialog itself, the second is given it; both meet an
        // id already held by the same dialog.
        f.mApp->AddDialog(dialog);
        f.mApp->AddDialog(4, dialog);
        f.mApp->ProcessDeferredDeletes();
        EXPECT_FALSE(IsDeferred(*f.mApp, dialog)) << modal;
        EXPECT_EQ(f.mApp->GetDialog(4), dialog);
        EXPECT_EQ(f.mApp->CountDialogs(), 1);
        EXPECT_TRUE(manager.HasWidget(dialog));
        EXPECT_EQ(manager.mBaseModalWidget, modal ? dialog : nullptr);
        // A close without a button would have set the result to 0, so the unset value shows that
        // re-adding did not pass through a close.
        EXPECT_EQ(dialog->mResult, Dialog::RESULT_UNSET);
        EXPECT_TRUE(f.mApp->CloseDialog(4));
        EXPECT_EQ(manager.mBaseModalWidget, nullptr);
        EXPECT_EQ(f.mApp->CountDialogs(), 0);
    }
}

// An open dialog added under another id moves there: it is open once.
TEST(AppDialogs, AddingAnOpenDialogUnderAnotherIdMovesIt)
{
    AppFixture f;
    Dialog* dialog = f.mApp->OpenDialog(1, false, "", "", "", 0);
    Dialog* other = f.mApp->OpenDialog(2, false, "", "", "", 0);
    // One call does two things: it evicts the other dialog from id 2 and empties id 1, so the
    // count falls from 2 to 1.
    f.mApp->AddDialog(2, dialog);
    EXPECT_EQ(f.mApp->GetDialog(1), nullptr);
    EXPECT_EQ(f.mApp->GetDialog(2), dialog);
    EXPECT_EQ(f.mApp->CountDialogs(), 1);
    EXPECT_TRUE(IsDeferred(*f.mApp, other));
    EXPECT_FALSE(IsDeferred(*f.mApp, dialog));
    EXPECT_TRUE(f.mApp->CloseDialog(2));
    EXPECT_FALSE(f.mApp->CloseDialog(1));
    EXPECT_FALSE(f.mApp->mWidgetManager->HasWidget(dialog));
}

// A dialog closed but not yet deleted and added again is kept open.
TEST(AppDialogs, ReAddingAClosedDialogBeforeItsDeletionKeepsIt)
{
    AppFixture f;
    Dialog* dialog = f.mApp->OpenDialog(5, false, "", "", "", 0);
    EXPECT_TRUE(f.mApp->CloseDialog(5));
    // Adding must take the dialog off the deferred list again, or the pass on the next line would
    // free a dialog that is open.
    f.mApp->AddDialog(dialog);
    f.mApp->ProcessDeferredDeletes();
    EXPECT_FALSE(IsDeferred(*f.mApp, dialog));
    EXPECT_EQ(f.mApp->GetDialog(5), dialog);
    EXPECT_TRUE(f.mApp->mWidgetManager->HasWidget(dialog));
    EXPECT_TRUE(f.mApp->CloseDialog(dialog));
}
