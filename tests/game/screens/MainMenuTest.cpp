/*
 * Shows the real main menu inside a test application and checks it from the outside: button
 * fields, drawn texts, recorded sounds, opened links and the screens it asks for. The first tests
 * need only the menu itself, with or without a profile and with pictures removed. The later ones
 * use a fixture that installs recording rows for the screens behind the buttons, so that a click
 * can be judged by which row was made and with what extra value. That fixture must bring the menu
 * to rest before a click, because presses during a slide are ignored.
 */
#include "support/game/MenuScreenSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/MainMenu.h"
#include "platform/fake/FakeServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The main menu: its buttons, their placement during the slide, the
// greeting, the first run and the button handler.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Looks in the layout shared by the application, not in the menu's own, which is where the tests
// find the medium, more games, subscribe and tell buttons.
Image* SharedImage(TestGameApp& app, const char* key)
{
    return app.mSharedLayout->GetImage(key);
}

TEST(MainMenu, ButtonsTakeTheirImagesLabelsAndLook)
{
    MenuFixture m;
    auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
    ASSERT_NE(menu, nullptr);
    struct Case {
        int mId;
        const char* mLabel;
        const char* mOwnImage; // null: the shared one below
        const char* mSharedImage;
    };
    // Each row names a picture in just one of the two image columns, and the null in the other
    // decides where the loop looks it up.
    const Case cases[] = { { 0, "Options", nullptr, "btn_medium" }, { 1, "High scores", nullptr, "btn_medium" },
        { 2, "Help", nullptr, "btn_medium" }, { 3, "Exit", nullptr, "btn_medium" },
        { 5, "Start", "start_adv", nullptr }, { 6, "Start", "start_arc", nullptr },
        { 7, "Start", "start_act", nullptr }, { 9, "More games", nullptr, "btn_moreg" },
        { 10, "Subscribe", nullptr, "btn_subscr" }, { 11, "Tell a friend", nullptr, "btn_tell" } };
    for (const Case& c : cases) {
        ButtonWidget* button = menu->mButtons[c.mId];
        ASSERT_NE(button, nullptr) << c.mId;
        Image* image = c.mOwnImage != nullptr ? menu->GetImage(c.mOwnImage) : SharedImage(*m.app, c.mSharedImage);
        ASSERT_NE(image, nullptr) << c.mId;
        EXPECT_EQ(button->mButtonImage, image) << c.mId;
        EXPECT_EQ(button->mLabel, c.mLabel) << c.mId;
        // A button picture holds three cels side by side: normal, under the mouse, pressed. A
        // picture 450 wide gives cels starting at 0, 150 and 300.
        const int w = image->GetWidth() / 3;
        EXPECT_EQ(button->mNormalRect, Rect(0, 0, w, image->GetHeight())) << c.mId;
        EXPECT_EQ(button->mOverRect, Rect(w, 0, w, image->GetHeight())) << c.mId;
        EXPECT_EQ(button->mDownRect, Rect(2 * w, 0, w, image->GetHeight())) << c.mId;
        EXPECT_EQ(button->GetColor(0), Color(255, 255, 255, 235)) << c.mId;
        EXPECT_EQ(button->GetColor(1), Color(255, 255, 255)) << c.mId;
        EXPECT_EQ(button->GetColor(2), Color(245, 245, 245)) << c.mId;
        EXPECT_FALSE(button->mDoFinger) << c.mId;
        EXPECT_TRUE(button->mFrameNoDraw) << c.mId;
        // Only the three start buttons, 5 to 7, shift their label, by 9 pixels.
        EXPECT_EQ(button->mTextOffsetY, c.mId >= 5 && c.mId <= 7 ? 9 : 0) << c.mId;
    }
    EXPECT_EQ(menu->mButtons[4], nullptr);

    // The picture buttons: three cels of "is_not_you", the whole "copyright1".
    Image* notYou = menu->GetImage("is_not_you");
    ASSERT_NE(notYou, nullptr);
    const int w = notYou->GetWidth() / 3;
    const int h = notYou->GetHeight();
    EXPECT_EQ(menu->mButtons[8]->mNormalRect, Rect(0, 0, w, h));
    EXPECT_EQ(menu->mButtons[8]->mOverRect, Rect(w, 0, w, h));
    // The pressed cel starts at two thirds of the full width, divided last. For a width of 101
    // that is 67, while twice the cel width of 33 would be 66.
    EXPECT_EQ(menu->mButtons[8]->mDownRect, Rect(2 * notYou->GetWidth() / 3, 0, w, h));
    Image* website = menu->GetImage("copyright1");
    ASSERT_NE(website, nullptr);
    EXPECT_EQ(menu->mButtons[12]->mNormalRect, Rect(0, 0, website->GetWidth(), website->GetHeight()));
    for (int id : { 8, 12 }) {
        EXPECT_TRUE(menu->mButtons[id]->mLabel.empty()) << id;
        EXPECT_TRUE(menu->mButtons[id]->mFrameNoDraw) << id;
    }
}

