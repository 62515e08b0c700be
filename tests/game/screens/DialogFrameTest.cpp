#include "support/game/DialogTestSupport.h"

#include "MainMenuStart.h"

#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/DialogLoading.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/HubDialogs.h"
#include "game/screens/ScreenHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

// The frame every game dialog shares: its buttons, veil and placements.

namespace {

using namespace Kolvi;
using namespace KolviTest;

std::string TextOfKey(DialogTestApp& app, const char* key)
{
    const char* text = app.mEngineResource->GetText(key);
    return text != nullptr ? text : "";
}

// Puts a plain image of the given width in place of the shared "btn_small".
void ReplaceButtonSheet(DialogTestApp& app, int width, int height)
{
    CEngineImageBase& shared = *app.mSharedLayout;
    const int index = shared.FindKey("btn_small");
    ASSERT_GE(index, 0);
    // Entries sharing the path share the image: replace it in all of them.
    MemoryImage* old = shared.mImages[index];
    auto* sheet = new MemoryImage();
    sheet->Create(width, height);
    for (int i = 0; i < shared.mCount; ++i) {
        if (shared.mImages[i] == old)
            shared.mImages[i] = sheet;
    }
    delete old;
}

// The position of a widget in the manager's list.
int Order(WidgetManager& manager, Widget* widget)
{
    auto it = std::find(manager.mWidgets.begin(), manager.mWidgets.end(), widget);
    return it == manager.mWidgets.end() ? -1 : static_cast<int>(std::distance(manager.mWidgets.begin(), it));
}

TEST(DialogFrame, ButtonsAreThirdsOfTheSheetStandingBesideTheDialogAtTheirOffsets)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    ReplaceButtonSheet(app, 301, 37);
    auto* dialog = new CDialogExit("head", "lines", &app);
    AddCentredDialog(app, dialog, DIALOG_CONFIRM);
    ASSERT_EQ(dialog->mX, 184);
    ASSERT_EQ(dialog->mY, 175);

    WidgetManager& manager = *app.mWidgetManager;
    const int expectedX[2] = { 224, 404 };
    const char* labels[2] = { "yes", "no" };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ButtonWidget* button = dialog->mButtons[i].mWidget;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->mId, i);
        EXPECT_EQ(button->mNormalRect, Rect(0, 0, 100, 37));
        EXPECT_EQ(button->mOverRect, Rect(100, 0, 100, 37));
        EXPECT_EQ(button->mDownRect, Rect(200, 0, 100, 37));
        EXPECT_EQ(button->mX, expectedX[i]);
        EXPECT_EQ(button->mY, 330);
        EXPECT_EQ(button->mWidth, 100);
        EXPECT_EQ(button->mHeight, 37);
        EXPECT_EQ(button->mLabel, TextOfKey(app, labels[i]));
        EXPECT_FALSE(button->mLabel.empty());
        EXPECT_TRUE(button->mDoFinger);
        EXPECT_EQ(button->GetColor(0), Color(255, 255, 255, 215));
        EXPECT_EQ(button->GetColor(1), Color(255, 255, 255));
        EXPECT_EQ(button->GetColor(2), Color(245, 245, 245));
        EXPECT_NE(button->mFont, nullptr);
        // A sibling just in front of the dialog, not its child.
        EXPECT_EQ(button->mParent, &manager);
        EXPECT_EQ(Order(manager, button), Order(manager, dialog) + 1 + i);
    }

    dialog->Resize(10, 20, 431, 249);
    EXPECT_EQ(dialog->mButtons[0].mWidget->GetRect(), Rect(50, 175, 100, 37));
    EXPECT_EQ(dialog->mButtons[1].mWidget->GetRect(), Rect(230, 175, 100, 37));

    ButtonWidget* first = dialog->mButtons[0].mWidget;
    ButtonWidget* second = dialog->mButtons[1].mWidget;
    app.CloseDialog(DIALOG_CONFIRM);
    EXPECT_FALSE(manager.HasWidget(first));
    EXPECT_FALSE(manager.HasWidget(second));
}

