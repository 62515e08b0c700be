/*
 * Decides whether the display card is fit for 3D drawing and keeps the verdict in the settings.
 * DDInterface::Setup3D makes the tester, gives it the memory limits and calls TestD3D; Setup then
 * identifies the card, looks for a stored verdict and only without one builds the device and
 * textures that RunTests draws with. Setup returns false both for a failure and for a stored
 * verdict, so the outcome is read from mFailureReason, mWarning and mFreshResult, from which
 * Setup3D sets mIs3D.
 */
#include "framework/display/D3DTester.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DisplayHost.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDSurface.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// The card's inspection, the cached verdict under "Test3D" and the run.

namespace Kolvi {

// Setup writes this once the formats are known, and D3DTestImage::DrawToDevice picks its texel
// size by it, so it must agree with the test textures.
bool gTestUseA8R8G8B8 = true;

namespace {

// A stored verdict with another number is ignored, so changing this makes cards be tested anew.
constexpr uint32_t CACHE_VERSION = 2;
constexpr size_t CACHE_TEXT_LIMIT = 4096;
constexpr int LIST_LINE_BUFFER = 4000;

SettingsStore& Store()
{
    return GetPlatform().GetSettings();
}

std::string CacheName(const char* value)
{
    return std::string("Test3D\\") + value;
}

// Accepts only a four-byte REG_DWORD, lowest byte first: 02 00 00 00 reads as 2. On false the
// value is left untouched.
bool ReadDword(const std::string& key, const char* name, uint32_t& value)
{
    SettingValue v;
    if (key.empty() || !Store().ReadValue(key, CacheName(name), v) || v.mType != REG_DWORD
        || v.mData.size() != 4)
        return false;
    value = static_cast<uint32_t>(v.mData[0]) | static_cast<uint32_t>(v.mData[1]) << 8
        | static_cast<uint32_t>(v.mData[2]) << 16 | static_cast<uint32_t>(v.mData[3]) << 24;
    return true;
}

bool ReadText(const std::string& key, const char* name, std::string& text)
{
    SettingValue v;
    if (key.empty() || !Store().ReadValue(key, CacheName(name), v) || v.mData.size() > CACHE_TEXT_LIMIT)
        return false;
    text.assign(v.mData.begin(), v.mData.end());
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return true;
}

SettingValue TextWithTerminator(const std::string& text)
{
    SettingValue v = MakeStringSetting(text);
    v.mData.push_back(0);
    return v;
}

// The year of the file's last write, 0 when it cannot be read.
int FileYear(const std::string& path)
{
    const FileStatus status = GetFiles().Status(path);
    if (status.mKind != FileStatus::KIND_REGULAR)
        return 0;
    const std::time_t seconds = static_cast<std::time_t>(status.mWriteSeconds);
    std::tm parts {};
    if (gmtime_r(&seconds, &parts) == nullptr)
        return 0;
    return parts.tm_year + 1900;
}

// -1: the file is missing; otherwise whether a line occurs in the text.
int ListMatches(const char* file, const std::string& text)
{
    FILE* list = std::fopen(file, "rb");
    if (list == nullptr)
        return -1;
    char line[LIST_LINE_BUFFER];
    int found = 0;
    while (std::fgets(line, sizeof(line), list) != nullptr) {
        const std::string fragment = Trim(line);
        // The line must occur in the text, not the reverse, so a line holding part of a card's
        // name covers a whole family. Blank lines are skipped, as an empty fragment would fit any
        // text.
        if (!fragment.empty() && IndexOfIgnoreCase(text.c_str(), fragment.c_str()) >= 0) {
            found = 1;
            break;
        }
    }
    std::fclose(list);
    return found;
}

} // namespace

D3DTester::D3DTester(DisplayHost* app, DDAdapter* adapter)
    : mApp(app)
    , mAdapter(adapter)
{
}

D3DTester::~D3DTester()
{
    ReleaseObjects();
}

// Both limits are in megabytes and must be set before TestD3D: Setup compares them with the card's
// memory, and a stored verdict counts only for the same limits.
void D3DTester::SetVidMemoryConstraints(int minimum, int recommended)
{
    mMinVidMemory = minimum;
    mRecVidMemory = recommended;
}

bool D3DTester::Fail(const std::string& text)
{
    mFailureReason = text;
    return false;
}

bool D3DTester::Warn(const std::string& text)
{
    // Only the last warning survives; each one replaces the one before.
    mWarning = text;
    return true;
}

// Turns a failed call into a TestException whose text ends up in mFailureReason, so a sequence of
// device calls needs no checks between them.
void D3DTester::DXError(GfxResult result, const char* step)
{
    if (GfxFailed(result))
        throw TestException(std::string("DXError - ") + step + ": " + GetDirectXErrorString(result));
}

void D3DTester::ReleaseObjects()
{
    // Made last, released first: textures before their device, the device before its target, the
    // display device at the end.
    ReleaseDDObject(mTextureSurface1);
    ReleaseDDObject(mTextureSurface2);
    ReleaseDDObject(mD3DDevice);
    ReleaseDDObject(mD3D);
    ReleaseDDObject(mPrimarySurface);
    ReleaseDDObject(mDD);
}

void D3DTester::TestD3D(Window* window, DDDevice* dd)
{
    if (mApp == nullptr || !mApp->IsPlayingDemo()) {
        mResultDirty = false;
        const bool ready = Setup(window, dd);
        if (ready)
            RunTests();
        // Setup stopped before the drawing part: either a stored verdict was used or an early step
        // such as the memory check failed. The result counts as fresh only if no failure text was
        // stored before, and it is written so that the next run finds one.
        if (!ready && !mResultDirty) {
            std::string reason;
            mFreshResult = !ReadText(mRegKey, "FailureReason", reason);
            mResultDirty = true;
        }
        if (mResultDirty)
            WriteCache();
        ReleaseObjects();
        mRegKey.clear();
    }
    if (mApp != nullptr) {
        mApp->DemoSyncString(mFailureReason);
        mApp->DemoSyncString(mWarning);
        mApp->DemoSyncBool(mFreshResult);
    }
}

// True only when everything RunTests needs exists. Objects made before a failure stay until
// TestD3D releases them.
bool D3DTester::Setup(Window* window, DDDevice* dd)
{
    try {
        ReleaseObjects();
        mDriverYear = 0;
        mRegKey.clear();
        if (mApp != nullptr) {
            std::string key = mApp->GetSettingsKey();
            while (!key.empty() && (key.back() == '\\' || key.back() == '/'))
                key.pop_back();
            mRegKey = key;
        }

        if (dd != nullptr) {
            // The extra reference balances the release in ReleaseObjects, which drops mDD whether
            // it was borrowed or made here.
            dd->AddRef();
            mDD = dd;
        } else {
            if (mAdapter == nullptr || !mAdapter->HasCreateEx())
                return Fail("No DirectDrawCreateEx");
            DXError(mAdapter->CreateEx(&mDD), "DirectDrawCreateEx");
        }

        // The 3D library offers no adapter identifier of its own: the display
        // device's is the card's.
        DDDeviceIdentifier identifier;
        DXError(mDD->GetDeviceIdentifier(identifier), "GetDeviceIdentifier");
        std::memcpy(mDisplayGUID, identifier.mDeviceGuid, sizeof(mDisplayGUID));
        mDriver = identifier.mDriver;
        mDescription = identifier.mDescription;

        DDSurfaceDesc mode;
        uint32_t total = 0;
        uint32_t free = 0;
        const GfxResult memory = mDD->GetAvailableVidMem(SURFACE_CAPS_VIDEO_MEMORY, total, free);
        if (GfxFailed(memory)) {
            Warn("GetAvailableVidMem failed: " + GetDirectXErrorString(memory));
        } else {
            mDD->GetDisplayMode(mode);
            uint32_t width = static_cast<uint32_t>(mode.mWidth);
            uint32_t height = static_cast<uint32_t>(mode.mHeight);
            if ((width == 0 || height == 0) && window != nullptr) {
                const PlatformPoint client = window->GetClientSize();
                width = static_cast<uint32_t>(client.mX);
                height = static_cast<uint32_t>(client.mY);
            }
            // The desktop's own memory is added to the reported total before rounding down to
            // megabytes: 1024 x 768 at 32 bits is 3 MB, so a reported 61 MB counts as 64.
            const uint32_t desktop = mode.mPixelFormat.mBitCount / 8 * width * height;
            const int megabytes = static_cast<int>((desktop + total) >> 20);
            if (megabytes < mMinVidMemory)
                return Fail("Not enough video memory.");
            if (megabytes < mRecVidMemory)
                Warn("Low video memory.");
        }

        // Must come before mResultDirty is set: the flag still being false tells TestD3D that no
        // test was begun. On a match the stored texts replace a warning set above.
        if (CheckCachedResult())
            return false;
        mResultDirty = true;

        // No system folder is known here: a bare driver name is looked for
        // in the working folder.
        mDriverYear = FileYear(mDriver);

        DXError(GetD3DSystem().QueryDriver(mDD, &mD3D), "QueryInterface IID_IDirect3D7");
        // DirectDraw wants the cooperative level set before a surface is created.
        DXError(mDD->SetCooperativeLevel(window, COOPERATIVE_NORMAL), "SetCooperativeLevel");

        // The card's name as its renderer gives it. Making the renderer is
        // slow (it loads the GL driver): only a run that draws the tests
        // does it, never one the cached verdict serves.
        DDScreen* screen = mDD->GetScreen();
        std::string renderer;
        if (screen != nullptr && screen->DescribeRenderer(renderer))
            mDescription = renderer;
        if (!CheckCardLists())
            Warn("Unsupported video card: " + mDescription);

        DDSurfaceDesc target;
        target.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
        target.mWidth = 100;
        target.mHeight = 100;
        target.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE;
        if (mDD->IsFull()) {
            DXError(mDD->CreateSurface(target, &mPrimarySurface), "CreateSurface (Primary)");
        } else {
            DDLegacySurfaceDesc legacy;
            legacy.mFlags = target.mFlags;
            legacy.mWidth = target.mWidth;
            legacy.mHeight = target.mHeight;
            legacy.mCaps = target.mCaps;
            DXError(mDD->CreateSurface(legacy, &mPrimarySurface), "CreateSurface (Primary)");
        }
        mTestImage.Create(100, 100);

        DXError(mD3D->CreateDevice(mPrimarySurface, &mD3DDevice), "CreateDevice");

        std::vector<DDPixelFormat> formats;
        DXError(mD3DDevice->EnumTextureFormats(formats), "EnumTextureFormats");
        int offered = 0;
        // Formats outside the known four add 0; a device offering A8R8G8B8 and R5G6B5 gives 1 | 4
        // = 5, which passes the check below without a warning.
        for (const DDPixelFormat& format : formats)
            offered |= RecognizeTextureFormat(format);
        if (!(offered & TEXFMT_A8R8G8B8)) {
            Warn("A8R8G8B8 texture format not supported.");
            if (!(offered & TEXFMT_A4R4G4B4))
                return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
        }
        gTestUseA8R8G8B8 = (offered & TEXFMT_A8R8G8B8) != 0;

        const DDPixelFormat textureFormat
            = gTestUseA8R8G8B8 ? TextureFormatA8R8G8B8() : TextureFormatA4R4G4B4();
        DXError(mD3DDevice->CreateTexture(64, 64, textureFormat, &mTextureSurface1),
            "CreateSurface (TextureSurface1)");
        DXError(mD3DDevice->CreateTexture(64, 64, textureFormat, &mTextureSurface2),
            "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        return Fail(e.GetText());
    }
}

// A match needs the same cache version, memory limits and device GUID, and both texts present; the
// first mismatch leaves mFreshResult true and the card is tested again.
bool D3DTester::CheckCachedResult()
{
    mFreshResult = true;
    if (mRegKey.empty())
        return false;
    uint32_t value = 0;
    if (!ReadDword(mRegKey, "Version", value) || value != CACHE_VERSION)
        return false;
    if (!ReadDword(mRegKey, "MinVidMemory", value) || value != static_cast<uint32_t>(mMinVidMemory))
        return false;
    if (!ReadDword(mRegKey, "RecVidMemory", value) || value != static_cast<uint32_t>(mRecVidMemory))
        return false;
    SettingValue guid;
    if (!Store().ReadValue(mRegKey, CacheName("DisplayGUID"), guid)
        || guid.mData.size() != sizeof(mDisplayGUID)
        || std::memcmp(guid.mData.data(), mDisplayGUID, sizeof(mDisplayGUID)) != 0)
        return false;
    if (!ReadText(mRegKey, "FailureReason", mFailureReason))
        return false;
    if (!ReadText(mRegKey, "Warning", mWarning))
        return false;
    mFreshResult = false;
    return true;
}

// The order decides: a match in vhwb.dat or a software renderer rejects before vhw.dat is asked.
// If that file can be opened its answer is final, so an unlisted card gets false even with a new
// driver. Only without it do the driver year and then the name count.
bool D3DTester::CheckCardLists()
{
    if (ListMatches("vhwb.dat", mDescription) == 1)
        return false;
    // A machine whose only renderer draws on the CPU has no acceleration.
    if (IsSoftwareRasteriser(mDescription))
        return false;
    const int listed = ListMatches("vhw.dat", mDescription);
    if (listed >= 0)
        return listed == 1;
    if (mDriverYear >= 2002)
        return true;
    // Reached also when the driver file was not found, as FileYear then gives 0. The space in the
    // last name keeps words such as Corporation from matching.
    return IndexOfIgnoreCase(mDescription.c_str(), "nvidia") >= 0
        || IndexOfIgnoreCase(mDescription.c_str(), "radeon") >= 0
        || IndexOfIgnoreCase(mDescription.c_str(), "ati ") >= 0;
}

// Stores the verdict with the values CheckCachedResult compares, so the names must stay in step
// between the two. Empty texts are written too, because a missing one counts as a mismatch.
void D3DTester::WriteCache()
{
    // Failed writes are ignored: the next run simply tests again.
    if (mRegKey.empty())
        return;
    SettingsStore& store = Store();
    store.WriteValue(mRegKey, CacheName("Version"), MakeDwordSetting(CACHE_VERSION));
    store.WriteValue(
        mRegKey, CacheName("MinVidMemory"), MakeDwordSetting(static_cast<uint32_t>(mMinVidMemory)));
    store.WriteValue(
        mRegKey, CacheName("RecVidMemory"), MakeDwordSetting(static_cast<uint32_t>(mRecVidMemory)));
    SettingValue guid;
    guid.mType = REG_BINARY;
    guid.mData.assign(mDisplayGUID, mDisplayGUID + sizeof(mDisplayGUID));
    store.WriteValue(mRegKey, CacheName("DisplayGUID"), guid);
    store.WriteValue(mRegKey, CacheName("FailureReason"), TextWithTerminator(mFailureReason));
    store.WriteValue(mRegKey, CacheName("Warning"), TextWithTerminator(mWarning));
    store.Flush();
}

// True means the test was run, not that the card passed; once a tester exists, later calls return
// false.
bool DDInterface::Setup3D(Window* window)
{
    if (mD3DTester != nullptr || mApp == nullptr || (!mApp->GetTest3D() && !mApp->GetAutoEnable3D()))
        return false;
    mD3DTester = new D3DTester(mApp, mAdapter);
    mD3DTester->SetVidMemoryConstraints(mApp->GetMinVidMemory3D(), mApp->GetRecommendedVidMemory3D());
    mD3DTester->TestD3D(window, mDD7);
    const bool clean = mD3DTester->mFailureReason.empty() && mD3DTester->mWarning.empty();
    // Without failure or warning 3D is turned on if automatic enabling is set; a failure turns it
    // off. A warning turns it off only when fresh: one read from the stored verdict leaves mIs3D
    // as it was.
    if (mApp->GetAutoEnable3D() && clean)
        mIs3D = true;
    else if (!mD3DTester->mFailureReason.empty())
        mIs3D = false;
    else if (mD3DTester->mFreshResult && !clean)
        mIs3D = false;
    return true;
}

} // namespace Kolvi
