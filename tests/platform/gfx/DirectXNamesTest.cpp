/*
 * Checks the table that gives DirectX result codes their names and the functions that look names
 * up in it. The first test fixes the table's size, its freedom from duplicates and the order
 * within each group. The second ties known numbers to names and to the program's own Gfx and Audio
 * constants, and the third asks through the naming function of each device. Adding an entry
 * changes the counts here, and adding one in the middle of a group also moves the positions that
 * are compared.
 */
#include "platform/audio/AudioResult.h"
#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DirectXNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

// Keeps the order of the table, so the tests can compare by position, and does not need the
// entries of a group to stand next to each other.
std::vector<std::string> GroupNames(DirectXNameGroup group)
{
    std::vector<std::string> names;
    for (const DirectXName& entry : DirectXNameTable()) {
        if (entry.mGroup == group)
            names.push_back(entry.mName);
    }
    return names;
}

} // namespace

TEST(DirectXNames, OneNamePerCodeInFourGroupsKeptInTheirOrder)
{
    // Sets drop duplicates, so their sizes match the table's only if no code and no name occurs
    // twice.
    std::set<int32_t> codes;
    std::set<std::string> names;
    for (const DirectXName& entry : DirectXNameTable()) {
        codes.insert(entry.mCode);
        names.insert(entry.mName);
        // A failure has its top bit set, so it is negative once held as int32_t.
        EXPECT_LT(entry.mCode, 0) << entry.mName; // every entry is a failure
    }
    EXPECT_EQ(DirectXNameTable().size(), 193u);
    EXPECT_EQ(codes.size(), 193u);
    EXPECT_EQ(names.size(), 193u);

    struct GroupCase {
        DirectXNameGroup mGroup;
        size_t mCount;
        const char* mFirst;
        const char* mSecond;
        const char* mLast;
    };
    // The counts add up to the whole table, 106 + 70 + 10 + 7 = 193, so no entry falls outside the
    // four groups. The shared group mixes DDERR and DSERR names, which means that a prefix does
    // not tell the group.
    const GroupCase cases[] = {
        { DXGROUP_DIRECTDRAW, 106, "DDERR_ALREADYINITIALIZED", "DDERR_CANNOTATTACHSURFACE",
            "DDERR_DEVICEDOESNTOWNSURFACE" },
        { DXGROUP_DIRECT3D, 70, "D3DERR_BADMAJORVERSION", "D3DERR_BADMINORVERSION", "D3DERR_NOTINBEGINSTATEBLOCK" },
        { DXGROUP_DIRECTSOUND, 10, "DSERR_ALLOCATED", "DSERR_CONTROLUNAVAIL", "DSERR_UNINITIALIZED" },
        { DXGROUP_SHARED, 7, "DDERR_UNSUPPORTED", "DSERR_NOINTERFACE", "DDERR_INVALIDPARAMS" },
    };
    for (const GroupCase& c : cases) {
        const std::vector<std::string> names = GroupNames(c.mGroup);
        // Stops here on a wrong count, because the first, second and last names below need a list
        // that is long enough.
        ASSERT_EQ(names.size(), c.mCount) << c.mFirst;
        EXPECT_EQ(names.front(), c.mFirst);
        EXPECT_EQ(names[1], c.mSecond);
        EXPECT_EQ(names.back(), c.mLast);
    }
    // A few from the middle of the display group, where the order is easy to slip.
    const std::vector<std::string> display = GroupNames(DXGROUP_DIRECTDRAW);
    // Positions count from 0 within the group, not within the table. An entry put in or taken out
    // earlier in the group shifts each one after it.
    EXPECT_EQ(display[16], "DDERR_NOSTEREOHARDWARE");
    EXPECT_EQ(display[17], "DDERR_NOSURFACELEFT");
    EXPECT_EQ(display[52], "DDERR_SURFACELOST");
    EXPECT_EQ(display[59], "DDERR_INVALIDSTREAM");
}

