/*
 * Runs the map screen against profiles and map files written for each case. Progress in the
 * profile decides the page, how many markers are lit and which one is selected; the map file
 * decides how many markers exist and where. Mouse helpers hover first and release afterwards, as
 * the screen acts on the last thing hovered. Starting a level first writes the choice to the
 * profile, then waits for the landscape, then asks for the screen change, which the test
 * application records.
 */
#include "support/RecordingImage.h"
#include "support/game/StartScreensSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/DataWriters.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/LevelData.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/MapSparks.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/MenuMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

// The map screen: pages, markers, the title, sparks, clouds and starting a
// level.

namespace {

using namespace Kolvi;
using namespace KolviTest;

using Points = std::vector<std::pair<int, int>>;

// n markers on a grid starting at (260, 110), 20 px apart, ten a row.
Points GridPoints(int n)
{
    Points points;
    // Rows are 30 apart. Marker 34 is in column 4 of row 3, at (260 + 80, 110 + 90) = (340, 200).
    for (int i = 0; i < n; ++i)
        points.push_back({ 260 + 20 * (i % 10), 110 + 30 * (i / 10) });
    return points;
}

// A map file whose first track has the given extra points; a second track
// with other points follows.
void WriteMap(int page, const Points& points)
{
    LevelData level;
    level.mTracks.resize(2);
    for (TrackData& track : level.mTracks) {
        track.mPoints = { { 100, 100 }, { 104, 100 }, { 108, 100 } };
        track.mMarkers.push_back(TrackMarker {});
    }
    for (const auto& [x, y] : points)
        level.mTracks[0].mExtraPoints.push_back({ x, y });
    // The map takes its markers from the first track. The single point at (7, 7) in the second
    // would show up as a wrong count or place if the tracks were mixed up.
    level.mTracks[1].mExtraPoints.push_back({ 7, 7 });
    const std::string path = "data/levels/map" + std::to_string(page) + ".lev";
    std::string error;
    // A failure here leaves only this helper, not the calling test, which then goes on with the
    // old file.
    ASSERT_TRUE(SaveLevel(path, level, &error)) << error;
}

PlayerProfile ProgressProfile(int pass, int maxPass, int stage, int level, int maxStage, int maxLevel)
{
    // Only mode 0 is filled in. Passes count from 0, stages and levels from 1, so stage 3 level 4
    // is marker (3 - 1) * 10 + 4 - 1 = 23.
    PlayerProfile profile = FreshProfile("abc");
    profile.mPass[0] = pass;
    profile.mMaxPass[0] = maxPass;
    profile.mStage[0] = stage;
    profile.mLevel[0] = level;
    profile.mMaxStage[0] = maxStage;
    profile.mMaxLevel[0] = maxLevel;
    return profile;
}

std::vector<DrawCall> DrawnWith(CMenuMap& map, const Image* source)
{
    // Drawing goes to an image that records its calls, and these are then narrowed to one source
    // picture, in drawing order.
    RecordingImage image(800, 600);
    Graphics g(&image);
    map.Draw(&g);
    std::vector<DrawCall> calls;
    for (const DrawCall& call : image.mCalls) {
        if (call.mSource == source)
            calls.push_back(call);
    }
    return calls;
}

std::vector<std::pair<int, int>> Places(const std::vector<DrawCall>& calls)
{
    std::vector<std::pair<int, int>> places;
    for (const DrawCall& call : calls)
        places.push_back({ call.mX, call.mY });
    return places;
}

// The centre of marker i's hit box.
void Hover(CMenuMap& map, int i)
{
    // The position is read from the page in view, so a page must be picked before one of its
    // markers is hovered.
    const float* pos = map.mMarkers[map.mPage].mPos[i];
    map.MouseMove(static_cast<int>(pos[0]) + 4, static_cast<int>(pos[1]) + 4);
}

void PickPage(CMenuMap& map, int page)
{
    // The page selectors stand in a column at x = 244, 15 apart from y = 105; 3 pixels more is
    // inside. Page 2 is hovered at (247, 138).
    map.MouseMove(244 + 3, 105 + 15 * page + 3);
    // The release may be anywhere, since the move before it made the choice. If the page is locked
    // nothing was hovered and the page stays.
    map.MouseUp(0, 0, 1);
}

TEST(MapScreen, AFreshProfileShowsTheFirstLevel)
{
    StartScreenFixture s(FreshProfile("abc"));
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mPage, 0);
    // A new profile has reached one level: one marker lit out of the 50 that the file gives.
    EXPECT_EQ(map->mLitCount, 1);
    EXPECT_EQ(map->mSelectedMarker, 0);
    EXPECT_STREQ(map->mTitle, "Stage 1-1");
    ASSERT_NE(map->mLevelName, nullptr);
    EXPECT_STREQ(map->mLevelName, map->GetText("name_stage_1_1_1"));
    EXPECT_EQ(map->mMarkers[0].mCount, 50);