TEST(MainMenu, ButtonsArePlacedForTheSlideOffsetOfEachTick)
{
    MenuFixture m;
    ASSERT_TRUE(m.app->ShowScreen(SCREEN_MAIN_MENU, SLIDE_LEFT, -1));
    auto* menu = dynamic_cast<CMainMenu*>(m.app->GetScreen(SCREEN_MAIN_MENU));
    ASSERT_NE(menu, nullptr);
    // The slide starts at 1600 and moves 20 a tick, so one tick leaves the offset at 1580 but the
    // buttons still placed for 1600.
    m.f.Tick();
    // Placed for the offset the tick began with, then the slide moved on.
    ASSERT_EQ(menu->mSlideX, 1580);
    LayoutRect medium;
    ASSERT_GE(m.app->mSharedLayout->GetRect(medium, "btn_medium"), 0);
    LayoutRect start;
    ASSERT_GE(menu->GetRect(start, "start_adv"), 0);
    Image* moreGames = SharedImage(*m.app, "btn_moreg");
    Image* website = menu->GetImage("copyright1");
    Image* notYou = menu->GetImage("is_not_you");
    struct Case {
        int mId;
        const char* mKey;
        int mWidth;
        int mHeight;
    };
    // Expected sizes do not all come from the button's own picture: 9 and 11 take the width of a
    // medium cel and the height of the more games picture, and 8 has a fixed height of 24.
    const Case cases[] = { { 0, "options", medium.mWidth / 3, medium.mHeight },
        { 3, "exit", medium.mWidth / 3, medium.mHeight }, { 5, "start_adv", start.mWidth / 3, start.mHeight },
        { 7, "start_act", start.mWidth / 3, start.mHeight }, { 8, "is_not_you", notYou->GetWidth() / 3, 24 },
        { 9, "more_games", medium.mWidth / 3, moreGames->GetHeight() },
        { 11, "tell_a_frend", medium.mWidth / 3, moreGames->GetHeight() },
        { 12, "copyright1", website->GetWidth(), website->GetHeight() } };
    // The first pass checks the buttons at the start of the slide, the second after it has ended.
    // Only x follows the offset; y is the layout's in both.
    for (int offset : { 1600, 0 }) {
        for (const Case& c : cases) {
            LayoutRect rect;
            ASSERT_GE(menu->GetRect(rect, c.mKey), 0) << c.mKey;
            const ButtonWidget& button = *menu->mButtons[c.mId];
            EXPECT_EQ(button.mX, rect.mX + offset) << c.mId;
            EXPECT_EQ(button.mY, rect.mY) << c.mId;
            EXPECT_EQ(button.mWidth, c.mWidth) << c.mId;
            EXPECT_EQ(button.mHeight, c.mHeight) << c.mId;
        }
        // The 1580 left take 79 ticks at 20 each, so 100 ticks bring the menu to rest and place
        // the buttons again for offset 0.
        m.f.Tick(100);
    }
    // A plain number, so that the medium width is also checked against something other than the
    // layout it was read from.
    EXPECT_EQ(medium.mWidth / 3, 150);
}

