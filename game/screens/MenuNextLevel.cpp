/*
 * Shows the results of a finished level: score, statistic lines revealed one after another, the
 * record, and a tip. The constructor does the lasting work once: it reads the level just played,
 * checks the record, formats the numbers and then advances the profile. After that Update moves
 * mStep forward on a timer, and DrawLine derives from mStep whether a line is waiting, animating
 * or complete. The three flags kept from the progress step decide in ButtonReleased which screen
 * follows.
 */
#include "game/screens/MenuNextLevel.h"

#include "framework/geometry/Transform2D.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/FixedText.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/LevelRecords.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/LevelFileName.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/MenuCommon.h"
#include "game/screens/ProgressUpdate.h"
#include "game/screens/ScreenHost.h"

#include <cstdio>
#include <string>

namespace Kolvi {

namespace {

constexpr int32_t kStepTicks = 30;
// Line n animates at step n and shows its value from step n + 1, so the sixth line is complete at
// step 7 and the count stops at 8.
constexpr int32_t kLastStep = 8;
constexpr int kSplashPeriod = 6;
constexpr double kMenuMusicFadeIn = 0.001;

// A statistic line: its label key in the chain modes and in arcade mode, the
// rectangle that replaces the label's in arcade mode, and its value.
struct LineSpec {
    // Lines are numbered from 1 in IsLineShown and DrawLine, while this table is indexed from 0.
    const char* mLabel;
    const char* mArcadeLabel; // null: not shown in arcade mode
    const char* mArcadeRect;
    // Points at the live global; FormatValues reads it once, so later changes don't reach the
    // screen.
    const int32_t* mValue;
};

const LineSpec kLines[CMenuNextLevel::kLineCount] = {
    { "shots", "shots", "fired_arc", &gStatShots },
    { "max_chain", "max_dropped", "max_dropped", &gStatChainRecord },
    { "combo", "combo", "max_com_arc", &gStatBestCombo },
    { "coins", "coins", "coins_arc", &gStatCoins },
    { "lost_shot", nullptr, nullptr, &gStatLostShots },
    { "gems", nullptr, nullptr, &gStatGems },
};

// dx is the slide offset, so texts travel with the panel.
Rect ToRect(const LayoutRect& r, int dx)
{
    return Rect(r.mX + dx, r.mY, r.mWidth, r.mHeight);
}

int FontHeight(Font* font)
{
    return font != nullptr ? font->GetHeight() : 0;
}

} // namespace

// Pass, stage and level are copied before AdvanceProgress runs at the end, because the titles, the
// tip and the record belong to the level just played and not to the next one.
CMenuNextLevel::CMenuNextLevel(ScreenHost* host, int slide, const char* tableName)
{
    BeginMenuScreen(*this, host, slide, tableName);
    mMode = gGameMode;
    PlayerProfile* profile = CurrentModeProfile();
    // Without a profile the pass is -1, which selects no variant and also keeps CheckRecord from
    // naming a file.
    const int32_t pass = profile != nullptr ? profile->mPass[mMode] : -1;
    const int32_t stage = profile != nullptr ? profile->mStage[mMode] : 0;
    const int32_t level = profile != nullptr ? profile->mLevel[mMode] : 0;
    // The variant played; a pass from a damaged profile names none.
    const LevelVariant* variant = pass >= 0 && pass < kLevelVariantCount ? &gLevelData.mVariants[pass] : nullptr;
    // The key fields are read within their fixed size and copied into strings, so that c_str()
    // below is sure to be terminated.
    const std::string tipKey(variant != nullptr ? FixedTextView(variant->mTipKey, sizeof(variant->mTipKey)) : "");
    const std::string nameKey(variant != nullptr ? FixedTextView(variant->mNameKey, sizeof(variant->mNameKey)) : "");

    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");
    if (!tipKey.empty()) {
        mTipImage = GetSharedImage(tipKey.c_str());
        GetSharedRect(mTipImageRect, tipKey.c_str());
    }
    PlacePassPoles(*this, pass);
    mPanelImage = GetSharedImage("back_menu");
    GetSharedRect(mPanelRect, "back_menu");

    mTexts[TEXT_TITLE] = GetRectAndText(mRects[RECT_TITLE], "next_lev_tit");
    mTexts[TEXT_LEVEL_SCORE] = GetRectAndText(mRects[RECT_LEVEL_SCORE], "lev_score");
    // Depends on mMode, which decides the lines shown and the labels they get.
    TakeLines();
    mGlowWidth = mGlowHeight = 0;
    mSplashFrame = 0;
    mTexts[TEXT_OVERALL] = GetRectAndText(mRects[RECT_OVERALL], "overal_scores");
    mTexts[TEXT_TIP_TITLE] = GetRectAndText(mRects[RECT_TIP_TITLE], "tip");

    mTexts[TEXT_TIP] = tipKey.empty() ? nullptr : GetText(tipKey.c_str());
    GetRect(mRects[RECT_TIP], "tips_rect");
    mTexts[TEXT_NAME] = nameKey.empty() ? nullptr : GetText(nameKey.c_str());
    GetRect(mRects[RECT_NAME], "stage_name");

    const char* stageText = GetText("stage");
    std::snprintf(mStageTitle, sizeof(mStageTitle), "%s %d - %d", stageText != nullptr ? stageText : "", stage, level);
    GetRect(mRects[RECT_STAGE_TITLE], "stage_tit");

    // Must come before the progress step, and it also leaves gLevelData's record ready for the old
    // record text.
    CheckRecord(pass, stage, level);
    FormatValues(profile != nullptr ? profile->mScore[mMode] : 0);

    // Without a profile nothing advances and the three flags keep their initial values.
    if (profile != nullptr) {
        const ProgressResult progress = AdvanceProgress(*profile, mMode);
        mStageDone = progress.mStageDone;
        mPassDone = progress.mPassDone;
        mGameDone = progress.mGameDone;
    }

    if (host != nullptr)
        host->FadeInMusic(0, 0, kMenuMusicFadeIn, true);
    // Makes room for the picture: the tip's heading moves 10 pixels left and its text 20 right.
    // This has to follow the lookups above, which would overwrite the shift.
    if (mTipImage != nullptr) {
        mRects[RECT_TIP_TITLE].mX -= 10;
        mRects[RECT_TIP].mX += 20;
    }
    mFlock.FillNextLevelRows(mPanelRect);
}

CMenuNextLevel::~CMenuNextLevel()
{
    delete mContinueButton;
    mContinueButton = nullptr;
    mButtonImage = nullptr;
    mPanelImage = nullptr;
    mStepTimer = { 0, 0 };
}

bool CMenuNextLevel::IsLineShown(int n) const
{
    if (n == 5)
        return mMode != MODE_ARCADE;
    if (n == 6)
        return mMode == MODE_ADVENTURE;
    return n >= 1 && n <= 4;
}

void CMenuNextLevel::TakeLines()
{
    const bool arcade = mMode == MODE_ARCADE;
    for (int i = 0; i < kLineCount; ++i) {
        const LineSpec& line = kLines[i];
        LayoutRect& rect = mRects[RECT_LINE1 + i];
        const char*& label = mTexts[TEXT_LINE1 + i];
        if (!IsLineShown(i + 1))
            continue;
        label = GetRectAndText(rect, arcade ? line.mArcadeLabel : line.mLabel);
        if (arcade)
            GetRect(rect, line.mArcadeRect);
    }
}

// Compares the total score with the stored record of the level's file and chooses the text to
// show: a fixed message for a new record, or the old record with its number.
void CMenuNextLevel::CheckRecord(int32_t pass, int32_t stage, int32_t level)
{
    // Only a real pass and stage name the file the level start read.
    const bool named = IsModeIndex(mMode) && pass >= 0 && pass < kLevelVariantCount && stage >= 1 && stage <= 5;
    const int32_t number = named ? LevelFileNumber(mMode, pass, stage) : -1;
    bool newRecord = false;
    // A number of -1 or a name that can't be formatted skips the update, and the file name is
    // emptied so that no partial name stays behind.
    if (number >= 0 && FormatLevelFileName(mLevelFileName, sizeof(mLevelFileName), mMode, number, level))
        newRecord = UpdateLevelRecord(mLevelFileName, &gLevelData, static_cast<uint32_t>(gTotalScore));
    else
        mLevelFileName[0] = '\0';

    GetRect(mRects[RECT_RECORD], "new_record");
    if (newRecord) {
        mTexts[TEXT_RECORD] = GetText("new_record");
        return;
    }
    char record[17];
    FormatDigitGroups(static_cast<int32_t>(gLevelData.mRecordScore), record, sizeof(record));
    const char* oldText = GetText("old_record");
    std::snprintf(mOldRecord, sizeof(mOldRecord), "%s %s", oldText != nullptr ? oldText : "", record);
    // Points into a member buffer, so the text outlives this call; the local record array could
    // not be used that way.
    mTexts[TEXT_RECORD] = mOldRecord;
}

// Turns all numbers into text once, so Draw only has to print them.
void CMenuNextLevel::FormatValues(int32_t profileScore)
{
    FormatDigitGroups(gTotalScore, mValues[kValueTotal], sizeof(mValues[kValueTotal]));
    for (int i = 0; i < kLineCount; ++i) {
        // Line n is stored at index n, which is how DrawLine finds it. A hidden line gets an empty
        // string, so DrawLine can print it without asking.
        char* out = mValues[1 + i];
        if (IsLineShown(i + 1))
            std::snprintf(out, sizeof(mValues[0]), "%d", *kLines[i].mValue);
        else
            out[0] = '\0';
    }
    FormatDigitGroups(profileScore, mValues[kValueProfile], sizeof(mValues[kValueProfile]));
}

void CMenuNextLevel::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    // The button gets id 0, the one KeyChar and ButtonReleased use. The destructor deletes it.
    mContinueButton = MakeScreenButton(0, this, mButtonImage);
    manager->AddWidget(mContinueButton);
    SetupButton(mContinueButton, mContinueRect, "ok", FONT_GENERAL, "continue");
    manager->SetFocus(this);
}