    // Clouds over stages 2 to 5, each in the slot of its piece.
    const int offsets[5][2] = { { 10, 15 }, { 10, 15 }, { 13, 19 }, { 10, 19 }, { 12, 19 } };
    std::vector<std::pair<int, int>> clouds;
    // Stage k uses slot k - 1. The first stage is open and has no cloud.
    for (int k = 2; k <= 5; ++k)
        clouds.push_back({ map->mPieceSlots[k - 1].mX + offsets[k - 1][0], map->mPieceSlots[k - 1].mY + offsets[k - 1][1] });
    ASSERT_NE(gGameImages.mClouds, nullptr);
    EXPECT_EQ(Places(DrawnWith(*map, gGameImages.mClouds)), clouds);

    // Page selectors: 0 selected, 1-4 locked; then the 50 markers.
    const std::vector<DrawCall> small = DrawnWith(*map, map->mMarkerSmall);
    // Selectors and small markers share one picture, and the selectors are drawn first, so the
    // first five calls are theirs.
    ASSERT_GE(small.size(), 5u);
    const int n = map->mMarkerSmall->GetWidth() >> 2;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(small[i].mX, 244);
        EXPECT_EQ(small[i].mY, 105 + 15 * i);
        EXPECT_EQ(small[i].mSourceRect.mX, i == 0 ? 2 * n : 0) << i;
    }
    // The marker cels, cut four to the image's width: locked, reached,
    // hovered, selected.
    const int h = map->mMarkerSmall->GetHeight();
    EXPECT_EQ(map->mMarkerSmallCels[0], Rect(0, 0, n, h));
    EXPECT_EQ(map->mMarkerSmallCels[1], Rect(n, 0, n, h));
    // The order of cels by state differs from their order in the picture: hovered is the fourth
    // quarter and selected the third.
    EXPECT_EQ(map->mMarkerSmallCels[2], Rect(3 * n, 0, n, h));
    EXPECT_EQ(map->mMarkerSmallCels[3], Rect(2 * n, 0, n, h));
    const int nb = map->mMarkerBig->GetWidth() >> 2;
    EXPECT_EQ(map->mMarkerBigCels[2], Rect(3 * nb, 0, nb, map->mMarkerBig->GetHeight()));
}

TEST(MapScreen, PagesBelowTheHighestAreFullyLit)
{
    StartScreenFixture s(ProgressProfile(2, 2, 3, 4, 3, 4));
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    EXPECT_EQ(map->mPage, 2);
    // Stage 3 level 4 on the highest page lights (3 - 1) * 10 + 4 = 24 markers and selects the
    // last of them, 23.
    EXPECT_EQ(map->mLitCount, 24);
    EXPECT_EQ(map->mSelectedMarker, 23);
    EXPECT_STREQ(map->mTitle, "Stage 3-4");

    PickPage(*map, 0);
    EXPECT_EQ(map->mPage, 0);
    // Page 0 is below the highest pass of 2, so the profile's stage and level do not limit it. Its
    // last marker, 49, is stage 49 / 10 + 1 = 5 and level 49 % 10 + 1 = 10.
    EXPECT_EQ(map->mLitCount, 50);
    EXPECT_EQ(map->mSelectedMarker, 49);
    EXPECT_STREQ(map->mTitle, "Stage 5-10");
    EXPECT_TRUE(DrawnWith(*map, gGameImages.mClouds).empty());

    PickPage(*map, 1);
    EXPECT_EQ(map->mPage, 1);
    // On page 1 the pieces change places: the table gives the slot that piece k is put in, and
    // that slot takes the x of the piece.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(map->mPieceSlots[CMenuMap::kPieceSlotTable[1][k]].mX, map->mPieceRects[k].mX) << k;
    const std::vector<DrawCall> mirrored = DrawnWith(*map, map->mPieceImages[1]);
    ASSERT_EQ(mirrored.size(), 1u);
    // The second piece is drawn mirrored on this page, while the first is drawn plainly.
    EXPECT_EQ(mirrored[0].mSlot, "BlitMirrored");
    EXPECT_EQ(mirrored[0].mX, map->mPieceSlots[1].mX);
    EXPECT_EQ(DrawnWith(*map, map->mPieceImages[0])[0].mSlot, "Blit");

    // Back on the profile's own page: its own marker.
    PickPage(*map, 2);
    EXPECT_EQ(map->mSelectedMarker, 23);
    // Page 3 lies above the highest: its selector cannot be hit.
    PickPage(*map, 3);
    EXPECT_EQ(map->mPage, 2);
}

