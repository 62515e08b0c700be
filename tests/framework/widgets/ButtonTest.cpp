/*
 * Drives a ButtonWidget, a Checkbox and a DialogButton with simulated mouse input and compares
 * what comes out with literal expectations. Mouse calls enter through a WidgetManager, so hover,
 * press and focus state reach the control by routing and are not set by hand. Results are read
 * from two sides: listener calls from a ListenerLog, and drawing from a RecordingImage or from the
 * text log of a FixedFont. The button tests share a fixture that has already added the button to
 * its manager, while the other tests build their own controls as locals and remove those they
 * added before the locals are destroyed.
 */
#include "ControlTestSupport.h"
#include "support/RecordingImage.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::FixedFont;
using KolviTest::ListenerLog;
using KolviTest::SizedImage;

namespace {

// The button has id 7 and covers 50 by 20 pixels from the origin of a 200 by 200 manager. That is
// why (10, 10) is on it and (100, 100) is off it in the tests below. The listener is declared
// before the button because the button is constructed with its address.
struct ButtonFixture : ::testing::Test {
    ListenerLog listener;
    WidgetManager manager { nullptr };
    ButtonWidget button { 7, &listener };
    SizedImage normal { 50, 20 };
    SizedImage over { 50, 20 };

    void SetUp() override
    {
        manager.SetSize(200, 200);
        button.Resize(0, 0, 50, 20);
        manager.AddWidget(&button);
    }
    // Runs before the fixture's members are destroyed. The button is declared after the manager
    // and so dies first, which makes it necessary to detach it while both still exist.
    void TearDown() override { manager.RemoveAllWidgets(false, true); }

    // The blits of one draw, as "face alpha".
    std::vector<std::string> DrawFaces()
    {
        // A new screen for each call, so blits of an earlier draw can't appear in the result.
        RecordingImage screen(200, 200);
        Graphics g(&screen);
        button.Draw(&g);
        std::vector<std::string> faces;
        for (const DrawCall& call : screen.mCalls) {
            // Calls other than blits are skipped. A blit from any image but normal is reported as
            // "over", so a test that brings in a third image must extend this.
            if (call.mSlot == "Blit")
                faces.push_back(std::string(call.mSource == &normal ? "normal " : "over ")
                    + std::to_string(call.mColor.mAlpha));
        }
        return faces;
    }
};

} // namespace

TEST_F(ButtonFixture, TheOverFaceFadesOutInQuarterSteps)
{
    button.mButtonImage = &normal;
    button.mOverImage = &over;
    button.mOverAlphaSpeed = 0.25;
    manager.MouseMove(10, 10);
    // The mouse has to enter before it leaves: the fade starts from the fully shown over face, and
    // the first draw still has it at 255 because no update has run yet.
    manager.MouseMove(100, 100);

    using Faces = std::vector<std::string>;
    EXPECT_EQ(DrawFaces(), (Faces { "normal 255", "over 255" }));
    button.Update();
    // Each update takes 0.25 off the opacity, and the alpha is cut to a whole number: 0.75 * 255 =
    // 191.25 gives 191, then 127.5 gives 127 and 63.75 gives 63.
    EXPECT_EQ(DrawFaces(), (Faces { "normal 255", "over 191" }));
    button.Update();
    EXPECT_EQ(DrawFaces(), (Faces { "normal 255", "over 127" }));
    button.Update();
    EXPECT_EQ(DrawFaces(), (Faces { "normal 255", "over 63" }));
    button.Update();
    // At zero the over face is expected to be left out of the drawing, not blitted with alpha 0.
    EXPECT_EQ(DrawFaces(), (Faces { "normal 255" }));
    // An exact comparison works here because quarters have an exact binary form, so four steps
    // down from 1.0 leave no rounding error.
    EXPECT_EQ(button.mOverAlpha, 0.0);
}

TEST_F(ButtonFixture, WithoutAFadeOutTheOverFaceGoesAtOnce)
{
    button.mButtonImage = &normal;
    button.mOverImage = &over;
    manager.MouseMove(10, 10);
    // With mOverAlphaSpeed left at its default, one face replaces the other. Compare the fading
    // case, where the normal face is drawn beneath the over face.
    EXPECT_EQ(DrawFaces(), (std::vector<std::string> { "over 255" }));
    manager.MouseMove(100, 100);
    EXPECT_EQ(DrawFaces(), (std::vector<std::string> { "normal 255" }));
}