TEST(DialogFrame, VeilRisesByFourToAHundredAndAButtonActsFromTheFirstTick)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    auto* dialog = new CDialogExit("head", "lines", &app);
    AddCentredDialog(app, dialog, DIALOG_CONFIRM);
    EXPECT_EQ(dialog->mDimAlpha, 0);
    std::vector<int> seen;
    for (int i = 0; i < 30; ++i) {
        f.Tick();
        seen.push_back(dialog->mDimAlpha);
    }
    std::vector<int> expected;
    for (int i = 1; i <= 30; ++i)
        expected.push_back(std::min(4 * i, 100));
    EXPECT_EQ(seen, expected);

    auto* early = new CDialogExit("head", "lines", &app);
    AddCentredDialog(app, early, DIALOG_CONFIRM);
    f.Tick();
    ASSERT_EQ(early->mDimAlpha, 4);
    app.mEffects.clear();
    ButtonWidget* no = early->mButtons[1].mWidget;
    f.Click(no->mX + 5, no->mY + 5);
    EXPECT_EQ(app.GetDialog(DIALOG_CONFIRM), nullptr);
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_BUTTON }));
}

struct InsetCase {
    const char* mName;
    std::function<Dialog*(ScreenHost*)> mMake;
    Insets mInsets;
    int mSpace;
};

TEST(DialogFrame, InsetsAndSpaceAfterTheHeader)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    const InsetCase cases[] = {
        { "exit", [](ScreenHost* h) { return new CDialogExit("a", "b", h); }, Insets(24, 40, 24, 20), 10 },
        { "quit", [](ScreenHost* h) { return new CDialogQuit("a", "b", h); }, Insets(24, 40, 24, 20), 10 },
        { "clear", [](ScreenHost* h) { return new CDialogClearScore("a", "b", h, 0); }, Insets(24, 40, 24, 20), 10 },
        { "map", [](ScreenHost* h) { return new CDialogMap("a", "b", h, 0, 0, 0); }, Insets(24, 40, 24, 20), 10 },
        { "delete", [](ScreenHost* h) { return new CDialogDelete("a", "b", h); }, Insets(30, 40, 30, 20), 3 },
        { "delscore", [](ScreenHost* h) { return new CDialogDelScore("a", "b", h, 0); }, Insets(30, 40, 30, 20), 10 },
        { "name", [](ScreenHost* h) { return new CDialogName("a", "b", h); }, Insets(24, 40, 24, 20), 3 },
        { "uniq", [](ScreenHost* h) { return new CDialogUniqName("a", "b", h); }, Insets(30, 40, 30, 20), 10 },
        { "score", [](ScreenHost* h) { return new CDialogAddScore("a", "b", "c", "d", h, 0); },
            Insets(24, 40, 24, 20), 10 },
        { "loading", [](ScreenHost* h) { return new CDialogLoading("a", "b", h, SCREEN_MAP); },
            Insets(24, 60, 24, 50), 30 },
    };
    for (const InsetCase& c : cases) {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<Dialog> dialog(c.mMake(&app));
        EXPECT_EQ(dialog->mContentInsets.mLeft, c.mInsets.mLeft);
        EXPECT_EQ(dialog->mContentInsets.mTop, c.mInsets.mTop);
        EXPECT_EQ(dialog->mContentInsets.mRight, c.mInsets.mRight);
        EXPECT_EQ(dialog->mContentInsets.mBottom, c.mInsets.mBottom);
        EXPECT_EQ(dialog->mSpaceAfterHeader, c.mSpace);
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_EQ(dialog->mYesButton, nullptr);
        EXPECT_EQ(dialog->mNoButton, nullptr);
        EXPECT_EQ(dialog->mComponentImage, app.mSharedLayout->GetImage("dlg"));
        EXPECT_NE(dialog->mComponentImage, nullptr);
    }
}