TEST(MapScreen, BigMarkersAndHitBoxes)
{
    StartScreenFixture s(ProgressProfile(0, 1, 1, 1, 1, 1));
    Points points = GridPoints(50);
    // Marker 32 of the grid also stands at (260 + 40, 110 + 90) = (300, 200), so the hits on 9
    // below also show that the lower number wins where boxes overlap.
    points[9] = { 300, 200 };
    WriteMap(0, points);
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    ASSERT_EQ(map->mMarkers[0].mCount, 50);
    EXPECT_EQ(map->mMarkers[0].mPos[9][0], 300.0f);

    const std::vector<DrawCall> big = DrawnWith(*map, map->mMarkerBig);
    ASSERT_EQ(big.size(), 5u);
    // The big picture is drawn 16 to the left of the marker's position and 3 above it: 300 - 16 =
    // 284 and 200 - 3 = 197.
    EXPECT_EQ(big[0].mX, 284);
    EXPECT_EQ(big[0].mY, 197);

    const int n = map->mMarkerSmallCels[0].mWidth;
    const int h = map->mMarkerSmallCels[0].mHeight;
    struct Case {
        int mX;
        int mY;
        int mHover;
    };
    // The box starts at the position and has the size of a small cel, even for a big marker, with
    // both far edges included. The corner where the big picture is drawn is therefore a miss.
    const Case cases[] = { { 300, 200, 9 }, { 300 + n, 200 + h, 9 }, { 300 + n + 1, 200, -1 }, { 299, 200, -1 },
        { 300, 200 + h + 1, -1 }, { 284, 197, -1 } };
    for (const Case& c : cases) {
        map->MouseMove(c.mX, c.mY);
        EXPECT_EQ(map->mHoverMarker, c.mHover) << c.mX << "," << c.mY;
    }

    // The release selects what the last move hovered, wherever it is.
    Hover(*map, 9);
    EXPECT_STREQ(map->mTitle, "Stage 1-10");
    map->MouseUp(5, 5, 1);
    EXPECT_EQ(map->mSelectedMarker, 9);
    // A drag off the marker forgets it: the release then picks nothing.
    Hover(*map, 4);
    map->MouseDrag(5, 5);
    EXPECT_EQ(map->mHoverMarker, -1);
    // With nothing hovered the title goes back to the selected marker.
    EXPECT_STREQ(map->mTitle, "Stage 1-10");
    map->MouseUp(5, 5, 1);
    EXPECT_EQ(map->mSelectedMarker, 9);
}