TEST(MainMenu, PolesTakeTheSizeOfThePoleOfTheProfilesPass)
{
    for (bool withProfiles : { true, false }) {
        MenuFixture m(withProfiles);
        // The pass is set before the menu is shown, so that the sizes read below already depend on
        // it.
        if (withProfiles)
            gCurrentProfile->mPass[MODE_ADVENTURE] = 1;
        auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
        // A pass of 1 selects the second pole of the current stage; with no profile the first one
        // is expected.
        Image* pole = m.app->mStagePoles[m.app->mStage][withProfiles ? 1 : 0];
        ASSERT_NE(pole, nullptr);
        for (const LayoutRect* rect : { &menu->mPoleLeft, &menu->mPoleRight }) {
            EXPECT_EQ(rect->mWidth, pole->GetWidth()) << withProfiles;
            EXPECT_EQ(rect->mHeight, pole->GetHeight()) << withProfiles;
        }
        EXPECT_EQ(menu->mPoleRight.mX, 730);
    }
}

TEST(MainMenu, MissingPicturesLeaveTheirButtonsWithoutSizeAndAreNotDrawn)
{
    // The pictures are taken out of the data tree through the fixture's hook, so the menu is shown
    // without them.
    MenuFixture m(true, [](DataTree& tree) {
        for (const char* file : { "data/images/main/is_not_you.png", "data/images/main/copyright1.png",
                 "data/images/interface/btn_moreg.png", "data/images/main/copyright.png" })
            tree.Remove(file);
    });
    auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mFooterImage, nullptr);
    for (int id : { 8, 9, 10, 11, 12 }) {
        const ButtonWidget& button = *menu->mButtons[id];
        // The product is tested because one zero side is enough. Button 11, for instance, has a
        // width from the medium button but takes its height from the removed more games picture.
        // Button 10 loses its size as well, though its own picture is still there.
        EXPECT_EQ(button.mWidth * button.mHeight, 0) << id;
    }
    EXPECT_EQ(menu->mButtons[12]->mWidth, 0);
    EXPECT_EQ(menu->mButtons[8]->mNormalRect, Rect());
    // A click where they stand reaches none of them.
    for (const char* key : { "is_not_you", "copyright1", "more_games" }) {
        LayoutRect rect;
        ASSERT_GE(menu->GetRect(rect, key), 0);
        // The mouse goes through the widget manager at a point 2 pixels inside each layout
        // rectangle, so the manager's own search for a widget decides. Calling the handler
        // directly would not show that an empty button cannot be hit.
        m.app->mWidgetManager->MouseMove(rect.mX + 2, rect.mY + 2);
        m.app->mWidgetManager->MouseDown(rect.mX + 2, rect.mY + 2, 1);
        m.app->mWidgetManager->MouseUp(rect.mX + 2, rect.mY + 2, 1);
    }
    EXPECT_TRUE(m.app->mEffects.empty());
    EXPECT_TRUE(m.f.Platform().GetFakeUrlOpener().mLaunched.empty());
    // Drawn without the footer: the greeting is all the text there is.
    EXPECT_EQ(m.DrawTexts(*menu).size(), 1u);
}

TEST(MainMenu, TheGreetingNamesTheCurrentPlayerWithinSixtyThreeCharacters)
{
    MenuFixture m;
    auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
    EXPECT_STREQ(menu->mWelcomeLine, "Welcome Ann");
    // Selecting another profile does not by itself promise a new line; the refresh is what the
    // menu is tested on.
    SelectProfile("Bob");
    m.app->RefreshWelcome();
    EXPECT_STREQ(menu->mWelcomeLine, "Welcome Bob");

    // The text alone is 128 long, so it is cut to 63 and nothing of the name is left.
    const std::string longText(128, 'w');
    menu->mWelcomeText = longText.c_str();
    menu->UpdateWelcome();
    EXPECT_EQ(std::string(menu->mWelcomeLine), std::string(63, 'w'));
    // A stored name of twelve bytes without a terminator stays inside them.
    const std::string text(40, 'x');
    menu->mWelcomeText = text.c_str();
    // Twelve letters fill the bytes and leave no terminator among them. The line is then 40 + 1 +
    // 12 = 53 characters, below the limit of 63, so it is the length of the name and not the cut
    // that must end it.
    std::memcpy(gCurrentProfile->mName, "ABCDEFGHIJKL", 12);
    menu->UpdateWelcome();
    EXPECT_EQ(std::string(menu->mWelcomeLine), text + " ABCDEFGHIJKL");

    // With no profile the line is the text alone, still cut at 63, and the short text gets no
    // space after it.
    m.SetProfiles({}, nullptr);
    menu->mWelcomeText = longText.c_str();
    menu->UpdateWelcome();
    EXPECT_EQ(std::string(menu->mWelcomeLine), std::string(63, 'w'));
    menu->mWelcomeText = menu->GetText("welcome");
    menu->UpdateWelcome();
    EXPECT_STREQ(menu->mWelcomeLine, "Welcome");
}

