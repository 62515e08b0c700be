/*
 * Starts the application through the fixture and asks two tables of named checks whether the
 * objects of a running program exist. The first table is asked once right after the start and
 * again after loading; the second only after loading, since its entries depend on that step. A new
 * object needs just a line in the table for the moment from which it must be there.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/display/DisplayInterface.h"
#include "framework/graphics/Image.h"
#include "framework/raster/RasterFillTable.h"
#include "framework/resources/ResourceManager.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/MapSparks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Everything the program keeps for its whole run, or that the application
// object makes at start-up, is there once the program has started as it
// does for a player: made by the application itself, not by a test.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// One line of a table: the name is printed when the check fails. The check takes the application
// even where it reads only globals, so that both kinds fit in one list.
struct ProgramObject {
    const char* mName;
    // Reads the pointers when it is called, not when the table is built, which happens before the
    // application exists.
    std::function<bool(const TestGameApp&)> mThere;
};

// A layer counts only at the full 800 by 600 of the game's picture; a missing one is false, not a
// crash.
bool TrackLayer(const MemoryImage* image)
{
    return image != nullptr && image->GetWidth() == 800 && image->GetHeight() == 600;
}

bool AllCursorsOfTheColours()
{
    // Each of the eight kinds must have its cursor; a single gap fails the whole entry.
    for (int kind = 0; kind < 8; ++kind) {
        if (gWindowsCursors[kind] == nullptr)
            return false;
    }
    return true;
}

bool RasterTableFilled()
{
    // Goes by the table's own range, so an entry added to it is checked too.
    for (const RasterFillFunction fill : gRasterFillTable) {
        if (fill == nullptr)
            return false;
    }
    return true;
}

// (gRandom and gParticleEffect are objects of their own with the program's
// lifetime and cannot be missing.)
const std::vector<ProgramObject> kAfterStart = {
    { "gAppBase and gGameApp", [](const TestGameApp& app) { return gAppBase == &app && gGameApp == &app; } },
    { "widget manager", [](const TestGameApp& app) { return app.mWidgetManager != nullptr; } },
    { "resource manager", [](const TestGameApp& app) { return app.mResourceManager != nullptr; } },
    { "display", [](const TestGameApp& app) { return app.mDDInterface != nullptr; } },
    { "sound manager", [](const TestGameApp& app) { return app.mSoundManager != nullptr; } },
    { "music interface", [](const TestGameApp& app) { return app.mMusicInterface != nullptr; } },
    { "text table", [](const TestGameApp& app) { return app.mEngineResource != nullptr; } },
    { "shared layout", [](const TestGameApp& app) { return app.mSharedLayout != nullptr; } },
    { "landscape", [](const TestGameApp& app) { return app.mDecor != nullptr; } },
    { "raster fill table", [](const TestGameApp&) { return RasterTableFilled(); } },
    { "gWindowsCursors", [](const TestGameApp&) { return AllCursorsOfTheColours(); } },
    { "gMenuFlyers", [](const TestGameApp&) { return gMenuFlyers != nullptr; } },
    { "gLeavingVorns", [](const TestGameApp&) { return gLeavingVorns != nullptr; } },
    { "gGameFlyers", [](const TestGameApp&) { return gGameFlyers != nullptr; } },
    { "gMapSparks", [](const TestGameApp&) { return gMapSparks != nullptr; } },
    { "gHighScores", [](const TestGameApp&) { return gHighScores.size() == static_cast<size_t>(kModeCount); } },
};

// What the loading body makes, there once loading is complete.
const std::vector<ProgramObject> kAfterLoading = {
    { "track layers", [](const TestGameApp& app) { return TrackLayer(app.mTrackLayer1) && TrackLayer(app.mTrackLayer2); } },
    { "FONT_ handles", [](const TestGameApp&) { return FONT_GENERAL != nullptr && FONT_TUTORIAL != nullptr; } },
    { "gCursorImages", [](const TestGameApp&) { return gCursorImages[0] != nullptr; } },
    { "gLoadingComplete", [](const TestGameApp&) { return IsLoadingComplete(); } },
};

TEST(ProgramObjects, AreThereAfterStartUpAndLoading)
{
    GameAppFixture f;
    f.mTree.Write("profile.dat", ProfileFileBytes({ MakeProfile("Ann", 1) }, "Ann"));
    const TestGameApp& app = f.Start();
    // EXPECT rather than ASSERT, so one run names every object that is missing instead of stopping
    // at the first.
    for (const ProgramObject& object : kAfterStart)
        EXPECT_TRUE(object.mThere(app)) << object.mName;
    // Loading comes before the second pass, as the entries of kAfterLoading are not expected any
    // earlier.
    f.Load();
    f.Tick();
    // The start-up list is asked again to show that loading has not dropped or cleared any of
    // those objects.
    for (const std::vector<ProgramObject>* list : { &kAfterStart, &kAfterLoading }) {
        for (const ProgramObject& object : *list)
            EXPECT_TRUE(object.mThere(app)) << object.mName << " after loading";
    }
}

} // namespace
