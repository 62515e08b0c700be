/*
 * Steps score pop-ups and banners through their updates and compares texts, positions and alpha
 * with fixed values. The pop-up tests use a fixture that builds a game screen and supplies its
 * texts before anything spawns; the banner tests need no game. Nothing is drawn: the checks read
 * fields between Update calls.
 */
#include "PlayTestSupport.h"

#include "game/foundation/EngineResource.h"
#include "game/foundation/ParticlePresets.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

// Pop-ups read their texts through the running game screen.
class Popups : public KolviTest::PlayTest {
protected:
    void SetUp() override
    {
        // The base creates mGame, so it must run before the last line can make that the current
        // game.
        PlayTest::SetUp();
        for (auto [key, text] : { std::pair { "combo_game", "Combo" }, { "chain_game", "Chain" },
                 { "bonus_score", "Bonus" } }) {
            TextEntry entry;
            std::strcpy(entry.mKey, key);
            std::strcpy(entry.mText, text);
            mTexts.mTexts.push_back(entry);
        }
        mApp.mEngineResource = &mTexts;
        gCurrentGame = mGame.get();
    }
    void TearDown() override
    {
        // mTexts is destroyed before mApp, which belongs to the base class, so the pointer is
        // taken back while both exist.
        mApp.mEngineResource = nullptr;
        PlayTest::TearDown();
    }

    int Active() const
    {
        int n = 0;
        for (const ScorePopup& entry : mPopups.mEntries)
            n += entry.mActive ? 1 : 0;
        return n;
    }

    CEngineResource mTexts { "" };
    ScorePopups mPopups;
};

} // namespace

TEST_F(Popups, ThirtySlotsThenDroppedThenFreeAfter128Updates)
{
    // The points number the spawns from 100 to 130, so 129 in the last slot shows that the 31st
    // was dropped and overwrote nothing. Alpha loses 2 per update: 255 - 127 * 2 = 1, and the
    // 128th update frees the slots.
    for (int i = 0; i < 31; ++i)
        mPopups.SpawnAt(100 + i, 0, POPUP_COMBO, 200, 300, 2);
    EXPECT_EQ(Active(), 30);
    EXPECT_EQ(mPopups.mEntries[29].mFirstLine, "129");
    for (int tick = 1; tick <= 127; ++tick)
        mPopups.Update(tick);
    EXPECT_EQ(Active(), 30);
    EXPECT_EQ(mPopups.mEntries[0].mAlpha, 1);
    mPopups.Update(128);
    EXPECT_EQ(Active(), 0);
}

TEST_F(Popups, NothingForZeroPointsOrANullPiece)
{
    mPopups.SpawnAt(0, 3, POPUP_CHAIN, 10, 10, 1);
    mPopups.SpawnAtPiece(500, 0, POPUP_COMBO, nullptr);
    EXPECT_EQ(Active(), 0);
}

TEST_F(Popups, PlacedSixtyLeftAndRisingOnEvenCounts)
{
    // Coordinates are cut toward zero: 250.9 - 60 = 190.9 becomes 190, and -40.7 becomes -40,
    // where rounding down would give -41.
    Piece piece;
    piece.mX = 250.9f;
    piece.mY = -40.7f;
    piece.mColor = 5;
    mPopups.SpawnAtPiece(300, 0, POPUP_COMBO, &piece);
    const ScorePopup& entry = mPopups.mEntries[0];
    EXPECT_EQ(entry.mX, 190);
    EXPECT_EQ(entry.mY, -40);
    EXPECT_EQ(entry.mColour, 5);
    EXPECT_EQ(entry.mAlpha, 255);
    mPopups.Update(7);
    EXPECT_EQ(entry.mY, -40);
    EXPECT_EQ(entry.mAlpha, 253);
    mPopups.Update(8);
    EXPECT_EQ(entry.mY, -42);
    EXPECT_EQ(entry.mX, 190);
}