TEST(MainMenu, TheGreetingAndFooterAreDrawnWhereTheLayoutSays)
{
    MenuFixture m;
    auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
    const std::vector<DrawnText> drawn = m.DrawTexts(*menu);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mFont, "general");
    EXPECT_EQ(drawn[0].mText, "Welcome Ann");
    // The rectangle (650 - 500, 541 - 24, 500, 20), centred: 500 wide, a
    // text 110 wide starts 195 in; the baseline is the ascent below the top.
    EXPECT_EQ(drawn[0].mX, 150 + 195);
    // In numbers the text starts at x = 345 and its baseline lies at y = 532, with an ascent of
    // 15.
    EXPECT_EQ(drawn[0].mY, 541 - 24 + 15);
    EXPECT_EQ(drawn[0].mColor, Color(255, 255, 255));
}

TEST(MainMenu, AFirstRunAsksForANameOnceTheSlideHasStopped)
{
    MenuFixture m(false);
    ASSERT_TRUE(m.app->ShowScreen(SCREEN_MAIN_MENU, SLIDE_LEFT, -1));
    auto* menu = dynamic_cast<CMainMenu*>(m.app->GetScreen(SCREEN_MAIN_MENU));
    // The wish to ask is noted when the menu is made, but the dialog has to wait until the menu
    // stands still.
    EXPECT_TRUE(menu->mAskName);
    EXPECT_STREQ(menu->mWelcomeLine, "Welcome");
    m.f.Tick(80);
    // The slide stopped on the 80th tick; the next update asks.
    EXPECT_EQ(menu->mSlideX, 0);
    EXPECT_TRUE(menu->mAskName);
    EXPECT_EQ(m.app->GetDialog(DIALOG_NAME), nullptr);
    // The flag is cleared in the same update that opens the dialog, which keeps later updates from
    // opening another.
    m.f.Tick();
    EXPECT_FALSE(menu->mAskName);
    Dialog* name = m.app->GetDialog(DIALOG_NAME);
    ASSERT_NE(dynamic_cast<CDialogName*>(name), nullptr);
    // Centred like the loading dialog: (800 - 431) / 2 = 184 and (600 - 249) / 2 = 175.
    EXPECT_EQ(name->mX, 184);
    EXPECT_EQ(name->mY, 175);
    EXPECT_EQ(name->mWidth, 431);
    EXPECT_EQ(name->mHeight, 249);
    // Asked once only.
    m.f.Tick(20);
    // The same pointer after 20 more ticks shows that the dialog was neither replaced nor made
    // again.
    EXPECT_EQ(m.app->GetDialog(DIALOG_NAME), name);
}

// Rows standing in for the screens the main menu opens.
struct HandlerFixture {
    MenuFixture m;
    TestRow options, scores, help, difficulty, continued, player;
    CMainMenu* menu = nullptr;