TEST(MapScreen, SparksCircleTheSelectedMarker)
{
    StartScreenFixture s(ProgressProfile(0, 1, 1, 10, 1, 1));
    Points points = GridPoints(50);
    points[9] = { 300, 200 };
    WriteMap(0, points);
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    ASSERT_EQ(map->mSelectedMarker, 9);
    ASSERT_NE(gMapSparks, nullptr);

    // The angle is read before the call, because spawning moves it on.
    float angle = map->mSparkAngle;
    map->SpawnSparks();
    for (int list = 0; list < 3; ++list) {
        ASSERT_EQ((*gMapSparks)[list].size(), 3u);
        float a = 0;
        for (const Particle& p : (*gMapSparks)[list]) {
            // The sparks start 5 pixels right and below the marker's position.
            EXPECT_EQ(p.mX, 305.0f);
            EXPECT_EQ(p.mY, 205.0f);
            EXPECT_EQ(p.mFadeDelay, 120);
            EXPECT_EQ(p.mAlpha, 255);
            EXPECT_EQ(p.mAlive, 1);
            // Three sparks in a list leave at 0.4 a tick, 0.3 radians apart.
            EXPECT_FLOAT_EQ(p.mVX, std::cos(angle + a) * 0.4f);
            EXPECT_FLOAT_EQ(p.mVY, std::sin(angle + a) * 0.4f);
            a += 0.3f;
        }
        // The three lists lie about a third of a turn apart. With the 0.2 below, one spawn turns
        // the angle by 3 * 2.09 + 0.2 = 6.47, a little past the full turn of 6.28, so the next
        // burst points in slightly different directions.
        angle += 2.09f;
    }
    angle += 0.2f;
    EXPECT_FLOAT_EQ(map->mSparkAngle, angle);

    // A copy, because the starting speed is still needed after the spark in the list has moved on.
    const Particle first = (*gMapSparks)[0][0];
    s.f.Tick(120);
    const Particle& now = (*gMapSparks)[0][0];
    EXPECT_EQ(now.mFadeDelay, 0);
    // A spark loses 2 of its alpha on each tick: 255 - 2 * 120 = 15.
    EXPECT_EQ(now.mAlpha, 15);
    EXPECT_NEAR(now.mX, 305.0f + 120 * first.mVX, 1e-3);
    s.f.Tick();
    // Tick 121 spawns the sparks anew and moves them once in the same tick, hence 120 - 1 = 119
    // and 255 - 2 = 253.
    EXPECT_EQ(now.mFadeDelay, 119);
    EXPECT_EQ(now.mAlpha, 253);
    EXPECT_FLOAT_EQ(now.mVX, std::cos(angle) * 0.4f);
}

TEST(MapScreen, StartWithoutScoreWritesTheChoiceAndWaitsForTheStage)
{
    StartScreenFixture s(ProgressProfile(0, 1, 1, 1, 1, 1));
    s.app->mMusic->mPlaying = { 2, 5 };
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    PickPage(*map, 1);
    // Page 1 is the highest, reached only at its first level, so one marker is lit there.
    ASSERT_EQ(map->mLitCount, 1);
    Hover(*map, 0);
    map->MouseUp(0, 0, 1);
    PickPage(*map, 0);
    // A choice on page 1 is followed by another on page 0, so the profile must end up with the
    // later one.
    Hover(*map, 34);
    map->MouseUp(0, 0, 1);
    ASSERT_EQ(map->mSelectedMarker, 34);
    s.ClearRecords();

    // The return key starts the level as the button does, click sound included.
    map->KeyChar('\r');
    // Marker 34 is stage 34 / 10 + 1 = 4 and level 34 % 10 + 1 = 5.
    EXPECT_EQ(s.Profile().mStage[0], 4);
    EXPECT_EQ(s.Profile().mLevel[0], 5);
    EXPECT_EQ(s.Profile().mPass[0], 0);
    // Stages are counted from 0 here, so stage 4 is asked for as 3.
    EXPECT_EQ(s.app->mStageChanges, std::vector<int>({ 3 }));
    EXPECT_TRUE(map->mStarting);
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));

    // A second start while starting: the sound only.
    map->ButtonReleased(CMenuMap::BUTTON_START);
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_BUTTON }));
    EXPECT_EQ(s.app->mStageChanges.size(), 1u);

    int ticks = 0;
    // The limit keeps the loop from running for ever if the change is never asked for.
    while (s.app->mChanges.empty() && ticks < 2000) {
        s.f.Tick();
        ++ticks;
    }
    // The level must not start before the landscape has reached the new stage; a change on the
    // next tick would end the loop far too early.
    EXPECT_GE(ticks, 100);
    EXPECT_EQ(s.app->mStage, 3);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 7 4 -1" }));
    EXPECT_EQ(s.app->mMusic->Calls(), std::vector<std::string>({ "FadeOut 2 0 0.02" }));
}

