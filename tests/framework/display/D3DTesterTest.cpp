/*
 * Runs the 3D card tester against a fake adapter and a recording 3D device, then checks its
 * failure reason, its warning and the values it stores as settings. The fixture sets up a good
 * card, and a test spoils one property of it before calling Run, which builds a new tester on the
 * same application and settings. Verdicts therefore survive from one Run to the next, and a test
 * that wants a fresh one changes the card's GUID or the thresholds. The last tests go through the
 * display instead and check how it turns a verdict into 3D on or off.
 */
#include "D3DTestSupport.h"

#include "framework/display/D3DTester.h"
#include "platform/Win32Codes.h"
#include "platform/gfx/DDScreen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Runs the test in a folder of its own (the card lists are read from the
// working folder) and goes back afterwards.
class InFolder {
public:
    explicit InFolder(const std::string& folder)
        : mOld(std::filesystem::current_path())
    {
        // The old folder is already saved here, because members are initialised before the body
        // runs. If this call throws, the destructor does not run and the working folder is
        // unchanged.
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};

// Gives an existing file a last write time of 15 June in the given year. Mid-year keeps the year
// the same in whatever time zone it is read back.
void SetFileYear(const std::string& path, int year)
{
    std::tm parts {};
    // tm counts years from 1900 and months from 0, so 2003 becomes 103 and month 5 is June.
    parts.tm_year = year - 1900;
    parts.tm_mon = 5;
    parts.tm_mday = 15;
    // timegm takes the fields as UTC, so the result does not depend on the machine's time zone.
    const std::time_t seconds = timegm(&parts);
    const auto system = std::chrono::system_clock::from_time_t(seconds);
    // The file clock may have another epoch than the system clock, so the distance from now is
    // carried over instead of the raw count. The two now() calls differ slightly, which does not
    // matter for a date in mid-June.
    const auto file = std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
        system - std::chrono::system_clock::now() + std::filesystem::file_time_type::clock::now());
    std::filesystem::last_write_time(path, file);
}

} // namespace

class D3DTesterTest : public D3DTest {
protected:
    TempDir mFolder;
    // Must stay declared after mFolder: it needs the path at construction, and being destroyed
    // first it leaves the folder before the TempDir goes away.
    InFolder mInFolder { mFolder.Path() };

    D3DTesterTest()
    {
        mApp->mWidth = 800;
        mApp->mHeight = 600;
        mApp->mRegistryKey = "Vorns\\";
        mFake.GetConfig().mRasterize = true;
        DDAdapterConfig& config = Config();
        config.mDesktopWidth = 800;
        config.mDesktopHeight = 600;
        config.mDesktopFormat = DDPixelFormat::X8R8G8B8();
        // With the desktop added this is far above the 14 megabytes that Run recommends, so the
        // default card gets no memory warning.
        config.mVideoMemory = 64u << 20;
        config.mIdentifier.mDescription = "NVIDIA GeForce2 MX";
        config.mIdentifier.mDriver = "nv4_disp.dll";
        // Gives each GUID byte its own value, so a stored copy can be recognised: byte 3 is 3 * 7
        // = 21.
        for (int i = 0; i < 16; ++i)
            config.mIdentifier.mDeviceGuid[i] = static_cast<uint8_t>(i * 7);
    }

    // Tests the current card with thresholds in megabytes. The tester is new each time but the
    // settings are not, so a repeated call with the same card and thresholds can be answered from
    // the cache.
    std::unique_ptr<D3DTester> Run(int minimum = 6, int recommended = 14)
    {
        auto tester = std::make_unique<D3DTester>(mApp.get(), &Adapter());
        tester->SetVidMemoryConstraints(minimum, recommended);
        tester->TestD3D(mWindow.get(), nullptr);
        return tester;
    }

    // Returns the raw stored bytes, including any terminating zero, so that callers can compare
    // sizes and binary values. A value that was never written gives "<missing>", which differs
    // from a stored empty text.
    std::string Cached(const char* name)
    {
        SettingValue value;
        if (!mPlatform->GetFakeSettings().ReadValue("Vorns", std::string("Test3D\\") + name, value))
            return "<missing>";
        return std::string(value.mData.begin(), value.mData.end());
    }
};