TEST_F(ButtonFixture, HoldingTheButtonFiftyUpdatesSendsFiftyHelds)
{
    manager.MouseMove(10, 10);
    // No MouseUp follows, so the button stays pressed through all the frames, and one ButtonHeld
    // is expected for each.
    manager.MouseDown(10, 10, 1);
    for (int i = 0; i < 50; ++i)
        manager.UpdateFrame();
    EXPECT_EQ(listener.Count("ButtonHeld 7"), 50);

    // Held with the mouse elsewhere: no more.
    manager.MouseMove(100, 100);
    manager.UpdateFrame();
    EXPECT_EQ(listener.Count("ButtonHeld 7"), 50);
}

TEST_F(ButtonFixture, ARightPressReachesBothPressedOperations)
{
    manager.MouseMove(10, 10);
    // Drops whatever moving onto the button has logged, so that the exact comparison below covers
    // the press alone.
    listener.mCalls.clear();
    manager.MouseDown(10, 10, -1);
    // The line with the click count comes first because ListenerLog logs it before it calls the
    // ButtonListener version.
    EXPECT_EQ(listener.mCalls, (std::vector<std::string> { "ButtonPressed 7 -1", "ButtonPressed 7" }));
}

TEST_F(ButtonFixture, OnlyAReleaseOverTheButtonWithTheFocusReports)
{
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    manager.MouseMove(100, 100);
    manager.MouseUp(100, 100, 1);
    EXPECT_EQ(listener.Count("ButtonPressed 7 1"), 1);
    // Given without an id, the prefix would match a release from any button.
    EXPECT_EQ(listener.Count("ButtonReleased"), 0);

    // Moving back on before releasing reports it.
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    manager.MouseMove(100, 100);
    manager.MouseMove(12, 12);
    manager.MouseUp(12, 12, 1);
    // Counts run over the whole test. The first release added nothing, so 1 means this release was
    // reported, and the same 1 at the end means the last one was not.
    EXPECT_EQ(listener.Count("ButtonReleased 7"), 1);

    // The application lost the focus: nothing.
    manager.MouseDown(12, 12, 1);
    // The focus is taken away between press and release, so the press itself is still an ordinary
    // one.
    manager.mHasFocus = false;
    manager.MouseUp(12, 12, 1);
    EXPECT_EQ(listener.Count("ButtonReleased 7"), 1);
}

TEST_F(ButtonFixture, APressedDrawnButtonWithTwoColoursDrawsItsLabelInOpaqueBlack)
{
    std::vector<std::string> text;
    FixedFont font(&text);
    button.SetFont(&font);
    button.mLabel = "Go";
    // Both colours are set to white so that the black label expected below can't have come from
    // either of them.
    button.SetColor(0, Color(255, 255, 255));
    button.SetColor(1, Color(255, 255, 255));
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    // Stops the test here if the press did not register, since the positions and colours below
    // hold for the pressed state.
    ASSERT_TRUE(button.IsButtonDown());

    RecordingImage screen(200, 200);
    Graphics g(&screen);
    button.Draw(&g);
    // Label at ((50 - 14) / 2 + 1, (20 - 8 / 6 + 8 - 1) / 2 + 1).
    EXPECT_EQ(text, (std::vector<std::string> { "text Go 19,14 0,0,0,255" }));
    // Sunken frame: the first edge is black.
    ASSERT_GE(screen.mCalls.size(), 2u);
    EXPECT_EQ(screen.mCalls[1].mColor, Color(0, 0, 0));
    // The edge is 49 wide, one less than the button's 50.
    EXPECT_EQ(screen.mCalls[1].mRect, Rect(0, 0, 49, 1));
}

TEST_F(ButtonFixture, ARaisedLabelUsesColourOneUnderTheMouse)
{
    std::vector<std::string> text;
    FixedFont font(&text);
    button.SetFont(&font);
    button.mLabel = "Go";
    button.SetColor(1, Color(10, 20, 30));
    RecordingImage screen(200, 200);
    Graphics g(&screen);
    button.Draw(&g);
    manager.MouseMove(10, 10);
    button.Draw(&g);
    // Both draws write to the same log: the first without the mouse, in black, the second under
    // it, in colour 1. Neither is pressed, so the label is at 18,13, without the shift by 1, 1 of
    // the pressed case.
    EXPECT_EQ(text, (std::vector<std::string> { "text Go 18,13 0,0,0,255", "text Go 18,13 10,20,30,255" }));
}