void CMenuNextLevel::DetachedFromManager(WidgetManager* manager)
{
    DetachScreenAndButton(*this, manager, mContinueButton);
}

void CMenuNextLevel::Update()
{
    CBaseMenu::Update();
    if (mContinueButton != nullptr)
        mContinueButton->Resize(
            mContinueRect.mX + mSlideX, mContinueRect.mY, mButtonRect.mWidth / 3, mButtonRect.mHeight);
    mStepTimer.CountDown();

    const Image* glow = gGameImages.mGlow;
    // The glow grows by one pixel per update in each direction until it has the image's full size;
    // every new step starts it again from zero.
    if (glow != nullptr && mGlowWidth < static_cast<float>(glow->GetWidth()))
        mGlowWidth += 1;
    if (glow != nullptr && mGlowHeight < static_cast<float>(glow->GetHeight()))
        mGlowHeight += 1;
    // The splash moves on by one frame every sixth update.
    if (mUpdateCount % kSplashPeriod == 0 && mSplashFrame < CelRowCount(gGameImages.mSplashBig))
        ++mSplashFrame;

    // The steps begin once the screen has stopped sliding. Each one waits for the timer of the
    // step before, and the last step ends the sequence.
    if (mSlideX == 0 && !mStepTimer.IsRunning() && mStep != kLastStep) {
        mStepTimer.mRemaining = kStepTicks;
        mGlowWidth = mGlowHeight = 0;
        mSplashFrame = 0;
        ++mStep;
        // Stepping onto line n + 1 reveals line n: a sound for every line
        // the mode shows.
        const int revealed = mStep - 1;
        if (revealed >= 1 && revealed <= kLineCount && IsLineShown(revealed) && mApp != nullptr)
            mApp->PlaySoundEffect(SOUND_BRULIK);
    }
    MarkDirty();
}

