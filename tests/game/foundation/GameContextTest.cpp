/*
 * Fills the art tables of stage 3 with the addresses of local images and reads them back through
 * the getters, which pick by mStage. The good lookups come first, so the nulls expected later
 * cannot come from tables that were empty all along.
 */
#include "framework/graphics/MemoryImage.h"
#include "game/foundation/GameContext.h"

#include <gtest/gtest.h>

using namespace Kolvi;

// The stage-art lookups read the current stage's entries and answer null
// for a stage or an index outside the tables.
TEST(GameContextStageArt, LookupsReadTheCurrentStageAndRefuseIndexesOutside)
{
    GameContext app;
    MemoryImage piece;
    MemoryImage tube;
    MemoryImage connector;
    MemoryImage warning;
    MemoryImage deadline;
    MemoryImage end;
    app.mTrackPieceImages[3][17] = &piece;
    app.mTubeImages[3][2][4] = &tube;
    app.mConnectorImages[3][7] = &connector;
    app.mWarningImages[3] = &warning;
    app.mDeadlineImages[3] = &deadline;
    app.mDeadlineConnectorImages[3] = &end;

    app.mStage = 3;
    EXPECT_EQ(app.GetTrackPieceImage(17), &piece);
    EXPECT_EQ(app.GetTubeImage(2, 4), &tube);
    EXPECT_EQ(app.GetConnectorImage(7), &connector);
    EXPECT_EQ(app.GetWarningImage(), &warning);
    EXPECT_EQ(app.GetDeadlineImage(), &deadline);
    EXPECT_EQ(app.GetDeadlineConnectorImage(), &end);

    struct Outside {
        int mKind;
        int mRow;
        int mPart;
    };
    // Row 0 is valid while part 5 is not, so checking the row alone would not do. Kind 8 lies
    // below the filled 17: for track pieces null there only means an entry that was not set.
    for (const Outside& o : { Outside { -1, -1, -1 }, Outside { 18, 4, 5 }, Outside { 8, 0, 5 } }) {
        EXPECT_EQ(app.GetTrackPieceImage(o.mKind), nullptr);
        EXPECT_EQ(app.GetConnectorImage(o.mKind), nullptr);
        EXPECT_EQ(app.GetTubeImage(o.mRow, o.mPart), nullptr);
    }
    // Stage 2 exists but was not filled; -1 and 6 lie outside the tables.
    for (int stage : { 2, -1, 6 }) {
        app.mStage = stage;
        EXPECT_EQ(app.GetTrackPieceImage(17), nullptr);
        EXPECT_EQ(app.GetTubeImage(2, 4), nullptr);
        EXPECT_EQ(app.GetConnectorImage(7), nullptr);
        EXPECT_EQ(app.GetWarningImage(), nullptr);
        EXPECT_EQ(app.GetDeadlineImage(), nullptr);
        EXPECT_EQ(app.GetDeadlineConnectorImage(), nullptr);
    }
}