TEST(MapScreen, StartWithScoreOnTheOpeningMarkerNeedsNoQuestion)
{
    PlayerProfile profile = ProgressProfile(1, 1, 1, 3, 2, 5);
    profile.mScore[0] = 100;
    StartScreenFixture s(profile);
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    // The profile stands at stage 1 level 3, which is marker 2, the one already selected on
    // opening.
    ASSERT_EQ(map->mSelectedMarker, 2);
    map->ButtonReleased(CMenuMap::BUTTON_START);
    EXPECT_TRUE(map->mStarting);
    EXPECT_EQ(s.Profile().mPass[0], 1);
    EXPECT_EQ(s.Profile().mStage[0], 1);
    EXPECT_EQ(s.Profile().mLevel[0], 3);
    EXPECT_EQ(s.app->GetDialog(DIALOG_CONFIRM), nullptr);
    // The stage stays the same, so there is nothing to wait for and the change comes on the next
    // tick.
    s.f.Tick();
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 7 4 -1" }));
}

TEST(MapScreen, StartWithScoreOnAnotherMarkerAsksFirst)
{
    PlayerProfile profile = ProgressProfile(1, 1, 1, 3, 2, 5);
    profile.mScore[0] = 100;
    StartScreenFixture s(profile);
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    // Set directly, to differ from marker 2 of the profile while a score of 100 is at stake.
    map->mSelectedMarker = 0;
    map->ButtonReleased(CMenuMap::BUTTON_START);
    EXPECT_FALSE(map->mStarting);
    auto* dialog = dynamic_cast<CDialogMap*>(s.app->GetDialog(DIALOG_CONFIRM));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mX, 184);
    EXPECT_EQ(dialog->mY, 175);
    // The profile must stay as it was until the question is answered.
    EXPECT_EQ(s.Profile().mLevel[0], 3);
}

TEST(MapScreen, PressesWhileSlidingAndBack)
{
    StartScreenFixture s(FreshProfile("abc"));
    // Changes are recorded but not carried out, so the map stays in place for the next presses.
    s.app->mForward = false;
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    // Any offset other than 0 counts as sliding, and both buttons are then refused without a
    // sound.
    map->mSlideX = 40;
    map->ButtonReleased(CMenuMap::BUTTON_START);
    map->ButtonReleased(CMenuMap::BUTTON_BACK);
    EXPECT_TRUE(s.app->mEffects.empty());
    EXPECT_FALSE(map->mStarting);
    EXPECT_TRUE(s.app->mChanges.empty());
    map->mSlideX = 0;
    map->ButtonReleased(CMenuMap::BUTTON_BACK);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "2 2 4 -1" }));

    // Opened with the extra value 1, the map goes back to another screen than it does without it.
    auto* fromGame = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP, 1));
    fromGame->ButtonReleased(CMenuMap::BUTTON_BACK);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "2 10 4 1" }));
}

TEST(MapScreen, AModeOutsideTheThreeReadsNoProgress)
{
    // The values lie just below and just above the valid modes 0 to 2, and far outside them on
    // both sides.
    for (const int mode : { -1, 3, 1 << 28, std::numeric_limits<int>::min() }) {
        SCOPED_TRACE(mode);
        // Progress in every mode the profile has, none of which is read.
        PlayerProfile profile = ProgressProfile(2, 2, 3, 4, 3, 4);
        for (int m = 1; m < kModeCount; ++m) {
            profile.mPass[m] = profile.mMaxPass[m] = 1;
            profile.mStage[m] = profile.mMaxStage[m] = 2;
        }
        StartScreenFixture s(profile, mode);
        auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->mPage, 0);
        // Not even the first level is lit, unlike for a new profile, yet marker 0 is still
        // selected and titled.
        EXPECT_EQ(map->mLitCount, 0);
        EXPECT_EQ(map->mSelectedMarker, 0);
        EXPECT_STREQ(map->mTitle, "Stage 1-1");
        // Choosing the page again reads the same; no higher page is open.
        PickPage(*map, 0);
        EXPECT_EQ(map->mLitCount, 0);
        EXPECT_EQ(map->mSelectedMarker, 0);
        PickPage(*map, 1);
        EXPECT_EQ(map->mPage, 0);
    }
}

