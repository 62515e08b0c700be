/*
 * Checks the cursors the application loads from files, the one it gives the system and the one it
 * draws itself. Each case of damaged files gets a fresh fixture, and the files are changed before
 * the start that reads them. The later tests steer the application through globals such as the
 * cursor kind and the custom cursor option, set once it has started. Results are read from the
 * cursor table, the fake window system and a recording image.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/SoftwareCursor.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakeWindowSystem.h"
#include "support/RecordingImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// The cursor files and the cursor the system shows.

namespace {

using namespace Kolvi;
using namespace KolviTest;

const std::string kCursors = "data/images/interface/cursors/";

} // namespace

TEST(GameAppCursors, UnusableCursorFilesCountAsMissing)
{
    struct Case {
        const char* mFile;
        int mKind;
        int mDamage; // 0 removed, 1 cut short, 2 claims a huge picture
        bool mArrow; // true: the arrow, false: none
    };
    const Case cases[] = {
        { "5.cur", 5, 0, true },
        { "cur_rock.cur", 11, 0, false },
        { "2.cur", 2, 1, true },
        { "cur_bomb.cur", 8, 1, false },
        { "7.cur", 7, 2, true },
    };
    for (const Case& c : cases) {
        GameAppFixture f;
        const std::string path = kCursors + c.mFile;
        std::string bytes = ReadFileBytes(f.mTree.File(path));
        // The header (6 bytes) and one directory entry (16) must be there, so that the fixed
        // offsets used below lie within the file.
        ASSERT_GT(bytes.size(), 22u);
        if (c.mDamage == 0) {
            f.mTree.Remove(path);
        } else if (c.mDamage == 1) {
            // 20 bytes end inside the directory entry, in the middle of the picture offset at
            // bytes 18 to 21.
            f.mTree.Write(path, bytes.substr(0, 20));
        } else {
            // The directory entry's width and height bytes, and the picture's
            // own size words.
            bytes[6] = 0;
            bytes[7] = 0;
            // The picture's offset is little-endian; its low two bytes are enough for a file this
            // small. Bytes 4 to 11 of the picture's header then make width and height 0x7F7F7F7F
            // each, over two thousand million and still positive as signed numbers.
            const uint32_t offset = static_cast<uint8_t>(bytes[18]) | static_cast<uint8_t>(bytes[19]) << 8;
            for (int i = 4; i < 12; ++i)
                bytes[offset + i] = static_cast<char>(0x7F);
            f.mTree.Write(path, bytes);
        }
        TestGameApp& app = f.Start();
        Cursor* arrow = app.GetSystemCursor(SYSTEM_CURSOR_ARROW);
        // With a null arrow, falling back to it could not be told from having no cursor.
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(gWindowsCursors[c.mKind], c.mArrow ? arrow : nullptr) << c.mFile;
        // The others load.
        const int other = c.mKind == 3 ? 4 : 3;
        EXPECT_NE(gWindowsCursors[other], nullptr);
        EXPECT_NE(gWindowsCursors[other], arrow);
        EXPECT_NE(gWindowsCursors[13], nullptr);
    }
}

TEST(GameAppCursors, TheSystemCursorFollowsTheKindOutsideOnly)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    FakeWindowSystem& windows = f.Platform().GetFakeWindows();
    app.mMouseIn = true;
    gCursorKind = 6;
    gOptionCustomCursor = 1;
    struct Case {
        int mX;
        int mY;
        bool mOutside;
    };
    for (const Case& c : { Case { 0, 0, false }, Case { 800, 300, true }, Case { 799, 599, false },
             Case { 400, 600, true }, Case { -1, 10, true } }) {
        windows.mMousePosition = { c.mX, c.mY };
        // Flag and cursor start at values the case does not expect, so a call that did nothing
        // would fail.
        gCursorOutside = c.mOutside ? 0 : 1;
        windows.SetCursor(gWindowsCursors[0]);
        app.ApplyCursor();
        EXPECT_EQ(gCursorOutside, c.mOutside ? 1 : 0) << c.mX << "," << c.mY;
        EXPECT_EQ(windows.GetCursor(), c.mOutside ? gWindowsCursors[6] : nullptr) << c.mX << "," << c.mY;
    }
    // A widget's hand-cursor request changes nothing.
    windows.mMousePosition = { 10, 10 };
    app.SetCursorNumber(1);
    EXPECT_EQ(windows.GetCursor(), nullptr);
    // Without the custom cursor the kind's cursor shows inside too.
    gOptionCustomCursor = 0;
    app.ApplyCursor();
    EXPECT_EQ(windows.GetCursor(), gWindowsCursors[6]);
}

// The framework reaches the game's own cursor through the application: a
// mouse message moves it and a drawn frame draws it over the widgets.
TEST(GameAppCursors, TheGamesCursorIsMovedAndDrawnThroughTheApplication)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    f.Load();
    ASSERT_NE(gCursorImages[2], nullptr);
    gCursorKind = 2;
    gOptionCustomCursor = 1;
    gCursorOutside = 0;

    app.MainWindowProc({ app.mHWnd->Id(), WM_MOUSEMOVE, 0, MakeLParam(107, 208) });
    app.ProcessQueuedMessages(false);
    EXPECT_EQ(gMouseX, 107);
    EXPECT_EQ(gMouseY, 208);

    RecordingImage screen(800, 600);
    WidgetManager& manager = *app.mWidgetManager;
    // The recording image is a local: the manager gets its own image back before that one goes out
    // of scope.
    Image* shown = manager.mImage;
    manager.mImage = &screen;
    manager.MarkSubtreeDirty();
    manager.DrawScreen();
    manager.mImage = shown;
    std::vector<const DrawCall*> cursor;
    for (const DrawCall& call : screen.mCalls) {
        if (call.mSource == gCursorImages[2])
            cursor.push_back(&call);
    }
    ASSERT_EQ(cursor.size(), 1u);
    // The picture's corner lies 7 left of and 8 above the pointer: 107 - 7 = 100, 208 - 8 = 200.
    EXPECT_EQ(cursor[0]->mX, 100);
    EXPECT_EQ(cursor[0]->mY, 200);
}