TEST_F(Popups, SecondLineByKind)
{
    struct Case {
        PopupKind mKind;
        int mCount;
        const char* mSecond;
    };
    // A combo shows one more than its count and nothing for zero or less. A chain shows the count
    // unchanged, even 0, and a bonus ignores it.
    const Case cases[] = {
        { POPUP_COMBO, 0, "" },
        { POPUP_COMBO, -2, "" },
        { POPUP_COMBO, 1, "Combo 2" },
        { POPUP_CHAIN, 3, "Chain x 3" },
        { POPUP_CHAIN, 0, "Chain x 0" },
        { POPUP_BONUS, 7, "Bonus" },
        { static_cast<PopupKind>(1), 4, "Combo 5" },
        { static_cast<PopupKind>(9), 0, "" },
    };
    for (const Case& c : cases) {
        ScorePopups popups;
        popups.SpawnAt(1500, c.mCount, c.mKind, 0, 0, 0);
        EXPECT_EQ(popups.mEntries[0].mFirstLine, "1500");
        EXPECT_EQ(popups.mEntries[0].mSecondLine, c.mSecond) << int(c.mKind) << " " << c.mCount;
    }
}

TEST_F(Popups, ColourOutsideThePieceColoursIsWhite)
{
    ScorePopup popup;
    popup.mAlpha = 77;
    popup.mColour = 8;
    Color c = ScorePopupColor(popup);
    EXPECT_EQ(c.mRed, 255);
    EXPECT_EQ(c.mGreen, 255);
    EXPECT_EQ(c.mBlue, 255);
    EXPECT_EQ(c.mAlpha, 77);
    popup.mColour = 1;
    c = ScorePopupColor(popup);
    EXPECT_EQ(c.mRed, gPieceColors[1].mRed);
    EXPECT_EQ(c.mGreen, gPieceColors[1].mGreen);
    EXPECT_EQ(c.mAlpha, 77);
}

TEST(Banner, FadesInHoldsAndFadesOut)
{
    LayoutRect area { 0, 800, 0, 600 };
    Banner banner;
    banner.Show(&area, "Title", "Text", true, 400);
    EXPECT_EQ(banner.mTextAlpha, 0);
    EXPECT_EQ(banner.mFadeHalf, 200);
    // Alpha gains 2 per update, reaches 256 at update 128 and holds. From update 200, with half of
    // the 400 left, it loses 2 each time: 256 - 128 * 2 = 0 at update 327.
    int alphaAt[401] = {};
    for (int tick = 1; tick <= 400; ++tick) {
        banner.Update();
        alphaAt[tick] = banner.mTextAlpha;
    }
    EXPECT_EQ(alphaAt[127], 254);
    EXPECT_EQ(alphaAt[128], 256);
    EXPECT_EQ(alphaAt[199], 256);
    EXPECT_EQ(alphaAt[200], 254);
    EXPECT_EQ(alphaAt[327], 0);
    EXPECT_EQ(alphaAt[328], 0);
    EXPECT_EQ(banner.mRemaining, 0);
    banner.Update();
    EXPECT_EQ(banner.mRemaining, 0);
}

TEST(Banner, SecondShowStartsAfresh)
{
    LayoutRect area { 0, 800, 0, 600 };
    Banner banner;
    banner.Show(&area, "One", "First", true, 500);
    for (int i = 0; i < 100; ++i)
        banner.Update();
    EXPECT_EQ(banner.mTextAlpha, 200);
    banner.Show(&area, "Two", "Second", true, 480);
    EXPECT_EQ(banner.mTextAlpha, 0);
    EXPECT_EQ(banner.mRemaining, 480);
    EXPECT_EQ(banner.mFadeHalf, 240);
    EXPECT_EQ(banner.mTitle, "Two");
    EXPECT_EQ(banner.mText, "Second");
    banner.Update();
    EXPECT_EQ(banner.mTextAlpha, 2);
}

TEST(Banner, WithoutFadeTheAlphaStays)
{
    Banner banner;
    banner.Show(nullptr, "T", "X", false, 10);
    banner.Update();
    EXPECT_EQ(banner.mTextAlpha, 0);
    EXPECT_EQ(banner.mRemaining, 9);
}