// Draws nothing for a null text, so callers can pass optional texts unchecked. Note that
// DrawWordWrapped takes spacing before justification, the reverse of this method.
void CMenuNextLevel::DrawText(Graphics* g, const char* text, const LayoutRect& rect, int justification, int lineSpacing)
{
    if (text != nullptr)
        DrawWordWrapped(g, ToRect(rect, mSlideX), text, lineSpacing, justification);
}

void CMenuNextLevel::DrawLine(Graphics* g, int n)
{
    const LayoutRect& r = mRects[RECT_LINE1 + n - 1];
    const int x = r.mX + mSlideX;
    const int lineIndex = n + 1;
    g->SetFont(FONT_STAT_TEXT);
    g->SetColor(Color(0, 0, 0));
    DrawText(g, mTexts[TEXT_LINE1 + n - 1], r, 1);

    Image* glow = gGameImages.mGlow;
    if (lineIndex == mStep + 1 && IsLineShown(n)) {
        // The size check also protects the divisions below from a zero width or height.
        if (glow != nullptr && glow->GetWidth() > 0 && glow->GetHeight() > 0) {
            Transform2D scale;
            scale.Scale(mGlowWidth / static_cast<float>(glow->GetWidth()),
                mGlowHeight / static_cast<float>(glow->GetHeight()));
            g->DrawImageTransformed(glow, scale, static_cast<float>(x + r.mWidth + 12), static_cast<float>(r.mY + 10));
        }
        if (gGameImages.mSplashBig != nullptr)
            g->DrawImageCel(gGameImages.mSplashBig, x + r.mWidth - 23, r.mY - 20, 0, mSplashFrame);
    }
    // From the step after the animation on, the glow stays at full size with the value over it.
    if (lineIndex <= mStep) {
        if (IsLineShown(n) && glow != nullptr)
            g->DrawImage(glow, x + r.mWidth - 23, r.mY - 20);
        g->SetFont(FONT_STAT_YELOW);
        g->SetColor(Color(255, 255, 255));
        DrawWordWrapped(g, Rect(x + r.mWidth + 3, r.mY + 4, 100, r.mHeight), mValues[n], 0, -1);
    }
}

