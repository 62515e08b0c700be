/*
 * Checks that a fault injected for one display call comes back as that call's result, and that the
 * call recovers once the fault is cleared. The parameterised test takes one table row per call: it
 * makes a device, injects the row's code, and makes the call through a helper that first builds
 * the surfaces the call needs. The same helper then runs again without the fault. Two more tests
 * cover the skip and times counts on a bare fault table, and faults while the device itself is
 * being created.
 */
#include "GfxTestSupport.h"

#include <functional>
#include <ostream>
#include <string>

using namespace Kolvi;
using KolviTest::GfxTest;
using KolviTest::Held;

namespace {

struct FaultCase {
    const char* mName;
    DDCall mCall;
    GfxResult mCode;
    const char* mSymbol;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.mName;
}

class FaultTest : public GfxTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Makes the call on a display set up for it.
    GfxResult Call(DDCall call)
    {
        // Declared before the switch because a jump to a later case label may not cross an
        // initialisation. The cases with locals of their own use braces for the same reason.
        Held<DDSurface> primary;
        Held<DDSurface> a;
        Held<DDSurface> b;
        switch (call) {
        case DDCALL_CREATE_SURFACE:
            return MakeSurface(a, 4, 4);
        case DDCALL_SET_DISPLAY_MODE:
            return mDevice->SetDisplayMode(64, 48, 16);
        case DDCALL_SET_COOPERATIVE_LEVEL:
            return mDevice->SetCooperativeLevel(
                mWindow.get(), COOPERATIVE_FULLSCREEN | COOPERATIVE_EXCLUSIVE);
        case DDCALL_BLT:
            MakeSurface(a, 4, 4);
            MakeSurface(b, 4, 4);
            return a->Blt(nullptr, b.Get(), nullptr, BLIT_WAIT, nullptr);
        case DDCALL_FLIP:
            mDevice->SetDisplayMode(64, 48, 32);
            MakePrimary(primary, true);
            return primary->Flip(nullptr, FLIP_WAIT);
        case DDCALL_LOCK: {
            MakeSurface(a, 4, 4);
            DDSurfaceDesc desc;
            const GfxResult result = a->Lock(nullptr, desc, SURFACE_LOCK_WAIT);
            // Only a lock that succeeded is undone, and the lock's own result is kept so that the
            // unlock cannot replace it.
            if (result == GFX_OK)
                a->Unlock(nullptr);
            return result;
        }
        case DDCALL_CREATE_DEVICE: {
            MakeSurface(a, 4, 4);
            DDDevice3D* device = nullptr;
            return mDevice->Create3DDevice(a.Get(), &device);
        }
        case DDCALL_CREATE_CLIPPER: {
            Held<DDClipper> clipper;
            return mDevice->CreateClipper(0, clipper.Out());
        }
        default:
            // A row added for a call without a case here fails the test, since the second pass
            // expects GFX_OK.
            return GFX_ERR_GENERIC;
        }
    }
};

} // namespace

TEST_P(FaultTest, TheChosenCallAnswersTheChosenCodeWithItsName)
{
    const FaultCase& c = GetParam();
    MakeDevice(false, 64, 48);
    // Injected after MakeDevice, so nothing the device setup does can run into the fault.
    mAdapter->GetFaults().Inject(c.mCall, c.mCode);
    const GfxResult result = Call(c.mCall);
    EXPECT_EQ(result, c.mCode);
    EXPECT_STREQ(GfxResultName(result), c.mSymbol);
    // A lower bound, because setup that makes the same call may add to the count.
    EXPECT_GE(mAdapter->GetFaults().CallCount(c.mCall), 1);

    mAdapter->GetFaults().Clear(c.mCall);
    const GfxResult healed = Call(c.mCall);
    if (c.mCall == DDCALL_CREATE_DEVICE)
        EXPECT_EQ(healed, GFX_ERR_NO_3D); // no adapter offers a 3D device yet
    else
        EXPECT_EQ(healed, GFX_OK);
}

// The lambda turns each row's name into the test's suffix, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, FaultTest,
    ::testing::Values(FaultCase { "CreateSurface", DDCALL_CREATE_SURFACE, GFX_ERR_INVALID_PIXEL_FORMAT,
                          "DDERR_INVALIDPIXELFORMAT" },
        FaultCase {
            "SetDisplayMode", DDCALL_SET_DISPLAY_MODE, GFX_ERR_UNSUPPORTED_MODE, "DDERR_UNSUPPORTEDMODE" },
        FaultCase { "SetCooperativeLevel", DDCALL_SET_COOPERATIVE_LEVEL, GFX_ERR_EXCLUSIVE_MODE_ALREADY_SET,
            "DDERR_EXCLUSIVEMODEALREADYSET" },
        FaultCase { "Blt", DDCALL_BLT, GFX_ERR_SURFACE_LOST, "DDERR_SURFACELOST" },
        FaultCase { "Flip", DDCALL_FLIP, GFX_ERR_SURFACE_LOST, "DDERR_SURFACELOST" },
        FaultCase { "Lock", DDCALL_LOCK, GFX_ERR_SURFACE_BUSY, "DDERR_SURFACEBUSY" },
        FaultCase { "CreateDevice", DDCALL_CREATE_DEVICE, GFX_E_NO_INTERFACE, "DSERR_NOINTERFACE" },
        FaultCase { "CreateClipper", DDCALL_CREATE_CLIPPER, GFX_E_OUT_OF_MEMORY, "E_OUTOFMEMORY" }),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.mName); });

TEST(DDFaults, SkipAndTimesChooseWhichCallsFail)
{
    DDFaults faults;
    // Skip 2, then fail 2: calls one and two pass, three and four fail, five and six pass again.
    faults.Inject(DDCALL_BLT, GFX_ERR_SURFACE_LOST, 2, 2);
    std::vector<GfxResult> results;
    for (int i = 0; i < 6; ++i)
        results.push_back(faults.Check(DDCALL_BLT));
    const std::vector<GfxResult> want { GFX_OK, GFX_OK, GFX_ERR_SURFACE_LOST, GFX_ERR_SURFACE_LOST, GFX_OK,
        GFX_OK };
    EXPECT_EQ(results, want);
    // Calls that passed are counted along with those that failed.
    EXPECT_EQ(faults.CallCount(DDCALL_BLT), 6);
    EXPECT_EQ(faults.Check(DDCALL_FLIP), GFX_OK);
}

TEST_F(GfxTest, DeviceCreationFaultsAndAHiddenCreation)
{
    mAdapter->GetFaults().Inject(DDCALL_CREATE_EX, GFX_ERR_NO_DIRECTDRAW_HW);
    Held<DDDevice> device;
    EXPECT_EQ(mAdapter->CreateEx(device.Out()), GFX_ERR_NO_DIRECTDRAW_HW);
    EXPECT_EQ(device.Get(), nullptr);
    // The fault above names only CreateEx, so Create's answer here comes from the configuration.
    mAdapter->GetConfig().mHasCreate = false;
    EXPECT_FALSE(mAdapter->HasCreate());
    EXPECT_EQ(mAdapter->Create(device.Out()), GFX_ERR_UNSUPPORTED);
}
