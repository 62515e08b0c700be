#pragma once

#include "PlayTestSupport.h"
#include "support/RecordingImage.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <string>
#include <vector>

namespace KolviTest {

// A font that writes every string it draws into the recording image's call
// list, as the slot "Text <name>: <text>", so that texts keep their place
// among the blits.
class RecordingFont : public Kolvi::Font {
public:
    RecordingFont(RecordingImage& log, std::string name, int height = 12)
        : mLog(log)
        , mName(std::move(name))
    {
        mHeight = height;
        mAscent = height - 2;
    }
    int StringWidth(const std::string& text) override { return static_cast<int>(text.size()) * 6; }
    void DrawString(Kolvi::Graphics*, int x, int y, const std::string& text, const Kolvi::Color& color,
        const Kolvi::Rect&) override
    {
        DrawCall& call = mLog.mCalls.emplace_back();
        call.mSlot = "Text " + mName + ": " + text;
        call.mX = x;
        call.mY = y;
        call.mColor = color;
    }
    Kolvi::Font* Duplicate() override { return new RecordingFont(*this); }

    RecordingImage& mLog;
    std::string mName;
};

// A running game drawn into a recording 800 x 600 screen: fonts that record,
// and helpers that add images to the shared layout by key.
class DrawTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        using namespace Kolvi;
        FONT_GENERAL = &mGeneral;
        FONT_GENERAL_BLACK = &mBlack;
        FONT_MINI_SCORE = &mMini;
        FONT_NUMBER_SMALL = &mNumber;
        FONT_STAGE = &mStage;
        FONT_STAGE_NAME = &mStageName;
    }
    void TearDown() override
    {
        using namespace Kolvi;
        FONT_GENERAL = FONT_GENERAL_BLACK = FONT_MINI_SCORE = FONT_NUMBER_SMALL = FONT_STAGE = FONT_STAGE_NAME
            = nullptr;
        PlayTest::TearDown();
    }

    Kolvi::Image* Add(const char* key, int rows = 1) { return mShared.Add(key, rows); }
    // The shared layout's image of key, added with rows cel rows when it
    // is not there yet.
    Kolvi::Image* Shared(const char* key, int rows = 1)
    {
        Kolvi::Image* image = mShared.mLayout.GetImage(key);
        return image != nullptr ? image : Add(key, rows);
    }

    // The calls that drew image.
    std::vector<DrawCall> Of(const Kolvi::Image* image) const
    {
        std::vector<DrawCall> calls;
        for (const DrawCall& call : mScreen.mCalls) {
            if (call.mSource == image && image != nullptr)
                calls.push_back(call);
        }
        return calls;
    }
    // The calls whose slot starts with prefix.
    std::vector<DrawCall> Slots(const std::string& prefix) const
    {
        std::vector<DrawCall> calls;
        for (const DrawCall& call : mScreen.mCalls) {
            if (call.mSlot.rfind(prefix, 0) == 0)
                calls.push_back(call);
        }
        return calls;
    }
    // The position in the call list of the first call that drew image; -1
    // when none did.
    int IndexOf(const Kolvi::Image* image) const
    {
        for (size_t i = 0; i < mScreen.mCalls.size(); ++i) {
            if (mScreen.mCalls[i].mSource == image)
                return static_cast<int>(i);
        }
        return -1;
    }
    void Clear() { mScreen.mCalls.clear(); }

    RecordingImage mScreen { 800, 600 };
    Kolvi::Graphics mG { &mScreen };
    RecordingFont mGeneral { mScreen, "general" };
    RecordingFont mBlack { mScreen, "black" };
    RecordingFont mMini { mScreen, "mini" };
    RecordingFont mNumber { mScreen, "number" };
    RecordingFont mStage { mScreen, "stage", 30 };
    RecordingFont mStageName { mScreen, "name", 20 };
};

} // namespace KolviTest
