/*
 * Shared support for tests that depend on the game's global screen state. The fixture runs the
 * same Reset before and after a test, so values left by one test do not reach the next, even when
 * it fails. A derived fixture that overrides SetUp or TearDown has to call the base version
 * itself. The stub font makes text widths easy to work out by hand.
 */
#pragma once

#include "framework/graphics/Font.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/KeyBuffer.h"
#include "game/foundation/Particles.h"
#include "game/foundation/ScreenFade.h"
#include "game/foundation/SoftwareCursor.h"

#include <gtest/gtest.h>

#include <string>

namespace KolviTest {

// Puts every global the screens share back to its start value before and
// after each test.
class ScreenStateTest : public ::testing::Test {
public:
    static void Reset()
    {
        using namespace Kolvi;
        gLoadingComplete.store(false);
        gGameMode = 0;
        gCursorKind = 3;
        gCursorOutside = 0;
        gCursorFrame = 0;
        gMouseX = 0;
        gMouseY = 0;
        gOptionCustomCursor = 1;
        gOptionAcceleration = 1;
        gFadeState = FADE_NONE;
        gFadeAlpha = 0;
        gParticleEffect.mEmitters.clear();
        gMenuFlyers = nullptr;
        // A fixture may point this at one of its own members, so it is cleared before that member
        // is destroyed.
        gLeavingVorns = nullptr;
        gKeyBuffer.clear();
        ClearGameImages();
    }

protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
};

// Every character charWidth pixels wide, lines height pixels high.
class StubFont : public Kolvi::Font {
public:
    explicit StubFont(int charWidth = 7, int height = 10)
        : mCharWidth(charWidth)
    {
        mAscent = height - 2;
        mHeight = height;
    }
    int StringWidth(const std::string& text) override { return static_cast<int>(text.size()) * mCharWidth; }
    Kolvi::Font* Duplicate() override { return new StubFont(*this); }

    int mCharWidth;
};

} // namespace KolviTest
