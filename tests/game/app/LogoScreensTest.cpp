/*
 * Steps the application one update at a time and checks on which update each logo hands over, what
 * it draws and when the menu music starts. The company logo waits for gLoadingCompleteLogo, lifts
 * the veil and opens the game logo; the game logo slides in, holds and opens the main menu. A
 * screen that has handed over lives on until the landscape pan ends, which is why tests can still
 * read it afterwards. Most tests set the loading flag by hand instead of loading, so the update
 * counts do not depend on real work.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/LogoScreens.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/ResourceHandles.h"
#include "game/foundation/ScreenFade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The company logo and the game logo: their timing, hand-overs, drawing and
// the menu music.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// The update (counted from 1) on which the company logo hands over, or 0.
int HandOverUpdate(GameAppFixture& f, int loadedAt, int limit)
{
    TestGameApp& app = *f.mApp;
    for (int update = 1; update <= limit; ++update) {
        // Set before the tick, so the update numbered loadedAt already sees the loading as
        // finished.
        if (update == loadedAt)
            gLoadingCompleteLogo = true;
        f.Tick();
        if (app.mGameLogoScreen != nullptr)
            return update;
    }
    return 0;
}

// Rows lie one after another: in an image 800 wide, (2, 1) is element 802. The coordinates are not
// checked and must lie inside the image.
uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.mWidth + x];
}

} // namespace

TEST(GameAppLogos, TheCompanyLogoHandsOverOnThe457thUpdateWhenLoadedEarly)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    EXPECT_EQ(gFadeState, FADE_HOLD);
    EXPECT_EQ(gFadeAlpha, 255);
    app.mEffects.clear();
    // The next test shows 100 updates of first hold, one that starts the lift, 100 of second hold
    // and one that hands over, 202 in all. That leaves 255 before the first hold, and 255 + 202 =
    // 457.
    EXPECT_EQ(HandOverUpdate(f, 1, 600), 457);
    EXPECT_TRUE(app.mCompanyLogoScreen->mDone);
    EXPECT_TRUE(app.mEffects.empty());
    // The hand-over only names the screen to drop; the object stays until the pan is over.
    EXPECT_EQ(app.mDecor->mDropScreen, SCREEN_COMPANY_LOGO);
    // Dropped at the end of that pan.
    while (app.IsLandscapeBusy())
        f.Tick();
    EXPECT_EQ(app.mCompanyLogoScreen, nullptr);
    EXPECT_NE(app.mGameLogoScreen, nullptr);
}

TEST(GameAppLogos, TheFirstHoldWaitsForLoading)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    // Well past the 255 updates before the hold, so only the missing flag can be keeping the logo
    // here.
    f.Tick(400);
    CLoadingMenu& logo = *app.mCompanyLogoScreen;
    EXPECT_EQ(logo.mLogoAlpha, 255);
    // Still the full 100: the hold does not begin to count down until the loading is finished.
    EXPECT_EQ(gLogoHoldTicks, 100);
    EXPECT_EQ(gFadeState, FADE_HOLD);
    gLoadingCompleteLogo = true;
    f.Tick(100);
    EXPECT_EQ(gLogoHoldTicks, 0);
    EXPECT_EQ(gFadeState, FADE_HOLD);
    // The veil starts lifting from 255 on the next update.
    f.Tick();
    EXPECT_EQ(gFadeState, FADE_LIGHTEN);
    EXPECT_EQ(gFadeAlpha, 250);
    // The counter is refilled on the update that starts the lift and now times the second hold.
    EXPECT_EQ(gLogoHoldTicks, 100);
    f.Tick(100);
    EXPECT_EQ(app.mGameLogoScreen, nullptr);
    f.Tick();
    EXPECT_NE(app.mGameLogoScreen, nullptr);
    EXPECT_EQ(app.mDecor->mPanDirection, 1);
    EXPECT_EQ(gFadeState, FADE_NONE);
}

TEST(GameAppLogos, TheCompanyLogoDrawsOverTheVeilWithItsAlpha)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    CLoadingMenu& logo = *app.mCompanyLogoScreen;
    ASSERT_NE(logo.mLogoImage, nullptr);
    MemoryImage* picture = dynamic_cast<MemoryImage*>(logo.mLogoImage);
    ASSERT_NE(picture, nullptr);
    // An opaque pixel of the logo.
    int px = -1;
    int py = -1;
    // The inner break leaves only the row; the test on px ends the search over the rows.
    for (int y = 0; y < picture->mHeight && px < 0; ++y) {
        for (int x = 0; x < picture->mWidth; ++x) {
            // The top byte is the alpha, and 0xFF means fully opaque.
            if ((PixelAt(*picture, x, y) >> 24) == 0xFF) {
                px = x;
                py = y;
                break;
            }
        }
    }
    ASSERT_GE(px, 0);
    for (int alpha : { 0, 255 }) {
        logo.mLogoAlpha = alpha;
        MemoryImage screen;
        screen.Create(800, 600);
        Graphics g(&screen);
        logo.Draw(&g);
        const uint32_t pixel = PixelAt(screen, logo.mLogoRect.mX + px, logo.mLogoRect.mY + py);
        // At alpha 0 the new screen must stay untouched, hence 0; at 255 the picture's own pixel
        // must come through although the veil is still closed.
        const uint32_t expected = alpha == 0 ? 0u : PixelAt(*picture, px, py);
        // Colourised drawing may round each channel down by one.
        for (int shift : { 0, 8, 16 }) {
            const int got = static_cast<int>((pixel >> shift) & 0xFF);
            const int want = static_cast<int>((expected >> shift) & 0xFF);
            EXPECT_LE(std::abs(got - want), 1) << alpha << " " << shift;
        }
    }
}

TEST(GameAppLogos, TheGameLogoHoldsOnceArrivedThenOpensTheMainMenu)
{
    // The row outlives the application, which deletes its screens.
    TestRow mainMenu;
    GameAppFixture f;
    TestGameApp& app = f.Start();
    f.Load();
    app.HideCompanyLogo();
    InstallTestRow(app, SCREEN_MAIN_MENU, mainMenu);
    // The start sound counts as still playing, which holds the menu music back.
    app.mEffectsPlaying = { SOUND_START_GAME };
    ASSERT_TRUE(app.ShowGameLogo(SLIDE_LEFT));
    CLoadingMenuGame& logo = *app.mGameLogoScreen;
    app.mEffects.clear();
    app.mMusic->ClearCalls();
    int arrived = 0;
    int handOver = 0;
    for (int update = 1; update <= 400 && handOver == 0; ++update) {
        // Cleared before the tick, so update 30 is the first without the sound and must start the
        // music at once.
        if (update == 30)
            app.mEffectsPlaying.clear();
        f.Tick();
        if (arrived == 0 && logo.mSlideX == 0)
            arrived = update;
        if (logo.mDone)
            handOver = update;
        if (update == 29) {
            EXPECT_TRUE(app.mMusic->Calls().empty());
        }
        if (update == 30) {
            EXPECT_EQ(app.mMusic->Calls(), std::vector<std::string>({ "FadeIn 0 0 0.02 0" }));
        }
    }
    EXPECT_EQ(arrived, 80);
    // Update 80 brings the logo to rest, 200 updates of hold follow, and the next one hands over:
    // 281.
    EXPECT_EQ(handOver, 80 + 200 + 1);
    EXPECT_EQ(mainMenu.mCreated, 1);
    EXPECT_EQ(app.mEffects, std::vector<int>({ SOUND_SLIDE }));
    EXPECT_EQ(app.mMusic->Calls(), std::vector<std::string>({ "FadeIn 0 0 0.02 0" }));
    EXPECT_EQ(app.mDecor->mDropScreen, SCREEN_GAME_LOGO);
}

TEST(GameAppLogos, MissingLogoImagesDrawNothingAndKeepTheTiming)
{
    GameAppFixture f;
    f.mTree.Remove("data/comp_l.ddi");
    TestGameApp& app = f.Start();
    EXPECT_EQ(app.mCompanyLogoScreen->mLogoImage, nullptr);
    MemoryImage screen;
    screen.Create(800, 600);
    Graphics g(&screen);
    app.mCompanyLogoScreen->Draw(&g);
    // The same 457 as with the picture, so the timing does not depend on the image being there.
    EXPECT_EQ(HandOverUpdate(f, 1, 600), 457);
}