TEST_F(D3DTesterTest, AGoodCardPassesEveryDrawnTestAndTheVerdictIsCached)
{
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "");
    EXPECT_TRUE(tester->mFreshResult);
    EXPECT_GT(mFake.CallCount(FAKE_D3D_DRAW_PRIMITIVE), 0);
    EXPECT_EQ(mFake.GetLiveDevices(), 0);
    EXPECT_EQ(mFake.GetLiveTextures(), 0);
    EXPECT_EQ(Adapter().GetLiveSurfaces(), 0);
    // An empty text is stored as its terminating zero alone, hence one byte and not none.
    EXPECT_EQ(Cached("FailureReason"), std::string(1, '\0'));
    EXPECT_EQ(Cached("Warning"), std::string(1, '\0'));
    // Numbers are stored as four bytes, lowest first. The explicit length is needed because the
    // string constructor would otherwise stop at the first zero byte.
    EXPECT_EQ(Cached("Version"), std::string("\x02\x00\x00\x00", 4));
    EXPECT_EQ(Cached("MinVidMemory"), std::string("\x06\x00\x00\x00", 4));
    EXPECT_EQ(Cached("RecVidMemory"), std::string("\x0E\x00\x00\x00", 4));
    EXPECT_EQ(Cached("DisplayGUID").size(), 16u);
    EXPECT_EQ(static_cast<uint8_t>(Cached("DisplayGUID")[3]), 21);
}

TEST_F(D3DTesterTest, FourMegabytesOnAnEightHundredDesktopIsNotEnough)
{
    // 4,194,304 bytes plus the 800 * 600 * 4 = 1,920,000 of the desktop make 6,114,304; shifted
    // right by 20 that is 5, below the minimum of 6.
    Config().mVideoMemory = 4194304;
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "Not enough video memory.");
    EXPECT_TRUE(tester->mFreshResult);
    // The memory check comes before the 3D driver is even queried.
    EXPECT_EQ(mFake.CallCount(FAKE_D3D_QUERY_DRIVER), 0);
    EXPECT_EQ(Cached("FailureReason"), std::string("Not enough video memory.") + '\0');
}

TEST_F(D3DTesterTest, FiveMegabytesCountSixWithTheDesktop)
{
    // 1,920,000 + 5,242,880 bytes, shifted right by 20: 6, not below 6.
    Config().mVideoMemory = 5u << 20;
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "Low video memory.");
}

TEST_F(D3DTesterTest, TwelveMegabytesIsLowButTheTestsRun)
{
    // 12,582,912 + 1,920,000 = 14,502,912 bytes, shifted right by 20: 13. That passes the minimum
    // of 6 but is below the recommended 14.
    Config().mVideoMemory = 12u << 20;
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "Low video memory.");
    EXPECT_GT(mFake.CallCount(FAKE_D3D_DRAW_PRIMITIVE), 0);
}

TEST_F(D3DTesterTest, SecondRunTakesTheVerdictFromTheCacheWithoutDrawing)
{
    Config().mVideoMemory = 12u << 20;
    Run();
    const int draws = mFake.CallCount(FAKE_D3D_DRAW_PRIMITIVE);
    auto second = Run();
    EXPECT_EQ(second->mWarning, "Low video memory.");
    EXPECT_EQ(second->mFailureReason, "");
    EXPECT_FALSE(second->mFreshResult);
    EXPECT_EQ(mFake.CallCount(FAKE_D3D_DRAW_PRIMITIVE), draws);
    // One device for both runs: the second did not get as far as creating its own.
    EXPECT_EQ(mFake.CallCount(FAKE_D3D_CREATE_DEVICE), 1);

    // Another card, or other thresholds, test again.
    Config().mIdentifier.mDeviceGuid[0] = 99;
    EXPECT_TRUE(Run()->mFreshResult);
    // The thresholds are stored with the verdict, so asking for 12 instead of 14 makes the cached
    // one invalid.
    EXPECT_TRUE(Run(6, 12)->mFreshResult);
    // The card counts as 13 megabytes, which is not below 12, so the warning is gone.
    EXPECT_EQ(Run(6, 12)->mWarning, "");
}

TEST_F(D3DTesterTest, FailureBeforeTheCacheIsFreshOnlyWithoutAStoredReason)
{
    Config().mVideoMemory = 4194304;
    EXPECT_TRUE(Run()->mFreshResult);
    EXPECT_FALSE(Run()->mFreshResult); // "FailureReason" is stored now
}