    // The rows are installed before the menu is first shown, so a click in a test reaches them
    // instead of the real screens.
    explicit HandlerFixture(bool withProfiles = true)
        : m(withProfiles)
    {
        InstallTestRow(*m.app, SCREEN_OPTIONS, options);
        InstallTestRow(*m.app, SCREEN_SCORES, scores);
        InstallTestRow(*m.app, SCREEN_HELP, help);
        InstallTestRow(*m.app, SCREEN_DIFFICULTY, difficulty);
        InstallTestRow(*m.app, SCREEN_CONTINUE, continued);
        InstallTestRow(*m.app, SCREEN_PLAYER, player);
        Renew();
    }
    // A new main menu in view with the landscape idle, and nothing made yet.
    void Renew()
    {
        // Screens opened by an earlier case are hidden and their records cleared, so each case in
        // a loop starts from the same state.
        for (int id : { SCREEN_OPTIONS, SCREEN_SCORES, SCREEN_HELP, SCREEN_DIFFICULTY, SCREEN_CONTINUE, SCREEN_PLAYER })
            m.app->HideScreen(id);
        for (TestRow* row : { &options, &scores, &help, &difficulty, &continued, &player })
            row->mExtras.clear();
        menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
        // The landscape may still be moving after the menu has arrived. The limit of 500 ticks
        // lets a test fail rather than hang if it never rests.
        for (int tick = 0; tick < 500 && m.app->IsLandscapeBusy(); ++tick)
            m.f.Tick();
        // No name dialog in the way on a first run.
        m.app->CloseDialog(DIALOG_NAME);
        // Cleared last, because bringing the menu into view may have played sounds of its own.
        m.app->mEffects.clear();
    }
    // The screens made so far, as "row:extra".
    std::vector<std::string> Made()
    {
        // The list is grouped by row in the fixed order below, not by the time the screens were
        // made. Two difficulty screens and one options screen would give the options entry first.
        std::vector<std::string> made;
        const std::pair<const char*, TestRow*> rows[] = { { "options", &options }, { "scores", &scores },
            { "help", &help }, { "difficulty", &difficulty }, { "continue", &continued }, { "player", &player } };
        for (const auto& [name, row] : rows) {
            for (int extra : row->mExtras)
                made.push_back(std::string(name) + ":" + std::to_string(extra));
        }
        return made;
    }
};

TEST(MainMenu, TheExitButtonAsksBeforeTheProgramEnds)
{
    HandlerFixture h;
    h.m.Click(*h.menu->mButtons[3]);
    // The type is checked too, since the confirm id is shared with other questions.
    EXPECT_NE(dynamic_cast<CDialogExit*>(h.m.app->GetDialog(DIALOG_CONFIRM)), nullptr);
    EXPECT_TRUE(h.Made().empty());
}

TEST(MainMenu, EachButtonPlaysTheClickThenActs)
{
    struct Case {
        int mId;
        const char* mMade; // "" for none
        int mSlide; // of the menu sent away; 0 when it stays
        int mMode; // gGameMode after, -1 unchanged
    };
    // Screens that lead back to the menu get the extra 100 and send it to the right; the start
    // buttons pass -1, send it to the left and set the game mode.
    const Case cases[] = { { 0, "options:100", SLIDE_RIGHT, -1 }, { 1, "scores:100", SLIDE_RIGHT, -1 },
        { 2, "help:100", SLIDE_RIGHT, -1 }, { 8, "player:100", SLIDE_RIGHT, -1 },
        { 5, "difficulty:-1", SLIDE_LEFT, 0 }, { 6, "continue:-1", SLIDE_LEFT, 1 },
        { 7, "difficulty:-1", SLIDE_LEFT, 2 } };
    HandlerFixture h;
    for (const Case& c : cases) {
        h.Renew();
        gGameMode = 0;
        // Only arcade is marked as started here, so button 6 goes to the continue screen while 5
        // and 7 go to the choice of difficulty.
        gCurrentProfile->mModeStarted[MODE_ARCADE] = 1;
        h.m.Click(*h.menu->mButtons[c.mId]);
        EXPECT_EQ(h.m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE })) << c.mId;
        EXPECT_EQ(h.Made(), std::vector<std::string>({ c.mMade })) << c.mId;
        EXPECT_EQ(h.menu->mSlideMode, c.mSlide) << c.mId;
        if (c.mMode >= 0) {
            EXPECT_EQ(gGameMode, c.mMode) << c.mId;
        }
        // Kept behind the screens that return to it, dropped otherwise.
        h.m.f.Tick(200);
        // Pointers are compared without being followed, since a menu sent to the left no longer
        // exists after these ticks.
        EXPECT_EQ(h.m.app->GetScreen(SCREEN_MAIN_MENU) == h.menu, c.mSlide == SLIDE_RIGHT) << c.mId;
    }
}