TEST(DirectXNames, PinnedNumbersAndTheStandInsConstants)
{
    struct Case {
        // Unsigned, so the codes can be written in their usual hexadecimal form; the cast at the
        // lookup gives the negative value that the table holds.
        uint32_t mCode;
        const char* mName;
    };
    // These are HRESULTs, with a facility above the low 16 bits and a code within them: 0x887601C2
    // is facility 0x876, code 0x1C2 = 450. Sound codes such as 0x88780096 differ in the facility,
    // so equal low parts do not clash.
    const Case cases[] = {
        { 0x80004001u, "DDERR_UNSUPPORTED" },
        { 0x80004002u, "DSERR_NOINTERFACE" },
        { 0x80004005u, "DSERR_GENERIC" },
        { 0x80040110u, "DSERR_NOAGGREGATION" },
        { 0x800401F0u, "DDERR_NOTINITIALIZED" },
        { 0x8007000Eu, "E_OUTOFMEMORY" },
        { 0x80070057u, "DDERR_INVALIDPARAMS" },
        { 0x88760005u, "DDERR_ALREADYINITIALIZED" },
        { 0x887601C2u, "DDERR_SURFACELOST" },
        { 0x88780096u, "DSERR_BUFFERLOST" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(DirectXResultName(static_cast<int32_t>(c.mCode)), c.mName) << std::hex << c.mCode;

    // The stand-ins' failures that are one of those take its number.
    EXPECT_EQ(GFX_ERR_GENERIC, static_cast<GfxResult>(0x80004005u));
    // Several constants may share one number, here with GFX_ERR_GENERIC. The number cannot tell
    // them apart, and the table has a single name for it, DSERR_GENERIC.
    EXPECT_EQ(GFX_E_FAIL, static_cast<GfxResult>(0x80004005u));
    EXPECT_EQ(GFX_ERR_INVALID_PARAMS, static_cast<GfxResult>(0x80070057u));
    EXPECT_EQ(GFX_ERR_OUT_OF_MEMORY, static_cast<GfxResult>(0x8007000Eu));
    EXPECT_EQ(GFX_ERR_UNSUPPORTED, static_cast<GfxResult>(0x80004001u));
    EXPECT_EQ(GFX_E_NOT_IMPL, static_cast<GfxResult>(0x80004001u));
    EXPECT_EQ(GFX_ERR_NOT_INITIALIZED, static_cast<GfxResult>(0x800401F0u));
    EXPECT_EQ(GFX_E_NO_INTERFACE, static_cast<GfxResult>(0x80004002u));
    EXPECT_EQ(GFX_ERR_SURFACE_LOST, static_cast<GfxResult>(0x887601C2u));
    EXPECT_EQ(AUDIO_ERR_GENERIC, static_cast<AudioResult>(0x80004005u));

    // Success is not in the table, and neither are the two unused numbers that follow. All three
    // give null, so a caller has to test the result before printing it.
    EXPECT_EQ(DirectXResultName(0), nullptr);
    EXPECT_EQ(DirectXResultName(static_cast<int32_t>(0x88760001u)), nullptr);
    EXPECT_EQ(DirectXResultName(static_cast<int32_t>(0x8878000Bu)), nullptr);
}

TEST(DirectXNames, EachDeviceNamesItsCodesThroughTheTable)
{
    EXPECT_STREQ(GfxResultName(GFX_ERR_WAS_STILL_DRAWING), "DDERR_WASSTILLDRAWING");
    // GfxResultName covers the 3D codes as well as the drawing ones, and must agree with
    // D3DResultName on a code that both know.
    EXPECT_STREQ(GfxResultName(GFX_D3D_ERR_WRONG_TEXTURE_FORMAT), "D3DERR_WRONGTEXTUREFORMAT");
    EXPECT_STREQ(D3DResultName(GFX_D3D_ERR_WRONG_TEXTURE_FORMAT), "D3DERR_WRONGTEXTUREFORMAT");
    EXPECT_EQ(D3DResultName(GFX_ERR_SURFACE_LOST), nullptr); // not a 3D device name

    // The sound device: its table names, plus the three names of its own messages.
    struct Case {
        AudioResult mCode;
        const char* mName;
    };
    // Fourteen codes: the first eleven must have the same name in the shared table, and the last
    // three are named by the sound device itself.
    const Case sound[] = {
        { AUDIO_ERR_ALLOCATED, "DSERR_ALLOCATED" },
        { AUDIO_ERR_CONTROL_UNAVAILABLE, "DSERR_CONTROLUNAVAIL" },
        { AUDIO_ERR_INVALID_CALL, "DSERR_INVALIDCALL" },
        { AUDIO_ERR_PRIORITY_LEVEL_NEEDED, "DSERR_PRIOLEVELNEEDED" },
        { AUDIO_ERR_BAD_FORMAT, "DSERR_BADFORMAT" },
        { AUDIO_ERR_NO_DRIVER, "DSERR_NODRIVER" },
        { AUDIO_ERR_ALREADY_INITIALIZED, "DSERR_ALREADYINITIALIZED" },
        { AUDIO_ERR_BUFFER_LOST, "DSERR_BUFFERLOST" },
        { AUDIO_ERR_OTHER_APP_HAS_PRIORITY, "DSERR_OTHERAPPHASPRIO" },
        { AUDIO_ERR_UNINITIALIZED, "DSERR_UNINITIALIZED" },
        { AUDIO_ERR_GENERIC, "DSERR_GENERIC" },
        { AUDIO_OK, "DS_OK" },
        { AUDIO_ERR_OUT_OF_MEMORY, "DSERR_OUTOFMEMORY" },
        { AUDIO_ERR_INVALID_PARAM, "DSERR_INVALIDPARAM" },
    };
    for (const Case& c : sound) {
        EXPECT_STREQ(AudioResultName(c.mCode), c.mName);
        // The table holds failures only, so it has no entry for AUDIO_OK. The other two exceptions
        // have names that belong to the sound device, so the table is not asked about them.
        const bool inTable = c.mCode != AUDIO_OK && c.mCode != AUDIO_ERR_OUT_OF_MEMORY
            && c.mCode != AUDIO_ERR_INVALID_PARAM;
        if (inTable) {
            EXPECT_STREQ(DirectXResultName(c.mCode), c.mName);
        }
    }
}