// Draws the dialog as the manager would (translated to its corner) over a
// white window and compares with the window filled by the veil alone.
void ExpectVeilCoversTheWindow(Dialog& dialog, int alpha)
{
    MemoryImage drawn;
    drawn.Create(800, 600);
    std::fill(drawn.GetBits(), drawn.GetBits() + 800 * 600, 0xFFFFFFFFu);
    MemoryImage veil(drawn);
    {
        Graphics g(&drawn);
        g.Translate(dialog.mX, dialog.mY);
        dialog.Draw(&g);
    }
    {
        Graphics g(&veil);
        g.SetColor(Color(0, 0, 0, alpha));
        g.FillRect(0, 0, 800, 600);
    }
    const uint32_t* a = drawn.GetBits();
    const uint32_t* b = veil.GetBits();
    // The four corners of the window and the points just outside the dialog.
    const int points[][2] = { { 0, 0 }, { 799, 0 }, { 0, 599 }, { 799, 599 },
        { std::max(dialog.mX - 1, 0), std::max(dialog.mY - 1, 0) },
        { std::min(dialog.mX + dialog.mWidth, 799), std::min(dialog.mY + dialog.mHeight, 599) } };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(a[p[1] * 800 + p[0]], b[p[1] * 800 + p[0]]);
    }
    EXPECT_NE(b[0], 0xFFFFFFFFu);
}

TEST(DialogFrame, TheVeilCoversTheWholeWindowWhereverTheDialogStands)
{
    DialogFixture f;
    DialogTestApp& app = f.App();
    CDialogExit frame("a", "b", &app);
    frame.mDimAlpha = 100;
    CDialogLoading loading("a", "b", &app, SCREEN_MAP);
    loading.mVeilAlpha = 60;
    for (const Rect& at : { Rect(184, 175, 431, 249), Rect(10, 20, 431, 249), Rect(300, 300, 431, 249) }) {
        SCOPED_TRACE(at.mX);
        frame.Resize(at);
        ExpectVeilCoversTheWindow(frame, 100);
        loading.Resize(at);
        ExpectVeilCoversTheWindow(loading, 60);
    }
}

// The window as the running program draws it: the widget manager's pass
// over every widget, through the display, copied out.
std::vector<uint32_t> DrawnWindow(TestGameApp& app)
{
    app.mWidgetManager->DrawScreen();
    std::unique_ptr<DDImage> copy(app.CopyScreenImage());
    EXPECT_NE(copy, nullptr);
    if (copy == nullptr || copy->GetBits() == nullptr)
        return {};
    return std::vector<uint32_t>(copy->GetBits(), copy->GetBits() + copy->mWidth * copy->mHeight);
}

// In the running program the exit dialog over the main menu dims the whole
// window by its veil, alike far from the dialog and in the transparent rim
// of its own picture: no dark band round the dialog, no undimmed window.
TEST(DialogFrame, InTheProgramTheVeilDimsTheWindowEvenlyAroundTheDialog)
{
    GameAppFixture f;
    CBaseMenu* menu = StartOnMainMenu(f);
    ASSERT_NE(menu, nullptr);
    TestGameApp& app = *f.mApp;
    OpenExitDialog(*menu, app);
    auto* dialog = dynamic_cast<CGameDialog*>(app.GetDialog(DIALOG_CONFIRM));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetRect(), Rect(184, 175, 431, 249));
    f.Tick(25);
    ASSERT_EQ(dialog->mDimAlpha, 100);
    const std::vector<uint32_t> veiled = DrawnWindow(app);
    // The next frame without the dialog; the points below show nothing
    // that moves meanwhile.
    app.CloseDialog(dialog);
    f.Tick();
    const std::vector<uint32_t> plain = DrawnWindow(app);
    ASSERT_EQ(veiled.size(), 800u * 600u);
    ASSERT_EQ(plain.size(), 800u * 600u);

    // Far from the dialog, just outside it, and in the top-left corner of
    // its rectangle, where its rounded picture leaves the window showing.
    const int points[][2] = { { 100, 300 }, { 700, 380 }, { 400, 430 }, { 183, 174 }, { 615, 300 }, { 185, 176 } };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        const uint32_t before = plain[p[1] * 800 + p[0]];
        const uint32_t after = veiled[p[1] * 800 + p[0]];
        for (int shift = 0; shift < 24; shift += 8) {
            const int channel = static_cast<int>((before >> shift) & 255);
            // The display keeps 5 or 6 bits a channel.
            EXPECT_NEAR(static_cast<int>((after >> shift) & 255), channel * 155 / 255, 8)
                << std::hex << before << " -> " << after;
        }
    }
}

} // namespace