TEST(Checkbox, ADoubleClickTogglesTwice)
{
    ListenerLog listener;
    WidgetManager manager(nullptr);
    manager.SetSize(100, 100);
    Checkbox box(nullptr, nullptr, 3, &listener);
    box.Resize(0, 0, 20, 20);
    manager.AddWidget(&box);
    manager.MouseMove(5, 5);
    manager.MouseDown(5, 5, 1);
    manager.MouseUp(5, 5, 1);
    // The second press arrives with click count 2. It must toggle like a single click, which
    // leaves the box unchecked again.
    manager.MouseDown(5, 5, 2);
    manager.MouseUp(5, 5, 2);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(listener.mCalls, (std::vector<std::string> { "CheckboxToggled 3 1", "CheckboxToggled 3 0" }));
    manager.RemoveWidget(&box);
}

TEST(Checkbox, SetCheckedNotifiesEvenWithoutAChange)
{
    ListenerLog listener;
    Checkbox box(nullptr, nullptr, 3, &listener);
    box.SetChecked(true, true);
    box.SetChecked(true, true);
    // The second argument decides whether the listener is told. This call does change the state
    // but passes false, so the log stays at two entries.
    box.SetChecked(false, false);
    EXPECT_EQ(listener.mCalls, (std::vector<std::string> { "CheckboxToggled 3 1", "CheckboxToggled 3 1" }));
}

TEST(Checkbox, TheImagelessBoxDrawsAFrameAndACross)
{
    Checkbox box(nullptr, nullptr, 3, nullptr);
    box.Resize(0, 0, 12, 10);
    box.SetChecked(true, false);
    RecordingImage screen(100, 100);
    Graphics g(&screen);
    box.Draw(&g);
    // Must stop the test on failure, as the lines below index up to entry 3.
    ASSERT_EQ(screen.mCalls.size(), 4u);
    EXPECT_EQ(screen.mCalls[0].mRect, Rect(0, 0, 12, 10));
    EXPECT_EQ(screen.mCalls[0].mColor, Color::White);
    // The inner rectangle is inset by one pixel on each side: 12 - 2 = 10 wide and 10 - 2 = 8
    // high.
    EXPECT_EQ(screen.mCalls[1].mRect, Rect(1, 1, 10, 8));
    EXPECT_EQ(screen.mCalls[1].mColor, Color(80, 80, 80));
    EXPECT_EQ(screen.mCalls[2].mSlot, "DrawLine");
    EXPECT_EQ(screen.mCalls[2].mColor, Color(255, 255, 0));
    EXPECT_EQ(screen.mCalls[2].mLine[2], 10.0);
    EXPECT_EQ(screen.mCalls[3].mLine[0], 11.0);
}

TEST(DialogButton, APressedButtonMovesOnlyItsLabel)
{
    ListenerLog listener;
    WidgetManager manager(nullptr);
    manager.SetSize(200, 200);
    SizedImage sheet(30, 30);
    DialogButton button(&sheet, 1000, &listener);
    std::vector<std::string> text;
    FixedFont font(&text);
    button.SetFont(&font);
    button.mLabel = "OK";
    button.Resize(0, 0, 60, 24);
    manager.AddWidget(&button);
    EXPECT_TRUE(button.mDoFinger);

    RecordingImage screen(200, 200);
    Graphics g(&screen);
    // Drawn once before any mouse input and once while pressed, into the same text log, so the two
    // entries can be compared: 46 / 2 = 23 and 30 / 2 = 15, then one more on both axes.
    button.Draw(&g);
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    button.Draw(&g);
    // x = (60 - 14) / 2, y = (8 + 24 - 1 - 0 - 1) / 2; white labels; down moves it by 1, 1.
    EXPECT_EQ(text,
        (std::vector<std::string> { "text OK 23,15 255,255,255,255", "text OK 24,16 255,255,255,255" }));
    // The nine-patch corners are not moved.
    EXPECT_EQ(screen.mCalls.front().mX, 0);
    manager.RemoveWidget(&button);
}
