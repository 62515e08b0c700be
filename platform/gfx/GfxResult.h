#pragma once

#include <cstdint>

namespace Kolvi {

// Result of a display call: 0 or above succeeded, below 0 failed. Most values
// are this program's own (0x8D47xxxx); the shared failures and the few
// numbers that show up in stored texts take the well-known values. The names
// come from the one table of DirectXNames.h.
using GfxResult = int32_t;

constexpr GfxResult GfxErrorCode(uint32_t number)
{
    return static_cast<GfxResult>(0x8D470000u | number);
}

constexpr GfxResult KnownErrorCode(uint32_t number)
{
    return static_cast<GfxResult>(number);
}

constexpr GfxResult GFX_OK = 0;

// The shared failures every interface answers with.
constexpr GfxResult GFX_E_FAIL = KnownErrorCode(0x80004005u);
constexpr GfxResult GFX_E_OUT_OF_MEMORY = KnownErrorCode(0x8007000Eu);
constexpr GfxResult GFX_E_NO_INTERFACE = KnownErrorCode(0x80004002u);
constexpr GfxResult GFX_E_INVALID_ARG = KnownErrorCode(0x80070057u);
constexpr GfxResult GFX_E_NOT_IMPL = KnownErrorCode(0x80004001u);
constexpr GfxResult GFX_E_NOT_INITIALIZED = KnownErrorCode(0x800401F0u);
constexpr GfxResult GFX_E_NO_AGGREGATION = KnownErrorCode(0x80040110u);

constexpr GfxResult GFX_ERR_GENERIC = GFX_E_FAIL;
constexpr GfxResult GFX_ERR_INVALID_PARAMS = GFX_E_INVALID_ARG;
constexpr GfxResult GFX_ERR_INVALID_RECT = GfxErrorCode(3);
constexpr GfxResult GFX_ERR_INVALID_PIXEL_FORMAT = GfxErrorCode(4);
constexpr GfxResult GFX_ERR_INVALID_CAPS = GfxErrorCode(5);
constexpr GfxResult GFX_ERR_INVALID_OBJECT = GfxErrorCode(6);
constexpr GfxResult GFX_ERR_INVALID_MODE = GfxErrorCode(7);
constexpr GfxResult GFX_ERR_UNSUPPORTED_MODE = GfxErrorCode(8);
constexpr GfxResult GFX_ERR_SURFACE_LOST = KnownErrorCode(0x887601C2u);
constexpr GfxResult GFX_ERR_SURFACE_BUSY = GfxErrorCode(10);
constexpr GfxResult GFX_ERR_WAS_STILL_DRAWING = GfxErrorCode(11);
constexpr GfxResult GFX_ERR_OUT_OF_MEMORY = GFX_E_OUT_OF_MEMORY;
constexpr GfxResult GFX_ERR_OUT_OF_VIDEO_MEMORY = GfxErrorCode(13);
constexpr GfxResult GFX_ERR_UNSUPPORTED = GFX_E_NOT_IMPL;
constexpr GfxResult GFX_ERR_NO_EXCLUSIVE_MODE = GfxErrorCode(15);
constexpr GfxResult GFX_ERR_EXCLUSIVE_MODE_ALREADY_SET = GfxErrorCode(16);
constexpr GfxResult GFX_ERR_NO_COOPERATIVE_LEVEL_SET = GfxErrorCode(17);
constexpr GfxResult GFX_ERR_NOT_FLIPPABLE = GfxErrorCode(18);
constexpr GfxResult GFX_ERR_NOT_FOUND = GfxErrorCode(19);
constexpr GfxResult GFX_ERR_NOT_LOCKED = GfxErrorCode(20);
constexpr GfxResult GFX_ERR_NO_COLOR_KEY = GfxErrorCode(21);
constexpr GfxResult GFX_ERR_NO_HWND = GfxErrorCode(22);
constexpr GfxResult GFX_ERR_VERTICAL_BLANK_IN_PROGRESS = GfxErrorCode(23);
constexpr GfxResult GFX_ERR_NO_DIRECTDRAW_HW = GfxErrorCode(24);
constexpr GfxResult GFX_ERR_NO_3D = GfxErrorCode(25);
constexpr GfxResult GFX_ERR_NOT_INITIALIZED = GFX_E_NOT_INITIALIZED;
constexpr GfxResult GFX_ERR_WRONG_MODE = GfxErrorCode(27);
constexpr GfxResult GFX_ERR_PRIMARY_SURFACE_ALREADY_EXISTS = GfxErrorCode(28);
constexpr GfxResult GFX_ERR_ALREADY_INITIALIZED = KnownErrorCode(0x88760005u);

inline bool GfxFailed(GfxResult result)
{
    return result < 0;
}

// The symbolic name of a code ("DDERR_SURFACELOST", "DSERR_GENERIC"), or null
// for a code the table does not hold (0 included).
const char* GfxResultName(GfxResult result);

} // namespace Kolvi