TEST_F(D3DTesterTest, NoSettingsKeyMeansNoCache)
{
    mApp->mRegistryKey = "";
    EXPECT_TRUE(Run()->mFreshResult);
    EXPECT_TRUE(Run()->mFreshResult);
    EXPECT_EQ(mFake.CallCount(FAKE_D3D_CREATE_DEVICE), 2);
}

TEST_F(D3DTesterTest, TwentyFourBitTargetCannotBeTested)
{
    Config().mDesktopFormat = DDPixelFormat::R8G8B8();
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "Can't test 24-bit mode.");
    EXPECT_EQ(mFake.GetLiveDevices(), 0);
    EXPECT_EQ(mFake.CallCount(FAKE_D3D_BEGIN_SCENE), 1); // the first test ends the run
}

TEST_F(D3DTesterTest, SixteenBitTexturesWhenA8R8G8B8IsMissing)
{
    // A4R4G4B4 is the only format left with an alpha channel; the tester falls back to it and
    // warns instead of failing.
    mFake.GetConfig().mFormats = { TextureFormatA4R4G4B4(), TextureFormatR5G6B5() };
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "A8R8G8B8 texture format not supported.");
    EXPECT_FALSE(gTestUseA8R8G8B8);
    // The flag is global and outlives the tester, so it is put back before the next run and for
    // later tests.
    gTestUseA8R8G8B8 = true;

    mFake.GetConfig().mFormats = { TextureFormatR5G6B5() };
    // A new card, otherwise the verdict of the first run would be taken from the cache.
    Config().mIdentifier.mDeviceGuid[0] = 1;
    EXPECT_EQ(Run()->mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

TEST_F(D3DTesterTest, FailingCallsNameTheirStep)
{
    mFake.Inject(FAKE_D3D_CREATE_DEVICE, GFX_ERR_NO_3D);
    EXPECT_EQ(Run()->mFailureReason, "DXError - CreateDevice: DDERR_NO3D");

    // The device fault has to go first, or the run could end at CreateDevice and not reach the
    // draw.
    mFake.ClearFaults();
    Config().mIdentifier.mDeviceGuid[0] = 1;
    mFake.Inject(FAKE_D3D_DRAW_PRIMITIVE, GFX_E_FAIL);
    // The generic failure code has the same value as DirectSound's DSERR_GENERIC, and that is the
    // name the error text uses.
    EXPECT_EQ(Run()->mFailureReason, "DXError - DrawPrimitive: DSERR_GENERIC");
    // A failed draw must still close its scene, so the two counts stay equal.
    EXPECT_EQ(mFake.CallCount(FAKE_D3D_END_SCENE), mFake.CallCount(FAKE_D3D_BEGIN_SCENE));
}

TEST_F(D3DTesterTest, ADeviceWithoutOneOneBlendFailsTheAdditiveTest)
{
    mFake.GetConfig().mCaps.mOneOneBlend = false;
    EXPECT_EQ(Run()->mFailureReason, "DXError - DrawPrimitive: D3DERR_UNSUPPORTEDFACTORVALUE");
}

TEST_F(D3DTesterTest, WrongPixelsFailAndUnevenPixelsWarn)
{
    D3DTester tester(mApp.get(), &Adapter());
    tester.mTestImage.Create(100, 100);
    tester.mTestImage.FillRect(0, 0, 100, 100, 0xFF7F007F);
    bool uniform = false;
    // Returns the number of wrong pixels in the 10 by 10 corner; the last argument reports
    // separately whether the pixels are all the same.
    EXPECT_EQ(tester.mTestImage.CheckUniformColor(0x7F007F, 10, 10, uniform), 0);
    EXPECT_TRUE(uniform);
    tester.mTestImage.mBits[5] = 0xFF8F008F; // 16 * 16 * 2 = 512: close enough, but not the same
    EXPECT_EQ(tester.mTestImage.CheckUniformColor(0x7F007F, 10, 10, uniform), 0);
    EXPECT_FALSE(uniform);
    tester.mTestImage.mBits[7] = 0xFF000000;
    // The count is 1 and not 2: the slightly different pixel 5 is still tolerated, only the black
    // one is wrong.
    EXPECT_EQ(tester.mTestImage.CheckUniformColor(0x7F007F, 10, 10, uniform), 1);

    tester.mTestImage.FillStripes();
    EXPECT_EQ(tester.mTestImage.CountStripeErrors(62, 62), 0);
    // In an image 100 pixels wide, index 101 is the second pixel of the second row, inside the
    // checked 62 by 62 area.
    tester.mTestImage.mBits[101] = 0xFF000000;
    EXPECT_EQ(tester.mTestImage.CountStripeErrors(62, 62), 1);
}

// No list file exists at first, so the built-in rules answer. The files are written between calls
// on the same tester, which shows that they are read again on each check.
TEST_F(D3DTesterTest, CardLists)
{
    D3DTester tester(mApp.get(), &Adapter());
    tester.mDescription = "Rage Fury by ATI Technologies";
    tester.mDriverYear = 2001;
    EXPECT_TRUE(tester.CheckCardLists()); // "ATI " with its blank
    tester.mDescription = "Radeon 7000";
    EXPECT_TRUE(tester.CheckCardLists());
    tester.mDescription = "Rage Pro by ati";
    EXPECT_FALSE(tester.CheckCardLists()); // ends in "ati": no blank after it
    tester.mDescription = "ATI Rage Pro";
    EXPECT_TRUE(tester.CheckCardLists());
    tester.mDescription = "S3 Savage";
    EXPECT_FALSE(tester.CheckCardLists());
    tester.mDriverYear = 2002;
    EXPECT_TRUE(tester.CheckCardLists()); // a driver from 2002 on supports every card

    // Matching ignores case and the blanks around a line. The empty line must be skipped: as an
    // empty text it would be found in any description.
    mFolder.Write("vhw.dat", "  voodoo  \n\nsavage\n");
    EXPECT_TRUE(tester.CheckCardLists());
    tester.mDescription = "NVIDIA TNT";
    // The driver year is still 2002 here, so a list file also overrides the rule that accepts
    // recent drivers.
    EXPECT_FALSE(tester.CheckCardLists()); // the list decides
    mFolder.Write("vhwb.dat", "matrox\r\nNvidia TNT\r\n");
    mFolder.Write("vhw.dat", "nvidia\n");
    EXPECT_FALSE(tester.CheckCardLists()); // refused wins over listed
    tester.mDescription = "NVIDIA GeForce";
    EXPECT_TRUE(tester.CheckCardLists()); // no refusing line: vhw.dat decides
}

TEST_F(D3DTesterTest, UnsupportedCardWarnsWithItsName)
{
    Config().mIdentifier.mDescription = "Trident Blade3D";
    auto tester = Run();
    EXPECT_EQ(tester->mWarning, "Unsupported video card: Trident Blade3D");
    // The fixture's driver name has no file in the test folder, so no year can be read and it
    // stays 0, which is before 2002.
    EXPECT_EQ(tester->mDriverYear, 0);

    Config().mIdentifier.mDeviceGuid[0] = 1;
    const std::string driver = mFolder.Write("blade.drv", "x");
    SetFileYear(driver, 2003);
    Config().mIdentifier.mDriver = driver;
    tester = Run();
    EXPECT_EQ(tester->mDriverYear, 2003);
    EXPECT_EQ(tester->mWarning, "");
}

TEST_F(D3DTesterTest, ARendererThatDrawsOnTheCpuIsAnUnsupportedCard)
{
    // A recent driver: only the name can refuse the card.
    const std::string driver = mFolder.Write("renderer.so", "x");
    SetFileYear(driver, 2023);
    Config().mIdentifier.mDriver = driver;
    const char* software[] = { "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
        "SDL software renderer", "swrast", "Google SwiftShader" };
    // Runs on through both loops, so no two names share a GUID.
    uint8_t card = 1;
    for (const char* name : software) {
        Config().mIdentifier.mDescription = name;
        Config().mIdentifier.mDeviceGuid[0] = card++; // a new card: no cached verdict
        auto tester = Run();
        EXPECT_TRUE(tester->mFreshResult) << name;
        EXPECT_EQ(tester->mFailureReason, "") << name;
        EXPECT_EQ(tester->mWarning, std::string("Unsupported video card: ") + name);
        EXPECT_TRUE(IsSoftwareRasteriser(name)) << name;
    }
    // Real hardware behind Mesa drivers: such names must not be taken for software renderers.
    for (const char* name : { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi)" }) {
        Config().mIdentifier.mDescription = name;
        Config().mIdentifier.mDeviceGuid[0] = card++;
        EXPECT_EQ(Run()->mWarning, "") << name;
        EXPECT_FALSE(IsSoftwareRasteriser(name)) << name;
    }
}

TEST_F(D3DTesterTest, DemoPlaybackMakesNoDisplayCall)
{
    mApp->mPlayingDemo = true;
    auto tester = Run();
    EXPECT_EQ(Adapter().GetFaults().CallCount(DDCALL_CREATE_EX), 0);
    EXPECT_TRUE(mFake.GetCalls().empty());
    EXPECT_EQ(Cached("Version"), "<missing>");
    mApp->mPlayingDemo = false;
}

// The display's decision from the verdict.
TEST_F(D3DTesterTest, DecisionTable)
{
    // One case: the settings and memory before Setup3D, whether an earlier run has already cached
    // the verdict, and the 3D state before and after.
    struct Row {
        bool mAuto;
        uint64_t mVideoMemory;
        bool mSecondRun;
        bool mStartIs3D;
        bool mExpected;
        const char* mName;
    };
    const Row rows[] = {
        { true, 64u << 20, false, false, true, "automatic and clean: on" },
        { false, 4u << 20, false, true, false, "failure: off" },
        { true, 4u << 20, false, true, false, "failure in automatic mode: off" },
        { true, 12u << 20, false, true, false, "fresh warning: off, even in automatic mode" },
        { false, 12u << 20, true, true, true, "cached warning: unchanged (on)" },
        { false, 12u << 20, true, false, false, "cached warning: unchanged (off)" },
        { false, 64u << 20, false, false, false, "clean without automatic mode: unchanged (off)" },
        { false, 64u << 20, false, true, true, "clean without automatic mode: unchanged (on)" },
    };
    int guid = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mName);
        Config().mVideoMemory = row.mVideoMemory;
        // A GUID of its own for each row keeps the verdicts of earlier rows out of the cache.
        Config().mIdentifier.mDeviceGuid[15] = static_cast<uint8_t>(++guid);
        // Fills the cache with Run's default thresholds. They must match the ones the display
        // uses, or its verdict would be fresh and the warning would switch 3D off.
        if (row.mSecondRun)
            Run();
        mApp->mAutoEnable3D = row.mAuto;
        // Either flag is enough to make Setup3D run the test; rows without automatic mode ask for
        // it explicitly.
        mApp->mTest3D = !row.mAuto;
        mApp->mTested = 0;
        MakeDisplay();
        mDisplay->mIs3D = row.mStartIs3D;
        EXPECT_TRUE(mDisplay->Setup3D(mWindow.get()));
        EXPECT_EQ(mDisplay->mIs3D, row.mExpected);
        EXPECT_FALSE(mDisplay->Setup3D(mWindow.get())); // once per run
        // Only a failure makes 3D unsupported; a card with a warning still counts as supported.
        EXPECT_EQ(mDisplay->Is3DSupported(), mDisplay->mD3DTester->mFailureReason.empty());
        mDisplay.reset();
    }
    mApp->mTest3D = false;
    mApp->mAutoEnable3D = false;
    MakeDisplay();
    EXPECT_FALSE(mDisplay->Setup3D(mWindow.get())); // not asked for
    EXPECT_EQ(mDisplay->mD3DTester, nullptr);
}

TEST_F(D3DTesterTest, FirstInitialisationTestsAndAnnouncesANewVerdict)
{
    mApp->mAutoEnable3D = true;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_TRUE(mDisplay->mIs3D);
    EXPECT_EQ(mApp->mTested, 1);
    EXPECT_NE(mDisplay->mD3DInterface->mD3DDevice, nullptr);
    EXPECT_TRUE(mDisplay->Is3DRecommended());
    ASSERT_EQ(InitDisplay(false), DDInterface::RESULT_OK); // a mode switch tests no more
    EXPECT_EQ(mApp->mTested, 1);

    // The next start takes the verdict from the cache: no announcement.
    mDisplay.reset();
    // A new display has no tester yet, so it has to ask for the verdict again, while the settings
    // still hold the first one.
    MakeDisplay();
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_EQ(mApp->mTested, 1);
    EXPECT_FALSE(mDisplay->mD3DTester->mFreshResult);
    EXPECT_TRUE(mDisplay->mIs3D);
}