TEST(MainMenu, TheInternetButtonsOpenTheirShortcutFilesOnly)
{
    HandlerFixture h;
    const char* files[] = { "moregames.url", "subscribe.url", "tellafriend.url", "website.url" };
    for (int i = 0; i < 4; ++i) {
        // Every file gets an address ending in its own name, so the opened address tells which
        // file was read.
        h.m.f.mTree.Write(files[i], std::string("[InternetShortcut]\r\nURL=https://example.org/") + files[i] + "\r\n");
    }
    FakeUrlOpener& opener = h.m.f.Platform().GetFakeUrlOpener();
    for (int id = 9; id <= 12; ++id) {
        h.m.app->mEffects.clear();
        h.m.Click(*h.menu->mButtons[id]);
        EXPECT_EQ(h.m.app->mEffects, std::vector<int>({ SOUND_BUTTON })) << id;
        // The opener keeps its list over the loop: button 9 makes it one long, button 12 four.
        ASSERT_EQ(opener.mLaunched.size(), static_cast<size_t>(id - 8)) << id;
        EXPECT_EQ(opener.mLaunched.back(), std::string("https://example.org/") + files[id - 9]) << id;
        // The pending state cleared, so the next press opens again.
        h.m.app->OpenURLDone(files[id - 9]);
    }
    EXPECT_TRUE(h.Made().empty());
    EXPECT_FALSE(h.m.app->mShutdown);

    // A missing file: nothing opens and the program runs on.
    h.m.f.mTree.Remove("website.url");
    // The click must also leave no opening pending, or a later press would be held up by it.
    h.m.Click(*h.menu->mButtons[12]);
    EXPECT_EQ(opener.mLaunched.size(), 4u);
    EXPECT_FALSE(h.m.app->mIsOpeningURL);
    EXPECT_FALSE(h.m.app->mShutdown);
    // Button 4 does not exist; its id only clicks.
    h.m.app->mEffects.clear();
    h.menu->ButtonReleased(4);
    EXPECT_EQ(h.m.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
    EXPECT_EQ(opener.mLaunched.size(), 4u);
}

TEST(MainMenu, WithoutAProfileTheButtonsThatNeedOneOnlyClick)
{
    HandlerFixture h(false);
    // The two buttons that work without a profile come last, after those that must only click.
    for (int id : { 0, 2, 5, 6, 7, 1, 8 }) {
        h.Renew();
        // Checked on each turn, because the expectation holds only while there is still no
        // profile.
        ASSERT_FALSE(HasCurrentProfile());
        h.m.Click(*h.menu->mButtons[id]);
        const bool works = id == 1 || id == 8;
        EXPECT_EQ(h.m.app->mEffects, works ? std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }) : std::vector<int>({ SOUND_BUTTON }))
            << id;
        EXPECT_EQ(h.Made().size(), works ? 1u : 0u) << id;
        // A button that only clicks must also leave the menu standing; the other two send it off
        // to the right.
        EXPECT_EQ(h.menu->mSlideMode, works ? SLIDE_RIGHT : SLIDE_NONE) << id;
    }
}

TEST(MainMenu, APressWhileSlidingDoesNothing)
{
    HandlerFixture h;
    h.m.Click(*h.menu->mButtons[0]);
    ASSERT_EQ(h.options.mCreated, 1);
    // Three ticks move the menu off its place, which is what makes the next presses count as
    // sliding.
    h.m.f.Tick(3);
    ASSERT_NE(h.menu->mSlideX, 0);
    h.m.app->mEffects.clear();
    const std::pair<int, int> places[] = { { 0, 0 }, { 1, 0 }, { 8, 0 } };
    for (const auto& place : places) {
        ButtonWidget& button = *h.menu->mButtons[place.first];
        h.m.Click(button);
        // The handler is also called directly, so the press is refused by the handler itself and
        // not just by where the mouse lands.
        h.menu->ButtonReleased(place.first);
    }
    EXPECT_TRUE(h.m.app->mEffects.empty());
    EXPECT_EQ(h.Made(), std::vector<std::string>({ "options:100" }));
}

} // namespace