TEST(MapScreen, MapFilesGiveAtMostFiftyMarkersAndMissingOnesAreLocked)
{
    StartScreenFixture s(ProgressProfile(0, 1, 5, 1, 1, 1));
    Points many = GridPoints(50);
    // Ten points more than a page holds; they must be left out rather than stored behind the
    // fiftieth.
    for (int i = 0; i < 10; ++i)
        many.push_back({ 1, 1 });
    WriteMap(0, many);
    WriteMap(1, GridPoints(30));
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    EXPECT_EQ(map->mMarkers[0].mCount, 50);
    EXPECT_EQ(map->mMarkers[0].mPos[49][0], 260.0f + 20 * 9);
    // Stage 5 level 1 is marker 4 * 10 = 40.
    EXPECT_EQ(map->mSelectedMarker, 40);

    PickPage(*map, 1);
    EXPECT_EQ(map->mMarkers[1].mCount, 30);
    EXPECT_EQ(map->mLitCount, 1);
    EXPECT_EQ(map->mSelectedMarker, 0);
    // Markers 30-49 are not there: nothing to hover at (0, 0), where their
    // positions stay.
    map->MouseMove(3, 3);
    EXPECT_EQ(map->mHoverMarker, -1);
    EXPECT_EQ(map->mMarkers[1].mPos[35][0], 0.0f);
}

TEST(MapScreen, AMissingMapFileLeavesItsPageEmpty)
{
    StartScreenFixture s(ProgressProfile(3, 3, 2, 2, 2, 2));
    s.f.mTree.Remove("data/levels/map3.lev");
    WriteMap(2, GridPoints(30));
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    ASSERT_NE(map, nullptr);
    // Only the page without a file is empty; the page after it still loads its markers.
    EXPECT_EQ(map->mMarkers[3].mCount, 0);
    EXPECT_EQ(map->mMarkers[4].mCount, 50);
    EXPECT_EQ(map->mPage, 3);
    EXPECT_EQ(map->mLitCount, 0);
    // Stage 2 level 2 would be marker 11, but with no markers there is nothing to select, hence -1
    // and an empty title.
    EXPECT_EQ(map->mSelectedMarker, -1);
    EXPECT_STREQ(map->mTitle, "");
    EXPECT_TRUE(DrawnWith(*map, map->mMarkerBig).empty());
    // Sparks are renewed every 121 ticks, so 130 ticks take the screen through a renewal with no
    // marker selected.
    s.f.Tick(130);

    s.app->mForward = false;
    // The button still clicks, but without a marker no stage is asked for and the map does not
    // start.
    map->ButtonReleased(CMenuMap::BUTTON_START);
    EXPECT_FALSE(map->mStarting);
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
    EXPECT_TRUE(s.app->mStageChanges.empty());

    // Page 2 (30 markers, all lit below the highest page) selects its last.
    PickPage(*map, 2);
    EXPECT_EQ(map->mLitCount, 30);
    EXPECT_EQ(map->mSelectedMarker, 29);

    // From here changes are carried out again, so going back really removes the map once it has
    // slid away.
    s.app->mForward = true;
    map->ButtonReleased(CMenuMap::BUTTON_BACK);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "2 2 4 -1" }));
    s.TickUntilIdle();
    EXPECT_EQ(s.app->GetScreen(SCREEN_MAP), nullptr);
}

} // namespace

namespace {

using namespace Kolvi;
using namespace KolviTest;

TEST(MapScreen, TheApplicationStartsTheMapWhenADialogAsks)
{
    StartScreenFixture s(FreshProfile("abc"));
    // No map: nothing to start.
    s.app->StartFromMap();
    auto* map = static_cast<CMenuMap*>(s.Arrive(SCREEN_MAP));
    // The same call as before now finds a map and starts its selected level as the button would.
    s.app->StartFromMap();
    EXPECT_TRUE(map->mStarting);
    s.f.Tick();
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 7 4 -1" }));
    // The flag drops in the tick that asks for the change.
    EXPECT_FALSE(map->mStarting);
}

} // namespace