void CMenuNextLevel::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (mPanelImage != nullptr)
        g->DrawImage(mPanelImage, mPanelRect.mX + mSlideX, mPanelRect.mY);

    g->SetFont(FONT_GENERAL_BLACK);
    g->SetColor(Color(0, 0, 0));
    DrawText(g, mTexts[TEXT_TITLE], mRects[RECT_TITLE], 0);

    g->SetColor(Color(255, 255, 255));
    g->SetFont(FONT_STAT_WHITE);
    const LayoutRect& score = mRects[RECT_LEVEL_SCORE];
    DrawText(g, mTexts[TEXT_LEVEL_SCORE], score, 0);
    g->SetFont(FONT_STAT_SCORES_BIG);
    const int bigHeight = FontHeight(FONT_STAT_SCORES_BIG);
    // The big number sits a quarter of its font's height below the top of the label's rectangle:
    // with a height of 40, that is 10 pixels.
    DrawWordWrapped(g, Rect(score.mX + mSlideX, score.mY + bigHeight / 4, score.mWidth, bigHeight),
        mValues[kValueTotal], 0, 0);

    for (int n = 1; n <= kLineCount; ++n)
        DrawLine(g, n);

    g->SetFont(FONT_STAT_TEXT);
    g->SetColor(Color(0, 0, 0));
    DrawText(g, mTexts[TEXT_OVERALL], mRects[RECT_OVERALL], 0);
    g->SetFont(FONT_STAT_YELOW);
    g->SetColor(Color(255, 255, 255));
    // Works on a copy, since moving the member itself would push the number further down with
    // every frame.
    LayoutRect overall = mRects[RECT_OVERALL];
    overall.mY += FontHeight(FONT_STAT_YELOW) + 5;
    DrawText(g, mValues[kValueProfile], overall, 0);

    DrawText(g, mTexts[TEXT_NAME], mRects[RECT_NAME], 0);
    DrawText(g, mTexts[TEXT_RECORD], mRects[RECT_RECORD], 0);

    g->SetFont(FONT_STAT_WHITE);
    DrawText(g, mTexts[TEXT_TIP_TITLE], mRects[RECT_TIP_TITLE], 1);
    if (mShowStageTitle != 0)
        DrawText(g, mStageTitle, mRects[RECT_STAGE_TITLE], 0);

    if (mTipImage != nullptr)
        g->DrawImage(mTipImage, mTipImageRect.mX + mSlideX, mTipImageRect.mY);
    g->SetFont(FONT_STAT_WHITE);
    // The spacing comes from FONT_STAT_TEXT although the text is drawn in FONT_STAT_WHITE: a
    // height of 18 gives 14.
    DrawText(g, mTexts[TEXT_TIP], mRects[RECT_TIP], -1, FontHeight(FONT_STAT_TEXT) - 4);

    mFlock.Draw(g, static_cast<float>(mSlideX));
}

void CMenuNextLevel::KeyChar(char c)
{
    EnterReleasesButton(*this, c, 0);
}

void CMenuNextLevel::ButtonReleased(int id)
{
    // Clicks and Enter do nothing while the screen is still sliding.
    if (mSlideX != 0)
        return;
    if (mApp != nullptr)
        mApp->PlaySoundEffect(SOUND_BUTTON);
    if (id != 0 || mApp == nullptr)
        return;
    // A nonzero kind means something larger than a level was completed, and it is passed to the
    // stage screen as its extra value. Zero goes straight to the map.
    const int kind = StageScreenKind({ mStageDone, mPassDone, mGameDone });
    if (kind != 0)
        mApp->ChangeScreen(1, SCREEN_STAGE, SCREEN_NEXT_LEVEL, kind);
    else
        mApp->ChangeScreen(1, SCREEN_MAP, SCREEN_NEXT_LEVEL, 1);
}

} // namespace Kolvi
